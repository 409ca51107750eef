'use strict';
// The page as a thin view of the window logic (invmap-page.wasm, from page.cpp): it lays the
// client area and the menu out as the logic gives them, shows what the logic hands over through
// invmapView and passes the user's clicks, keys and files in. It decides nothing and has no
// words of its own.

var Module = {
    onRuntimeInitialized: function () { showPage(); },
};

function text(pointer) {
    return Module.UTF8ToString(pointer);
}

// Canvas bytes at `pixels` in the logic's memory, `width` x `height`, drawn from the canvas's
// top-left corner at their own size, clipped to the canvas; none: the canvas cleared.
function draw(canvas, pixels, width, height) {
    const context = canvas.getContext('2d');
    context.clearRect(0, 0, canvas.width, canvas.height);
    if (!pixels || width === 0 || height === 0)
        return;
    const image = new ImageData(width, height);
    image.data.set(Module.HEAPU8.subarray(pixels, pixels + width * height * 4));
    context.putImageData(image, 0, 0, 0, 0, Math.min(width, canvas.width),
        Math.min(height, canvas.height));
}

// What the logic shows, called from page.cpp.
var invmapView = {
    showCreditsImage: function (pixels, width, height) {
        draw(document.getElementById('Image2'), pixels, width, height);
    },
    showFrame: function (pixels, width, height) {
        draw(document.getElementById('Image3'), pixels, width, height);
    },
    appendLine: function (line) {
        const memo = document.getElementById('Memo1');
        memo.value += (memo.value === '' ? '' : '\n') + line;
    },
    setStatusPart: function (part, shown, detail) {
        const element = document.getElementById('status').children[part];
        element.textContent = shown;
        element.title = detail;
    },
    // A copy of the bytes, which the logic's memory does not keep, behind a link named as the
    // file is, in place of an earlier one of the name.
    offerDownload: function (name, bytes, size) {
        for (const earlier of document.querySelectorAll('#downloads a'))
            if (earlier.download === name) {
                URL.revokeObjectURL(earlier.href);
                earlier.remove();
            }
        const link = document.createElement('a');
        link.download = name;
        link.textContent = name;
        link.href = URL.createObjectURL(new Blob([Module.HEAPU8.slice(bytes, bytes + size)],
            { type: 'application/octet-stream' }));
        document.getElementById('downloads').appendChild(link);
    },
    textureChanged: function () {
        if (!document.getElementById('texture').hidden)
            showTexture();
    },
    withdrawDownloads: function () {
        const downloads = document.getElementById('downloads');
        for (const link of downloads.querySelectorAll('a'))
            URL.revokeObjectURL(link.href);
        downloads.replaceChildren();
    },
};

// View > Texture: the 8 x 8 texels, each a square in its colour with its code in it, those the
// logic marks framed in magenta, their sample points as tooltips; the check in full below.
const CellSize = 40;
let texels = [];
function showTexture() {
    const canvas = document.getElementById('texels');
    const context = canvas.getContext('2d');
    context.clearRect(0, 0, canvas.width, canvas.height);
    texels = text(Module._invmapTexels()).split('\n').filter(line => line !== '').map(function (line) {
        const [colour, code, marked, ...point] = line.split(' ');
        return { colour: '#' + colour, code, marked: marked === '1', point: point.join(' '),
            grey: (parseInt(colour.slice(0, 2), 16) * 11 + parseInt(colour.slice(2, 4), 16) * 16 +
                parseInt(colour.slice(4, 6), 16) * 5) / 32 };
    });
    context.font = 'bold 12px sans-serif';
    context.textAlign = 'center';
    context.textBaseline = 'middle';
    texels.forEach(function (texel, t) {
        const x = t % 8 * CellSize, y = Math.floor(t / 8) * CellSize;
        context.fillStyle = texel.colour;
        context.fillRect(x, y, CellSize, CellSize);
        // The code in black or white, whichever stands out from the texel.
        context.fillStyle = texel.grey > 127 ? '#000000' : '#FFFFFF';
        context.fillText(texel.code, x + CellSize / 2, y + CellSize / 2);
        if (texel.marked) {
            context.fillStyle = '#000000';
            context.fillRect(x, y, CellSize, CellSize);
            context.fillStyle = '#FF00FF';
            context.fillRect(x + 1, y + 1, CellSize - 2, CellSize - 2);
            context.fillStyle = texel.colour;
            context.fillRect(x + 4, y + 4, CellSize - 8, CellSize - 8);
            context.fillStyle = texel.grey > 127 ? '#000000' : '#FFFFFF';
            context.fillText(texel.code, x + CellSize / 2, y + CellSize / 2);
        }
    });
    document.querySelector('#texture pre').textContent = text(Module._invmapTextureCheck());
}

