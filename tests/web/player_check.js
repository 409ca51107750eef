'use strict';
// The player on the page in a real browser: headless Chromium, driven through its DevTools
// protocol over a pipe, opens the page from a server of this script's own on 127.0.0.1. Ctrl+P
// and View > Play open the player; its frames at several counters, at the zoom it opens at and at
// one the user chose, read back from the canvas, each frame pixel a zoom x zoom square of device
// pixels and the frame found exact by the tests' own oracle, also on screens of 2 and 1.25 device
// pixels a pixel, where a screenshot shows the canvas one to one. Right, Left, Page Up and Down,
// Home, -, F11, [, ] and T do what the player's keys do, T and its box drawing the target's
// colours as invmap-tables --target-colours does; the wheel zooms, a click pauses, Ctrl+E exports
// the player's frame; a counter typed goes there and a word is refused; the inspector tells a
// pointed and a pinned pixel as invmap-tables --explain does; and while it plays, each frame
// drawn is the one the clock gives for the time the page drew it, at 1 x and at 2 x, with none
// drawn while the page is hidden.
// usage: node player_check.js PAGE_FOLDER FRAME_CHECK SAMPLE INVMAP_TABLES
//        (chromium on PATH, or CHROMIUM)

const fs = require('fs');
const path = require('path');
const { fail, workFolder, pageServer, newTab, pageReady, offeredBytes, nativeRun: runNative,
    frameFound, runCheck } = require('./devtools.js');

const [pageFolder, frameCheck, sample, invmapTables] =
    process.argv.slice(2).map(argument => path.resolve(argument));
const work = workFolder('player');
const server = pageServer(pageFolder);

// invmap-tables on the sample with `options`, in a folder of its own: the folder and its words.
function nativeRun(options) {
    const { folder, run } = runNative(invmapTables, work, [...options, 'credits3.bmp'],
        [[sample, 'credits3.bmp']]);
    if (run.status !== 0)
        fail('invmap-tables ' + options.join(' ') + ': ' + run.stderr);
    return { folder, out: run.stdout };
}

// Whether `later` drawn at `laterAt` follows `earlier` drawn at `earlierAt` (nanoseconds of the
// page's clock) by the clock's rule, playing at `quarters` quarters of 50 frames a second: the
// counter is the first one plus floor(elapsed x 50 x speed), so between two moments it moves
// by the whole frames of the time between them, or one more.
function followsClock(earlier, later, quarters) {
    const frameTime = 4 * 20e6; // four frames at 1 x: the clock's common measure
    const frames = Math.floor((later.drawnAt - earlier.drawnAt) * quarters / frameTime);
    const moved = later.counter - earlier.counter;
    return moved === frames || moved === frames + 1;
}

