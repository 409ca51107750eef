'use strict';
// File > Compare with a screenshot... and the page offline, in headless Chromium driven through
// its DevTools protocol over a pipe. The page is loaded from a server of this script's own,
// which is then stopped: loaded again, the page starts on the bundled sample from what its
// service worker kept. Then a screenshot the native invmap-tables made of a known counter is
// found at that counter, told in the native words, its match kept for the player; one that
// shows no frame and a file that is no image are told as invmap-tables tells them; and in a long
// search of a large screenshot, its progress is told, a click is handled while it runs, the
// page's keys wait, and Cancel ends it with "Comparison cancelled".
// usage: node compare_check.js PAGE_FOLDER INVMAP_TABLES SAMPLE (chromium on PATH, or CHROMIUM)

const fs = require('fs');
const http = require('http');
const path = require('path');
const { fail, workFolder, pageServer, newTab, nativeRun: runNative, runCheck } =
    require('./devtools.js');

const [pageFolder, invmapTables, sample] = process.argv.slice(2).map(a => path.resolve(a));
const work = workFolder('compare');
const server = pageServer(pageFolder);

// A bitmap of 8 bits a pixel, `width` x `height`, each pixel the palette's entry `pixel(x, y)`
// (rows from the top).
function writeBitmap(file, width, height, palette, pixel) {
    const row = Math.ceil(width / 4) * 4, start = 54 + 4 * palette.length;
    const bytes = Buffer.alloc(start + row * height);
    bytes.write('BM', 0, 'latin1');
    bytes.writeUInt32LE(bytes.length, 2);
    bytes.writeUInt32LE(start, 10);
    bytes.writeUInt32LE(40, 14);
    bytes.writeInt32LE(width, 18);
    bytes.writeInt32LE(height, 22);
    bytes.writeUInt16LE(1, 26);
    bytes.writeUInt16LE(8, 28);
    bytes.writeUInt32LE(palette.length, 46);
    palette.forEach(([r, g, b], i) => bytes.set([b, g, r, 0], 54 + 4 * i));
    for (let y = 0; y < height; ++y) {
        const at = start + (height - 1 - y) * row;
        for (let x = 0; x < width; ++x)
            bytes[at + x] = pixel(x, y);
    }
    fs.writeFileSync(file, bytes);
}

// invmap-tables in a folder of its own holding the sample: what it prints, and the folder.
function nativeRun(options, files = []) {
    const { folder, run } = runNative(invmapTables, work, options,
        [sample, ...files].map(file => [file, path.basename(file)]));
    if (run.status === 2 || run.error)
        fail('invmap-tables ' + options.join(' ') + ': ' + (run.stderr || run.error));
    return { folder, lines: run.stdout.trim().split('\n') };
}

