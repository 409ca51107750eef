'use strict';
// The page as a thin view of the window logic (invmap-page.wasm, from page.cpp): it lays the
// client area out as the logic gives it, draws the pictures the logic hands over and passes
// the controls' events in. It decides nothing and has no words of its own.

var Module = {
    onRuntimeInitialized: function () { showPage(); },
};

function text(pointer) {
    return Module.UTF8ToString(pointer);
}

// Canvas bytes at `pixels` in the logic's memory, `width` x `height`, drawn from the
// canvas's top-left corner at their own size, clipped to the canvas.
function draw(canvas, pixels, width, height) {
    if (!pixels || width === 0 || height === 0)
        return;
    const image = new ImageData(width, height);
    image.data.set(Module.HEAPU8.subarray(pixels, pixels + width * height * 4));
    canvas.getContext('2d').putImageData(image, 0, 0, 0, 0,
        Math.min(width, canvas.width), Math.min(height, canvas.height));
}

function makeControl(kind, width, height, caption) {
    let element;
    if (kind === 'image') {
        element = document.createElement('canvas');
        element.width = width;
        element.height = height;
    } else if (kind === 'button') {
        element = document.createElement('button');
        element.type = 'button';
        element.textContent = caption;
    } else if (kind === 'memo') {
        element = document.createElement('textarea');
        element.spellcheck = false;
    } else if (kind === 'maskedit') {
        element = document.createElement('input');
        element.type = 'text';
        element.maxLength = 3;
        element.value = '   ';
    } else {
        element = document.createElement('label');
        const box = document.createElement('input');
        box.type = 'checkbox';
        element.append(box, caption);
    }
    element.style.width = width + 'px';
    element.style.height = height + 'px';
    element.tabIndex = -1;
    return element;
}

function showPage() {
    const lines = text(Module._invmapLayout()).trim().split('\n');
    const [width, height, title] = lines[0].split(' ');
    document.title = title;
    const area = document.getElementById('client');
    area.style.width = width + 'px';
    area.style.height = height + 'px';
    const controls = {};
    for (const line of lines.slice(1, -1)) {
        const [name, kind, x, y, w, h, ...caption] = line.split(' ');
        const element = makeControl(kind, Number(w), Number(h), caption.join(' '));
        element.id = name;
        element.style.left = x + 'px';
        element.style.top = y + 'px';
        area.appendChild(element);
        controls[name] = element;
    }
    lines[lines.length - 1].split(' ').slice(1).forEach(function (name, i) {
        const control = controls[name];
        (control.querySelector('input') || control).tabIndex = i + 1;
    });

    document.getElementById('status').textContent = text(Module._invmapStart());
    draw(controls.Image2, Module._invmapCreditsPixels(), Module._invmapCreditsWidth(),
        Module._invmapCreditsHeight());
    controls.Button1.addEventListener('click', function () {
        const memo = controls.Memo1;
        const line = text(Module._invmapGenerate());
        memo.value += (memo.value === '' ? '' : '\n') + line;
        draw(controls.Image3, Module._invmapFramePixels(), Module._invmapFrameWidth(),
            Module._invmapFrameHeight());
    });
    controls.Button2.addEventListener('click', function () { Module._invmapTest(); });
    controls.Button1.focus();
    document.body.dataset.ready = 'true';
}