async function open(browser, url, ratio) {
    const tab = await newTab(browser);
    const { call, value } = tab;
    await call('Emulation.setDeviceMetricsOverride',
        { width: 800, height: 800, deviceScaleFactor: ratio, mobile: false });
    await call('Page.navigate', { url });
    await pageReady(tab);
    // A key pressed and let go: `key` as the browser names it, with Ctrl where `ctrl`.
    const press = async function (key, code, keyCode, ctrl) {
        const modifiers = ctrl ? 2 : 0;
        await call('Input.dispatchKeyEvent', { type: 'rawKeyDown', key, code,
            windowsVirtualKeyCode: keyCode, modifiers });
        await call('Input.dispatchKeyEvent', { type: 'keyUp', key, code,
            windowsVirtualKeyCode: keyCode, modifiers });
    };
    // What the player shows: the frame drawn, its counter, zoom and time, the lines under it.
    const shown = () => value(`(() => {
        const c = document.getElementById('playerFrame');
        return { counter: Number(c.dataset.counter), zoom: Number(c.dataset.zoom),
                 drawnAt: Number(c.dataset.drawnAt), now: performance.now(),
                 line: document.getElementById('playerLine').textContent,
                 inspector: document.getElementById('playerInspector').textContent,
                 target: document.getElementById('playerTarget').checked,
                 legend: !document.getElementById('playerLegend').hidden,
                 open: !document.getElementById('player').hidden,
                 focused: document.activeElement && document.activeElement.id,
                 refusal: document.getElementById('playerCounter').validationMessage };
    })()`);
    // The frame on the canvas at 1:1 as a PNG, read with its counter at one moment: each frame
    // pixel must be a zoom x zoom square of device pixels, the canvas's backing store in device
    // pixels as many as the page shows.
    const frameRead = async function () {
        const read = await value(`(() => {
            const c = document.getElementById('playerFrame');
            const zoom = Number(c.dataset.zoom);
            const box = c.getBoundingClientRect();
            const whole = c.width === 160 * zoom && c.height === 65 * zoom &&
                Math.round(box.width * devicePixelRatio) === c.width &&
                Math.round(box.height * devicePixelRatio) === c.height;
            const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
            const one = document.createElement('canvas');
            one.width = 160;
            one.height = 65;
            const context = one.getContext('2d');
            const image = context.createImageData(160, 65);
            let unlike = 0;
            for (let y = 0; y < 65 * zoom; ++y)
                for (let x = 0; x < 160 * zoom; ++x)
                    for (let b = 0; b < 4; ++b) {
                        const corner = ((y - y % zoom) * c.width + (x - x % zoom)) * 4 + b;
                        if (d[(y * c.width + x) * 4 + b] !== d[corner])
                            ++unlike;
                        if (x % zoom === 0 && y % zoom === 0)
                            image.data[((y / zoom) * 160 + x / zoom) * 4 + b] = d[corner];
                    }
            context.putImageData(image, 0, 0);
            return { counter: Number(c.dataset.counter), drawnAt: Number(c.dataset.drawnAt), zoom,
                     whole, unlike, width: c.width, cssWidth: box.width,
                     png: one.toDataURL('image/png').split(',')[1] };
        })()`);
        if (!read.whole || read.unlike !== 0)
            fail('the frame at zoom ' + read.zoom + ' is not drawn in whole squares of device ' +
                'pixels: ' + JSON.stringify(Object.assign({}, read, { png: undefined })));
        return read;
    };
    // The frame read is the tables' own of its counter, found by the oracle.
    const exact = async function (read, why) {
        const shot = path.join(work, 'frame-' + ratio + '-' + read.counter + '.png');
        fs.writeFileSync(shot, Buffer.from(read.png, 'base64'));
        const found = frameFound(frameCheck, work, shot, sample, [String(read.counter), '0', '0']);
        if (found.status !== 0)
            fail(why + ': the frame drawn is not that of counter ' + read.counter + ' at zoom ' +
                read.zoom + ': ' + found.stderr);
        return read;
    };
    // How many of the canvas's pixels the screen shows otherwise than the canvas holds them, in
    // a screenshot of the page in device pixels.
    const unlikeOnScreen = async function () {
        const { data } = await call('Page.captureScreenshot', { format: 'png' });
        return value(`(async () => {
            const image = new Image();
            image.src = 'data:image/png;base64,${data}';
            await image.decode();
            const screen = document.createElement('canvas');
            screen.width = image.naturalWidth;
            screen.height = image.naturalHeight;
            screen.getContext('2d').drawImage(image, 0, 0);
            const c = document.getElementById('playerFrame');
            const box = c.getBoundingClientRect();
            const held = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
            const shown = screen.getContext('2d').getImageData(Math.round(box.left * devicePixelRatio),
                Math.round(box.top * devicePixelRatio), c.width, c.height).data;
            let unlike = 0;
            for (let i = 0; i < held.length; i += 4)
                if (held[i] !== shown[i] || held[i + 1] !== shown[i + 1] || held[i + 2] !== shown[i + 2])
                    ++unlike;
            return unlike;
        })()`);
    };
    return { call, value, click: tab.click, until: tab.until, press, shown, frameRead, exact,
        unlikeOnScreen };
}

