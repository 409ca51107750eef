'use strict';
// The player on the page, a panel over it as a window over the main one: a thin view of the
// window logic's player (player.cpp). Each display frame it hands the logic the page's clock,
// which decides the counter; it passes the keys, the wheel and the pointer in, and draws the
// frames it is handed at their own size in device pixels. It decides nothing and has no words
// of its own.

var invmapPlayer = (function () {
    let panel = null, picture, line, inspector, comparison, target, legend, counterField;
    let frameRequest = 0;

    const now = () => performance.now();

    // The next display frame's tick, while the logic says the player plays on where it is seen.
    function tick() {
        frameRequest = 0;
        if (Module._invmapPlayerTick(now()))
            playOn();
    }
    function playOn() {
        if (!frameRequest && !panel.hidden)
            frameRequest = requestAnimationFrame(tick);
    }
    function rest() {
        if (frameRequest)
            cancelAnimationFrame(frameRequest);
        frameRequest = 0;
    }

    // The picture's box as many device pixels as its backing store, from a device pixel's
    // corner, so that the browser shows it one to one, also where a pixel is 1.25 device pixels:
    // its place moved onto the grid of device pixels.
    function onGrid() {
        const ratio = devicePixelRatio;
        picture.style.width = picture.width / ratio + 'px';
        picture.style.height = picture.height / ratio + 'px';
        picture.style.transform = '';
        const box = picture.getBoundingClientRect();
        const nudge = at => (Math.ceil(at * ratio - 1 / 128) - at * ratio) / ratio;
        picture.style.transform = 'translate(' + nudge(box.left) + 'px, ' + nudge(box.top) + 'px)';
    }

    function element(tag, id, parent) {
        const made = document.createElement(tag);
        if (id)
            made.id = id;
        parent.appendChild(made);
        return made;
    }

    function close() {
        rest();
        if (document.fullscreenElement === panel)
            document.exitFullscreen();
        panel.hidden = true;
        Module._invmapPlayerClosed();
    }

    function key(event) {
        if (event.target === counterField) {
            if (event.key === 'Enter') {
                event.preventDefault();
                withCStrings([counterField.value], function (typed) {
                    if (Module._invmapPlayerGoTo(typed, now()))
                        panel.focus();
                    playOn();
                });
            } else if (event.key === 'Escape') {
                panel.focus(); // the player's keys again
            }
            return;
        }
        if (event.altKey || event.metaKey)
            return;
        if (event.ctrlKey) {
            if (event.key.toLowerCase() === 'g') {
                event.preventDefault();
                counterField.focus();
                counterField.select();
            }
            return; // the main window's keys
        }
        if (event.key === 'Escape') {
            close();
        } else if (event.key === 'F11') {
            event.preventDefault();
            if (document.fullscreenElement === panel)
                document.exitFullscreen();
            else
                panel.requestFullscreen();
        } else {
            withCStrings([event.key], function (name) {
                if (Module._invmapPlayerKey(name, now()))
                    event.preventDefault();
                playOn();
            });
        }
    }

    // The pointer's place in the picture's device pixels.
    const devicePlace = event => [Math.floor(event.offsetX * devicePixelRatio),
        Math.floor(event.offsetY * devicePixelRatio)];

    function make() {
        const words = text(Module._invmapPlayerWords()).split('\n');
        panel = element('div', 'player', document.body);
        panel.hidden = true;
        panel.tabIndex = 0;
        panel.setAttribute('role', 'dialog');
        const heading = element('div', '', panel);
        heading.className = 'title';
        element('span', '', heading).textContent = words[0];
        const closer = element('button', '', heading);
        closer.type = 'button';
        closer.tabIndex = -1;
        closer.textContent = words[4];
        closer.addEventListener('click', close);
        picture = element('canvas', 'playerFrame', panel);
        line = element('div', 'playerLine', panel);
        inspector = element('div', 'playerInspector', panel);
        comparison = element('div', 'playerComparison', panel);
        comparison.hidden = true;
        const controls = element('div', '', panel);
        controls.className = 'controls';
        const toggle = element('label', '', controls);
        target = element('input', 'playerTarget', toggle);
        target.type = 'checkbox';
        target.tabIndex = -1; // Space is the player's
        captionWithMnemonic(element('span', '', toggle), words[1]);
        const counterLabel = element('label', '', controls);
        counterLabel.htmlFor = 'playerCounter';
        captionWithMnemonic(counterLabel, words[3]);
        counterField = element('input', 'playerCounter', controls);
        counterField.type = 'text';
        counterField.maxLength = 16;
        counterField.spellcheck = false;
        counterField.addEventListener('input', () => counterField.setCustomValidity(''));
        legend = element('div', 'playerLegend', panel);
        legend.textContent = words[2];
        legend.hidden = true;
        element('div', 'playerKeys', panel).textContent = words[5];

        target.addEventListener('change', function () {
            if (target.checked !== !legend.hidden)
                Module._invmapPlayerKey(cStringKept('t'), now());
            panel.focus();
        });
        panel.addEventListener('keydown', key);
        picture.addEventListener('click', function () {
            Module._invmapPlayerKey(cStringKept(' '), now());
            panel.focus();
            playOn();
        });
        picture.addEventListener('contextmenu', function (event) {
            event.preventDefault();
            Module._invmapPlayerPin(...devicePlace(event));
        });
        picture.addEventListener('mousemove', function (event) {
            Module._invmapPlayerPoint(...devicePlace(event), true);
        });
        picture.addEventListener('mouseleave', () => Module._invmapPlayerPoint(0, 0, false));
        picture.addEventListener('wheel', function (event) {
            event.preventDefault();
            if (event.deltaY !== 0)
                Module._invmapPlayerWheel(event.deltaY < 0, now());
        }, { passive: false });
        window.addEventListener('resize', function () {
            Module._invmapPlayerArea(innerWidth, innerHeight, devicePixelRatio);
            if (!panel.hidden)
                onGrid();
        });
        document.addEventListener('invmap-comparison', function () {
            Module._invmapPlayerShowComparison();
            playOn();
        });
        // Hidden, the loop rests at its next tick; seen again, it starts from the clock's now.
        document.addEventListener('visibilitychange', function () {
            Module._invmapPageVisible(document.visibilityState === 'visible', now());
            playOn();
        });
    }

    // A key's name in the logic's memory, kept for the page's life: the few the controls press.
    const kept = new Map();
    function cStringKept(value) {
        if (!kept.has(value))
            kept.set(value, cString(value));
        return kept.get(value);
    }

    // What the logic shows in the player, called from player.cpp.
    window.invmapPlayerView = {
        open: function () {
            panel.hidden = false;
            onGrid();
            panel.focus();
            playOn();
        },
        // The frame's canvas bytes, `width` x `height` device pixels, the counter's frame at
        // `zoom` as the clock gave it at `drawnAt` nanoseconds of the page's clock.
        showFrame: function (pixels, width, height, zoom, counter, drawnAt) {
            if (picture.width !== width || picture.height !== height) {
                picture.width = width;
                picture.height = height;
                onGrid();
            }
            const image = new ImageData(width, height);
            image.data.set(Module.HEAPU8.subarray(pixels, pixels + width * height * 4));
            picture.getContext('2d').putImageData(image, 0, 0);
            picture.dataset.zoom = zoom;
            picture.dataset.counter = counter;
            picture.dataset.drawnAt = drawnAt;
        },
        showLine: function (shown) { line.textContent = shown; },
        showInspector: function (shown) { inspector.textContent = shown; },
        showComparison: function (shown) {
            comparison.textContent = shown;
            comparison.hidden = shown === '';
        },
        showTargetColours: function (on) {
            target.checked = on;
            legend.hidden = !on;
        },
        refuseCounter: function (why) {
            counterField.setCustomValidity(why);
            counterField.reportValidity();
            counterField.select();
        },
    };

    return {
        // Made once the logic runs, told whether the page is seen.
        start: function () {
            make();
            Module._invmapPageVisible(document.visibilityState === 'visible', now());
        },
        // View > Play, Ctrl+P: the window's action.
        play: function () {
            withCStrings(['play'], name => Module._invmapRun(name, 0));
        },
    };
})();