async function check(browser, url) {
    const tab = await newTab(browser);
    const { call, value, click } = tab;
    const until = (expression, what) => tab.until(expression, what, 20);
    const ready = () => until("document.body && document.body.dataset.ready === 'true'",
        'the page was not ready');
    const status = () => value("document.getElementById('status').children[1].textContent");
    await call('Emulation.setDeviceMetricsOverride',
        { width: 800, height: 800, deviceScaleFactor: 1, mobile: false });
    await call('Page.enable');
    await call('Page.navigate', { url });
    await ready();

    // Offline: once the service worker holds the page, the server stopped, the page loaded
    // again starts on the bundled sample.
    await until('navigator.serviceWorker.controller !== null', 'no service worker took the page');
    await new Promise(resolve => { server.close(resolve); server.closeAllConnections(); });
    const gone = await new Promise(resolve => http.get(url, () => resolve(false))
        .on('error', () => resolve(true)));
    if (!gone)
        fail('the server still answers');
    const loaded = browser.event('Page.loadEventFired');
    await call('Page.reload', { ignoreCache: true });
    await loaded;
    await ready();
    const [place, outcome] = await value(
        "[...document.getElementById('status').children].map(p => p.textContent)");
    if (!place.endsWith('credits3.bmp') || outcome !== 'map, mapodd and tex ready to download')
        fail('offline, the page starts on "' + place + '": "' + outcome + '"');

    // File > Compare with a screenshot... on `shot`, its first counter typed as `first`.
    await call('Page.setInterceptFileChooserDialog', { enabled: true });
    const compare = async function (shot, first) {
        const chooser = browser.event('Page.fileChooserOpened');
        await click('#menu > div > button');
        await click('#menu button[data-action="compare"]');
        const { backendNodeId } = await chooser;
        await call('DOM.setFileInputFiles', { files: [shot], backendNodeId });
        await until("document.getElementById('compareOptions')?.open", 'no options were asked');
        const asked = await value(`[...document.querySelectorAll('#compareOptions h2, #compareOptions p')]
            .map(e => e.textContent)`);
        await click('#compareFirst');
        await value("document.getElementById('compareFirst').select()");
        await call('Input.insertText', { text: String(first) });
        await click('#compareStart');
        return asked;
    };

    // The frame of counter 1234 at zoom 3, as invmap-tables writes it, found at 1234 with the
    // native words, the match kept for the player.
    const known = nativeRun(['--preview=shot.png', '--first=1234', '--scale=3']);
    const shot = path.join(known.folder, 'shot.png');
    const told = nativeRun(['--compare=' + shot, '--first=1234']).lines.join('; ');
    if (!told.startsWith('counter 1234 at (0, 0), zoom 3: all '))
        fail('invmap-tables finds in its own preview: ' + told);
    await value("window.comparisons = 0; document.addEventListener('invmap-comparison', " +
        "() => ++window.comparisons)");
    const asked = await compare(shot, 1234);
    const wanted = ['Compare with a screenshot', 'Screenshot: shot.png',
        ' Every counter, the one nearest the counter named',
        ' Only the counters from the first, as many as given', 'First counter: ', 'How many: '];
    if (JSON.stringify(asked.slice(0, 6)) !== JSON.stringify(wanted))
        fail('the comparison asks ' + JSON.stringify(asked));
    if (await value("document.getElementById('compareFirst').value") !== '1234' ||
        await value("document.getElementById('compareEvery').checked") !== true)
        fail('the options dialog does not hold every counter from 1234');
    await until("window.comparisons === 1", 'the player was not handed the match');
    const found = await status();
    if (found !== told)
        fail('the page tells "' + found + '", invmap-tables "' + told + '"');
    const match = await value('Module.UTF8ToString(Module._invmapLastComparison())');
    if (!match.startsWith('1234 0 0 3 0 '))
        fail('the match kept for the player is "' + match + '"');

    // A screenshot that shows no frame, named in the words as by its own name alone.
    const colours = [[0, 0, 0], [170, 0, 85], [170, 85, 85], [255, 170, 170], [255, 255, 255]];
    let seed = 7, colour = 0, left = 0;
    const random = () => { seed ^= seed << 13; seed ^= seed >>> 17; seed ^= seed << 5; return seed >>> 0; };
    const noise = path.join(work, 'noise.bmp');
    writeBitmap(noise, 300, 200, colours, () => random() % 5);
    const none = nativeRun(['--compare=noise.bmp', '--first=0'], [noise]).lines.join('; ');
    if (!none.startsWith('no frame of any counter is found in "noise.bmp"; best candidate: '))
        fail('invmap-tables finds in noise: ' + none);
    await compare(noise, 0);
    await until("window.comparisons === 1 && !invmapComparison.running()", 'the search did not end');
    const noneTold = await status();
    if (noneTold !== none)
        fail('the page tells "' + noneTold + '", invmap-tables "' + none + '"');
    if (await value('Module.UTF8ToString(Module._invmapLastComparison())') !== match)
        fail('a comparison that found nothing took the match from the player');

    // A screenshot that is no image: refused in invmap-tables' words, naming it alone.
    const notes = path.join(work, 'notes.txt');
    fs.writeFileSync(notes, 'no image\n');
    const refusal = runNative(invmapTables, work, ['--compare=notes.txt'],
        [[sample, 'credits3.bmp'], [notes, 'notes.txt']]).run;
    const refused = refusal.stderr.trim().split('\n').pop().replace(/^invmap-tables: /, '');
    if (refusal.status !== 2 || !refused.startsWith('"notes.txt": '))
        fail('invmap-tables refuses notes.txt with ' + refusal.status + ': ' + refused);
    await compare(notes, 0);
    await until("!invmapComparison.running()", 'the search did not end');
    const refusedTold = await status();
    if (refusedTold !== refused)
        fail('the page tells "' + refusedTold + '" of a screenshot that is no image, invmap-tables "' + refused + '"');

    // A long search: every counter over a large screenshot of runs of the target colours. Its
    // progress is told, a click is handled while it runs, and Cancel ends it.
    const large = path.join(work, 'large shot.bmp');
    writeBitmap(large, 6000, 4000, colours, function () {
        if (left-- === 0) {
            colour = random() % 5;
            left = random() % 40;
        }
        return colour;
    });
    await compare(large, 0);
    await until("document.getElementById('compareProgress')?.open", 'no progress was shown');
    const progress = await until(`(() => {
        const text = document.querySelector('#compareProgress p').textContent;
        return /: [1-9][0-9]* %$/.test(text) && text;
    })()`, 'no progress was told');
    if (!progress.startsWith('Comparing with "large shot.bmp": '))
        fail('the progress reads "' + progress + '"');
    await value("window.clicked = null; document.getElementById('compareProgress')" +
        ".addEventListener('click', () => { window.clicked = invmapComparison.running(); })");
    await click('#compareProgress h2');
    if (await until('window.clicked !== null && String(window.clicked)', 'the click was not handled') !== 'true')
        fail('the click was handled only once the search had ended');
    // The page's input waits meanwhile, as the windows' does: Ctrl+E opens no export's dialog,
    // which its keydown would open before the key's dispatch returns.
    const asking = browser.event('Page.javascriptDialogOpening').then(() => 'asked', () => 'none');
    const ctrlE = { key: 'e', code: 'KeyE', windowsVirtualKeyCode: 69, modifiers: 2 };
    const pressed = call('Input.dispatchKeyEvent', Object.assign({ type: 'rawKeyDown' }, ctrlE))
        .then(() => 'pressed');
    if (await Promise.race([pressed, asking]) !== 'pressed') {
        await call('Page.handleJavaScriptDialog', { accept: false });
        fail('Ctrl+E exported while the search ran');
    }
    await call('Input.dispatchKeyEvent', Object.assign({ type: 'keyUp' }, ctrlE));
    if (await value("document.querySelector('#compareProgress button').textContent") !== 'Cancel')
        fail('the progress dialog has no Cancel');
    await click('#compareProgress button');
    const cancelled = await status();
    if (cancelled.startsWith('no frame of any counter'))
        fail('the long search ended before Cancel was pressed: its screenshot is too small here');
    if (cancelled !== 'Comparison cancelled')
        fail('Cancel is told as "' + cancelled + '"');
    if (await value("invmapComparison.running() || document.getElementById('compareProgress').open"))
        fail('the search goes on after Cancel');
    return 'the page offline from its service worker on the bundled sample; a screenshot of ' +
        'counter 1234 found there in invmap-tables\' words, its match handed to the player, ' +
        'a screenshot of no frame and a file that is no image told alike; a long search told ' +
        'as it goes, the page answering, and cancelled';
}

runCheck(server, work, check, false);