// A C string in the logic's memory for `value`, freed by the caller; 0 where there is no memory.
function cString(value) {
    const size = Module.lengthBytesUTF8(value) + 1;
    const pointer = Module._malloc(size);
    if (pointer)
        Module.stringToUTF8(value, pointer, size);
    return pointer;
}

// `use` called with `texts` as C strings in the module's memory, which are freed after it: its
// result, or `otherwise` where the module found no memory for one of them.
function withCStrings(texts, use, otherwise) {
    const pointers = texts.map(cString);
    try {
        return pointers.every(pointer => pointer) ? use(...pointers) : otherwise;
    } finally {
        for (const pointer of pointers)
            Module._free(pointer);
    }
}

// A file the user chose or dropped, handed to the logic as its name and bytes (`kept`: the
// browser keeps it open), or, where the browser could not read it, with the browser's reason.
function openFile(file, kept) {
    const name = cString(file.name);
    if (!name)
        return;
    file.arrayBuffer().then(function (buffer) {
        const bytes = new Uint8Array(buffer);
        const data = bytes.length > 0 ? Module._malloc(bytes.length) : 0;
        if (data)
            Module.HEAPU8.set(bytes, data);
        Module._invmapOpen(name, data, bytes.length, kept ? 1 : 0);
        Module._free(data);
    }, function (error) {
        const reason = cString(error.message);
        Module._invmapOpenFailed(name, reason);
        Module._free(reason);
    }).finally(function () { Module._free(name); });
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

function layOut() {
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
    for (const bar of ['menu', 'status', 'downloads'])
        document.getElementById(bar).style.width = width + 'px';
    return controls;
}

// A caption with its mnemonic ("&Open…") as text with the letter underlined.
function captionWithMnemonic(element, caption) {
    const at = caption.indexOf('&');
    if (at < 0 || at + 1 >= caption.length) {
        element.textContent = caption.replace('&', '');
        return '';
    }
    const letter = document.createElement('u');
    letter.textContent = caption[at + 1];
    element.append(caption.slice(0, at), letter, caption.slice(at + 2));
    return caption[at + 1].toLowerCase();
}

// Whether a key event is the shortcut "Ctrl+O", "F5" and the like.
function isShortcut(event, shortcut) {
    const keys = shortcut.split('+');
    const key = keys.pop();
    return event.ctrlKey === keys.includes('Ctrl') && event.altKey === keys.includes('Alt') &&
        event.shiftKey === keys.includes('Shift') && event.key.toLowerCase() === key.toLowerCase();
}

// The menu bar from the logic's rows, "MENU<tab>ITEM<tab>SHORTCUT<tab>ACTION", each item calling
// actions[ACTION]; Alt and a menu's letter opens it, Escape or a click elsewhere closes it.
function makeMenu(actions) {
    const bar = document.getElementById('menu');
    const menus = new Map();
    const rows = text(Module._invmapMenu()).split('\n').filter(row => row !== '');
    const close = function () {
        for (const menu of menus.values())
            menu.list.hidden = true;
    };
    for (const row of rows) {
        const [menuCaption, itemCaption, shortcut, action] = row.split('\t');
        if (!menus.has(menuCaption)) {
            const title = document.createElement('button');
            title.type = 'button';
            const letter = captionWithMnemonic(title, menuCaption);
            const list = document.createElement('div');
            list.className = 'items';
            list.hidden = true;
            list.setAttribute('role', 'menu');
            const holder = document.createElement('div');
            holder.append(title, list);
            bar.appendChild(holder);
            title.addEventListener('click', function (event) {
                event.stopPropagation();
                const wasHidden = list.hidden;
                close();
                list.hidden = !wasHidden;
                if (!list.hidden)
                    list.querySelector('button').focus();
            });
            // Up and Down move among the open menu's items, as in the windows' menus.
            list.addEventListener('keydown', function (event) {
                const items = [...list.querySelectorAll('button')];
                const at = items.indexOf(document.activeElement);
                const step = { ArrowDown: 1, ArrowUp: -1 }[event.key];
                if (step === undefined || at < 0)
                    return;
                event.preventDefault();
                items[(at + step + items.length) % items.length].focus();
            });
            menus.set(menuCaption, { title, list, letter });
        }
        const item = document.createElement('button');
        item.type = 'button';
        item.setAttribute('role', 'menuitem');
        const caption = document.createElement('span');
        captionWithMnemonic(caption, itemCaption);
        const keys = document.createElement('span');
        keys.className = 'shortcut';
        keys.textContent = shortcut;
        item.append(caption, keys);
        item.dataset.action = action;
        const plain = caption.textContent.replace('\u2026', '');
        item.addEventListener('click', function () {
            close();
            actions[action](plain);
        });
        menus.get(menuCaption).list.appendChild(item);
        if (shortcut !== '')
            document.addEventListener('keydown', function (event) {
                if (isShortcut(event, shortcut)) {
                    event.preventDefault();
                    close();
                    actions[action](plain);
                }
            });
    }
    document.addEventListener('click', close);
    document.addEventListener('keydown', function (event) {
        if (event.key === 'Escape')
            close();
        else if (event.altKey && !event.ctrlKey)
            for (const menu of menus.values())
                if (menu.letter === event.key.toLowerCase()) {
                    event.preventDefault();
                    menu.title.click();
                }
    });
}

function showPage() {
    const controls = layOut();
    const picker = document.getElementById('picker');
    picker.addEventListener('change', function () {
        if (picker.files.length > 0)
            openFile(picker.files[0]);
        picker.value = '';
    });
    document.addEventListener('dragover', function (event) {
        event.preventDefault();
        event.dataTransfer.dropEffect = 'copy';
    });
    document.addEventListener('drop', function (event) {
        event.preventDefault();
        if (event.dataTransfer.files.length > 0)
            openFile(event.dataTransfer.files[0]);
    });
    const texelsCanvas = document.getElementById('texels');
    texelsCanvas.addEventListener('mousemove', function (event) {
        const t = Math.floor(event.offsetY / CellSize) * 8 + Math.floor(event.offsetX / CellSize);
        texelsCanvas.title = texels[t] ? texels[t].point : '';
    });
    makeMenu(Object.assign(fileActions(), {
        play: function () { invmapPlayer.play(); },
        texture: function (caption) {
            const panel = document.getElementById('texture');
            panel.querySelector('h2').textContent = caption;
            panel.hidden = !panel.hidden;
            if (!panel.hidden)
                showTexture();
        },
        // The browser's own box, headed by the item's name.
        shortcuts: function (caption) {
            const rows = text(Module._invmapKeyboardShortcuts()).split('\n').filter(r => r !== '');
            alert(caption + '\n\n' + rows.map(row => row.replace('\t', '    ')).join('\n'));
        },
        about: function () {
            alert(text(Module._invmapAbout()).trim().split('\n').join('\n\n'));
        },
        compare: function () { invmapComparison.ask(); },
        // The browser's own dialog asks for the name, titled as the menu item is.
        export: function (caption) {
            const name = prompt(caption, text(Module._invmapSuggestedExportName()));
            if (name === null)
                return;
            withCStrings([name], pointer => Module._invmapExport(pointer));
        },
    }));
    startFiles();
    controls.Button1.addEventListener('click', function () { Module._invmapGenerate(); });
    controls.Button2.addEventListener('click', function () { Module._invmapTest(); });

    invmapPlayer.start();
    Module._invmapStart();
    controls.Button1.focus();
    document.body.dataset.ready = 'true';
}