async function check(browser, url) {
    const page = await open(browser, url, 1);
    const { call, value, press, shown, frameRead, exact } = page;

    await press('p', 'KeyP', 80, true);
    await press(' ', 'Space', 32);
    const opened = await shown();
    if (!opened.open || !/ Paused$/.test(opened.line) || opened.focused !== 'player')
        fail('Ctrl+P and Space do not show the player paused: ' + JSON.stringify(opened));
    const first = await exact(await frameRead(), 'opened');
    if (!opened.line.startsWith('Counter ' + first.counter + ' ') ||
        !opened.line.includes('Zoom ' + first.zoom + '\u00d7'))
        fail('the player\'s line "' + opened.line + '" is not of the frame drawn');

    // Right and Left step while paused, Home goes back to the counter played from (0, the
    // window's); - zooms out, each frame still exact.
    await press('ArrowRight', 'ArrowRight', 39);
    const stepped = await exact(await frameRead(), 'Right');
    if (stepped.counter !== first.counter + 1)
        fail('Right shows counter ' + stepped.counter + ' after ' + first.counter);
    await press('ArrowLeft', 'ArrowLeft', 37);
    if ((await shown()).counter !== first.counter)
        fail('Left does not go back to counter ' + first.counter);
    // Page Down and Page Up: a second on and back, playing or paused; F11: the player full
    // screen, and back.
    await press('PageDown', 'PageDown', 34);
    const second = (await shown()).counter;
    await press('PageUp', 'PageUp', 33);
    if (second !== first.counter + 50 || (await shown()).counter !== first.counter)
        fail('Page Down shows ' + second + ' after ' + first.counter + ', and Page Up ' +
            (await shown()).counter);
    // Full screen comes and goes as the browser gets round to it.
    const fullScreen = () => value(`new Promise(resolve => requestAnimationFrame(() =>
        resolve(document.fullscreenElement && document.fullscreenElement.id)))`);
    await press('F11', 'F11', 122);
    let full = null;
    for (let tries = 0; tries < 300 && full !== 'player'; ++tries)
        full = await fullScreen();
    await press('F11', 'F11', 122);
    let back = full;
    for (let tries = 0; tries < 300 && back !== null; ++tries)
        back = await fullScreen();
    if (full !== 'player' || back !== null)
        fail('F11 and F11 again do not put the player full screen and back: ' + full);
    for (let i = 0; i < 3; ++i)
        await press('ArrowRight', 'ArrowRight', 39);
    await press('Home', 'Home', 36);
    if ((await shown()).counter !== 0)
        fail('Home does not go back to counter 0');
    await press('-', 'Minus', 189);
    const smaller = await exact(await frameRead(), 'Minus');
    if (smaller.zoom !== first.zoom - 1 || smaller.counter !== 0)
        fail('- shows zoom ' + smaller.zoom + ' after ' + first.zoom);

    // The wheel zooms in again; a click on the frame plays and pauses.
    const wheelAt = await value(`(() => {
        const r = document.getElementById('playerFrame').getBoundingClientRect();
        return [r.left + 10, r.top + 10];
    })()`);
    await call('Input.dispatchMouseEvent', { type: 'mouseWheel', x: wheelAt[0], y: wheelAt[1],
        deltaX: 0, deltaY: -120 });
    if ((await shown()).zoom !== first.zoom)
        fail('the wheel does not zoom in from ' + smaller.zoom);
    await press('-', 'Minus', 189);
    const clicked = [];
    for (let i = 0; i < 2; ++i) {
        for (const type of ['mousePressed', 'mouseReleased'])
            await call('Input.dispatchMouseEvent', { type, x: wheelAt[0], y: wheelAt[1],
                button: 'left', clickCount: 1 });
        clicked.push((await shown()).line.split('    ').pop());
    }
    if (clicked.join(' ') !== 'Playing Paused')
        fail('two clicks on the frame show ' + clicked);
    await press('Home', 'Home', 36);

    // T: the target's colours, as invmap-tables --target-colours draws the frame, and back.
    await press('ArrowRight', 'ArrowRight', 39);
    await press('t', 'KeyT', 84);
    const targetShown = await shown();
    const inTarget = await frameRead();
    const native = nativeRun(['--preview=target.png', '--first=' + inTarget.counter,
        '--target-colours']);
    const unlike = await value(`(async () => {
        const load = async data => {
            const image = new Image();
            image.src = 'data:image/png;base64,' + data;
            await image.decode();
            const c = document.createElement('canvas');
            c.width = 160;
            c.height = 65;
            c.getContext('2d').drawImage(image, 0, 0);
            return c.getContext('2d').getImageData(0, 0, 160, 65).data;
        };
        const [shown, native] = [await load(${JSON.stringify(inTarget.png)}),
            await load(${JSON.stringify(fs.readFileSync(path.join(native.folder, 'target.png')).toString('base64'))})];
        return shown.filter((b, i) => b !== native[i]).length;
    })()`);
    if (unlike !== 0 || !targetShown.target || !targetShown.legend)
        fail('T does not draw counter ' + inTarget.counter + ' as invmap-tables ' +
            '--target-colours does (' + unlike + ' bytes differ), its box and legend: ' +
            JSON.stringify(targetShown));
    // File > Export preview... (Ctrl+E) from the player: its frame, zoom and colours, as
    // invmap-tables writes them.
    await call('Page.enable');
    const exportAsked = browser.event('Page.javascriptDialogOpening');
    // The key that opens the dialog, which holds the page until it is answered.
    const pressed = press('e', 'KeyE', 69, true);
    await exportAsked;
    await call('Page.handleJavaScriptDialog', { accept: true, promptText: 'frame.png' });
    await pressed;
    await page.until('document.querySelector(\'#downloads a[download="frame.png"]\') !== null',
        'Ctrl+E from the player offered no frame.png');
    const exported = await offeredBytes(page, 'frame.png');
    const nativeExport = nativeRun(['--preview=frame.png', '--first=' + inTarget.counter,
        '--scale=' + inTarget.zoom, '--target-colours']);
    if (!exported.equals(fs.readFileSync(path.join(nativeExport.folder, 'frame.png'))))
        fail('Ctrl+E from the player does not export its frame as invmap-tables --first=' +
            inTarget.counter + ' --scale=' + inTarget.zoom + ' --target-colours writes it');
    await value('document.getElementById(\'player\').focus()');
    await press('t', 'KeyT', 84);
    // Its box does what T does, by a click.
    const boxAt = await value(`(() => {
        const r = document.getElementById('playerTarget').getBoundingClientRect();
        return [r.left + r.width / 2, r.top + r.height / 2];
    })()`);
    const boxed = [];
    for (let i = 0; i < 2; ++i) {
        for (const type of ['mousePressed', 'mouseReleased'])
            await call('Input.dispatchMouseEvent', { type, x: boxAt[0], y: boxAt[1],
                button: 'left', clickCount: 1 });
        const after = await shown();
        boxed.push(after.target && after.legend);
    }
    if (boxed.join(' ') !== 'true false')
        fail('two clicks on the target colours\' box show ' + boxed);
    const ownColours = await exact(await frameRead(), 'T again');
    if ((await shown()).target || ownColours.counter !== inTarget.counter)
        fail('T again does not go back to the texture\'s own colours');

    // A counter typed in the field after Ctrl+G, spaces around it; a word refused.
    const typed = async function (words) {
        await press('g', 'KeyG', 71, true);
        if ((await shown()).focused !== 'playerCounter')
            fail('Ctrl+G does not go to the counter field');
        await value("document.getElementById('playerCounter').select()");
        await call('Input.insertText', { text: words });
        await call('Input.dispatchKeyEvent', { type: 'keyDown', key: 'Enter', code: 'Enter',
            windowsVirtualKeyCode: 13, text: '\r' });
        await call('Input.dispatchKeyEvent', { type: 'keyUp', key: 'Enter', code: 'Enter',
            windowsVirtualKeyCode: 13 });
        return shown();
    };
    const went = await typed(' -1234 ');
    const typedFrame = await exact(await frameRead(), 'a counter typed');
    if (typedFrame.counter !== -1234 || went.focused !== 'player' || !/ Paused$/.test(went.line))
        fail('" -1234 " typed shows ' + JSON.stringify(went));
    const refused = await typed('twelve');
    if (refused.counter !== -1234 || !refused.refusal.includes('2147483647'))
        fail('"twelve" typed is not refused: ' + JSON.stringify(refused));
    await press('Escape', 'Escape', 27);
    if ((await shown()).focused !== 'player')
        fail('Escape in the counter field does not give the keys back to the player');

    // The inspector: the hint, then the pixel pointed at as invmap-tables --explain tells it,
    // and pinned by a right click, told as pinned once the pointer has left the frame.
    const hint = (await shown()).inspector;
    const pixel = [37, 50];
    const pointAt = await value(`(() => {
        const r = document.getElementById('playerFrame').getBoundingClientRect();
        const zoom = Number(document.getElementById('playerFrame').dataset.zoom);
        return [r.left + (${pixel[0]} + 0.5) * zoom / devicePixelRatio,
                r.top + (${pixel[1]} + 0.5) * zoom / devicePixelRatio];
    })()`);
    await call('Input.dispatchMouseEvent', { type: 'mouseMoved', x: pointAt[0], y: pointAt[1] });
    const explained = nativeRun(['--explain=' + pixel.join(','), '--first=-1234']).out.trim()
        .replace(/^counter -1234: /, '');
    const pointed = (await shown()).inspector;
    if (pointed === hint || !pointed.endsWith(explained))
        fail('pixel (' + pixel + ') pointed at is told "' + pointed + '", invmap-tables --explain "' +
            explained + '"');
    for (const type of ['mousePressed', 'mouseReleased'])
        await call('Input.dispatchMouseEvent', { type, x: pointAt[0], y: pointAt[1],
            button: 'right', clickCount: 1 });
    await call('Input.dispatchMouseEvent', { type: 'mouseMoved', x: 799, y: 799 });
    const pinned = (await shown()).inspector;
    if (pinned !== 'Pinned ' + pointed)
        fail('the pinned pixel is told "' + pinned + '" once the pointer left');

    // Playing: each frame drawn is the clock's for the time it was drawn, at 1 x and at 2 x;
    // none is drawn while the page is hidden, and seen again, the clock's frame of now.
    const played = async function (quarters, why) {
        const samples = [await shown()];
        for (let tries = 0; samples[samples.length - 1].drawnAt - samples[0].drawnAt < 1e9; ++tries) {
            if (tries === 600)
                fail(why + ': the player drew no second of frames within 30 s');
            await new Promise(resolve => setTimeout(resolve, 50));
            samples.push(await shown());
        }
        const last = await exact(await frameRead(), why);
        samples.push(last);
        for (let i = 1; i < samples.length; ++i)
            if (!followsClock(samples[i - 1], samples[i], quarters) ||
                !followsClock(samples[0], samples[i], quarters))
                fail(why + ': counter ' + samples[i].counter + ' drawn at ' + samples[i].drawnAt +
                    ' ns after ' + samples[i - 1].counter + ' at ' + samples[i - 1].drawnAt +
                    ' (from ' + samples[0].counter + ' at ' + samples[0].drawnAt + ')');
        const ahead = samples.find(s => s.now !== undefined && s.drawnAt > Math.round(s.now * 1e6));
        if (ahead)
            fail(why + ': a frame drawn for ' + ahead.drawnAt + ' ns of the page\'s clock at ' +
                ahead.now + ' ms');
        if (new Set(samples.map(s => s.counter)).size < 3)
            fail(why + ': the frames do not move: ' + samples.map(s => s.counter));
        return last;
    };
    await press(' ', 'Space', 32);
    const atOne = await played(4, 'at 1 x');
    await press('[', 'BracketLeft', 219);
    const slower = (await shown()).line;
    for (let i = 0; i < 2; ++i)
        await press(']', 'BracketRight', 221);
    if (!slower.includes('Speed \u00bd\u00d7    Playing') ||
        !(await shown()).line.includes('Speed 2\u00d7    Playing'))
        fail('[ and ] do not play at \u00bd and 2 x: ' + slower + ', ' + (await shown()).line);
    const atTwo = await played(8, 'at 2 x');
    if (atTwo.counter <= atOne.counter)
        fail('at 2 x the counter does not go on');
    // Hidden as a browser hides a page, the display frames the page asks for counted: at most
    // the one asked for before.
    await value(`(() => {
        window.framesAsked = 0;
        const ask = window.requestAnimationFrame;
        window.requestAnimationFrame = f => { ++window.framesAsked; return ask(f); };
        Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'hidden' });
        document.dispatchEvent(new Event('visibilitychange'));
    })()`);
    const hidden = await shown();
    while ((await shown()).now - hidden.now < 300)
        await new Promise(resolve => setTimeout(resolve, 50));
    const stillHidden = await shown();
    const asked = await value('window.framesAsked');
    if (stillHidden.drawnAt !== hidden.drawnAt || asked > 1)
        fail('while the page is hidden the player draws (at ' + hidden.drawnAt + ', then ' +
            stillHidden.drawnAt + ' ns) or asks for ' + asked + ' display frames');
    // Seen again: drawn at once, at the page's clock of that moment, the clock's counter.
    // Read in the same turn of the page's script, before a display frame can draw another.
    const seenAgain = await value(`(() => {
        const before = performance.now();
        delete document.visibilityState;
        document.dispatchEvent(new Event('visibilitychange'));
        const after = performance.now();
        const c = document.getElementById('playerFrame');
        return { before, after, counter: Number(c.dataset.counter), drawnAt: Number(c.dataset.drawnAt) };
    })()`);
    if (seenAgain.drawnAt < Math.round(seenAgain.before * 1e6) ||
        seenAgain.drawnAt > Math.round(seenAgain.after * 1e6) || !followsClock(atTwo, seenAgain, 8))
        fail('seen again between ' + seenAgain.before + ' and ' + seenAgain.after + ' ms, the ' +
            'player draws counter ' + seenAgain.counter + ' at ' + seenAgain.drawnAt + ' ns, after ' +
            atTwo.counter + ' at ' + atTwo.drawnAt);
    await exact(await frameRead(), 'seen again');

    await press('Escape', 'Escape', 27);
    if ((await shown()).open)
        fail('Escape does not close the player');

    // A screen of two device pixels a pixel: the zoom in device pixels, each frame pixel still
    // a square of them, the frame exact.
    // Opened from the menu bar this time: View, then its Play item.
    const doubled = await open(browser, url, 2);
    for (const selector of ['#menu > div:nth-child(2) > button', '#menu button[data-action="play"]'])
        await doubled.click(selector);
    if (!(await doubled.shown()).open)
        fail('View > Play does not open the player');
    await doubled.press(' ', 'Space', 32);
    const sharp = await doubled.exact(await doubled.frameRead(), 'at two device pixels a pixel');
    if (sharp.width !== sharp.cssWidth * 2 || sharp.zoom <= first.zoom)
        fail('on a screen of two device pixels a pixel the player opens at zoom ' + sharp.zoom +
            ', ' + sharp.width + ' device pixels wide in ' + sharp.cssWidth);

    // On screens of 2 and of 1.25 device pixels a pixel the screen shows the canvas one to one,
    // each device pixel of the frame where it is held, none drawn across two.
    const scaled = await open(browser, url, 1.25);
    await scaled.press('p', 'KeyP', 80, true);
    await scaled.press(' ', 'Space', 32);
    const scaledFrame = await scaled.exact(await scaled.frameRead(), 'at 1.25 device pixels a pixel');
    for (const [ratio, on] of [[2, doubled], [1.25, scaled]]) {
        const unlike = await on.unlikeOnScreen();
        if (unlike !== 0)
            fail('on a screen of ' + ratio + ' device pixels a pixel ' + unlike + ' device pixels ' +
                'of the frame are shown otherwise than the canvas holds them');
    }

    // File > Compare with a screenshot... on invmap-tables' own frame of counter 1234 at zoom 3:
    // the player, paused at 1234, the comparison's line under the frame; V shows the
    // screenshot's view, the frame found by the oracle; the inspector adds the screenshot's
    // colour; a frame on is the plain one again.
    const compared = await open(browser, url, 1);
    const known = nativeRun(['--preview=shot.png', '--first=1234', '--scale=3']);
    await compared.call('Page.enable');
    await compared.call('Page.setInterceptFileChooserDialog', { enabled: true });
    const clickOn = compared.click;
    const until = compared.until;
    // The player shown at 1234: the comparison offers the counter it shows, as the windows do.
    await compared.press('p', 'KeyP', 80, true);
    await compared.press(' ', 'Space', 32);
    await compared.press('g', 'KeyG', 71, true);
    await compared.call('Input.insertText', { text: '1234' });
    await compared.call('Input.dispatchKeyEvent', { type: 'keyDown', key: 'Enter', code: 'Enter',
        windowsVirtualKeyCode: 13, text: '\r' });
    await compared.call('Input.dispatchKeyEvent', { type: 'keyUp', key: 'Enter', code: 'Enter',
        windowsVirtualKeyCode: 13 });
    const chooser = browser.event('Page.fileChooserOpened');
    await clickOn('#menu > div > button');
    await clickOn('#menu button[data-action="compare"]');
    const { backendNodeId } = await chooser;
    await compared.call('DOM.setFileInputFiles', { files: [path.join(known.folder, 'shot.png')],
        backendNodeId });
    await until("document.getElementById('compareOptions')?.open", 'no options were asked');
    const offeredFirst = await compared.value("document.getElementById('compareFirst').value");
    if (offeredFirst !== '1234')
        fail('with the player shown at 1234 the comparison offers ' + offeredFirst);
    await clickOn('#compareStart');
    await until("!document.getElementById('playerComparison').hidden",
        'the player did not show the comparison');
    const comparisonLine = () => compared.value("document.getElementById('playerComparison').textContent");
    const firstView = await comparisonLine();
    const atMatch = await compared.shown();
    // The difference's view is drawn, not the plain frame.
    const differenceView = await compared.frameRead();
    let plain = true;
    await compared.exact(differenceView, '').catch(() => { plain = false; });
    if (plain)
        fail('the comparison\'s difference is drawn as the plain frame');
    await compared.press('v', 'KeyV', 86);
    const secondView = await comparisonLine();
    const screenshotView = await compared.exact(await compared.frameRead(), 'the screenshot\'s view');
    if (!/ Paused$/.test(atMatch.line) || atMatch.counter !== 1234 || !firstView.endsWith('Showing the difference (V)') ||
        !secondView.endsWith('Showing the screenshot (V)') || screenshotView.counter !== 1234)
        fail('the comparison in the player shows ' + JSON.stringify([atMatch.line, firstView, secondView]));
    const comparedAt = await compared.value(`(() => {
        const r = document.getElementById('playerFrame').getBoundingClientRect();
        return [r.left + 10.5 * Number(document.getElementById('playerFrame').dataset.zoom), r.top + 20];
    })()`);
    await compared.call('Input.dispatchMouseEvent', { type: 'mouseMoved', x: comparedAt[0], y: comparedAt[1] });
    const comparedPixel = (await compared.shown()).inspector;
    if (!/screenshot #[0-9A-F]{6}, code \d; expected code \d$/.test(comparedPixel))
        fail('the inspector tells a compared pixel as "' + comparedPixel + '"');
    await compared.press('ArrowRight', 'ArrowRight', 39);
    await compared.exact(await compared.frameRead(), 'a frame on from the comparison');

    return 'the player in headless Chromium: Ctrl+P, Space, Right, Left, Page Down, Page Up, ' +
        'F11, Home, -, the wheel, a click, T, Ctrl+E, [, ], Ctrl+G and a counter typed, its ' +
        'frames at zooms ' + [first.zoom, smaller.zoom, sharp.zoom, scaledFrame.zoom] + ' exact ' +
        'in device pixels, shown one to one at 2 and 1.25 device pixels a pixel; the inspector ' +
        'as invmap-tables --explain; at 1 x and 2 x each frame the clock\'s, none drawn while ' +
        'hidden; a comparison shown paused at its counter, V and the inspector on it';
}

runCheck(server, work, check, true);
