'use strict';
// The page in a real browser: headless Chromium, driven through its DevTools protocol over a
// pipe, opens the page from a server of this script's own on 127.0.0.1. The controls must lie
// at their designed places, the status bar tell the bundled sample's start-up, and clicks on
// "Generate", "Test" and "Generate" again append two offsets lines to Memo1 and put in Image3
// the exact frames of counters 0 and 2, found in screenshots by the tests' own oracle. Then a
// bitmap opened through File > Open... and a PNG dropped on the page: each image's map, mapodd
// and tex downloaded byte for byte as the native invmap-tables writes them, and its frame in
// Image3, View > Texture framing the texels the status bar counts; a PNG and a GIF preview
// exported through File > Export preview..., as invmap-tables writes them; Help's keys and
// version; a dropped folder told with the browser's reason and a file that is no image as
// invmap-tables tells it, each with nothing left to download.
// usage: node page_check.js PAGE_FOLDER FRAME_CHECK SAMPLE INVMAP_TABLES VARIANTS_FOLDER
//        (chromium on PATH, or CHROMIUM; VARIANTS_FOLDER as tests/write_bitmap_variants makes it)

const { spawnSync } = require('child_process');
const fs = require('fs');
const path = require('path');
const { fail, workFolder, pageServer, newTab, pageReady, offeredBytes, nativeRun: runNative,
    refusalOf, frameFound, variant: variantOf, runCheck } = require('./devtools.js');

const [pageFolder, frameCheck, sample, invmapTables, variants] =
    process.argv.slice(2).map(argument => path.resolve(argument));
const work = workFolder('page');
const server = pageServer(pageFolder);

async function check(browser, url) {
    const tab = await newTab(browser);
    const { call, value, click } = tab;
    await call('Emulation.setDeviceMetricsOverride',
        { width: 800, height: 800, deviceScaleFactor: 1, mobile: false });
    // The page as in a browser without the File System Access API (Firefox, Safari): File >
    // Open... is its file input, which the protocol answers (files_check.js has the API's).
    await call('Page.enable');
    await call('Page.addScriptToEvaluateOnNewDocument', { source: 'window.showOpenFilePicker = undefined' });
    await call('Page.navigate', { url });
    await pageReady(tab);

    // Each control where the logic's layout puts it, relative to the client area.
    const places = await value(`(() => {
        const lines = Module.UTF8ToString(Module._invmapLayout()).trim().split('\\n');
        const area = document.getElementById('client').getBoundingClientRect();
        return lines.slice(1, -1).map(line => {
            const [name, , x, y, w, h] = line.split(' ');
            const r = document.getElementById(name).getBoundingClientRect();
            return [name, [x, y, w, h].join(' '),
                    [r.left - area.left, r.top - area.top, r.width, r.height].join(' ')];
        });
    })()`);
    if (places.length !== 8)
        fail('the page shows ' + places.length + ' controls, not 8');
    for (const [name, designed, shown] of places)
        if (designed !== shown)
            fail(name + ' lies at ' + shown + ', not at ' + designed);
    const status = await value("document.getElementById('status').textContent");
    if (!status.includes('credits3.bmp'))
        fail('the status bar does not tell the bundled sample: ' + status);
    if (await value('document.title') !== 'Form1')
        fail('the page is not titled Form1');

    // The frame of `counter` of the credits image `image` in Image3, found by the oracle.
    const frameShown = async function (counter, image) {
        const { data } = await call('Page.captureScreenshot', { format: 'png' });
        const shot = path.join(work, 'shot-' + counter + '.png');
        fs.writeFileSync(shot, Buffer.from(data, 'base64'));
        const found = frameFound(frameCheck, work, shot, image,
            [counter + '..' + counter, 'any', 'any']);
        if (found.status !== 0)
            fail('the frame of counter ' + counter + ' of ' + path.basename(image) +
                ' is not on the page: ' + found.stderr);
        const image3 = await value(`(() => {
            const r = document.getElementById('Image3').getBoundingClientRect();
            return 'x=' + r.left + ' y=' + r.top;
        })()`);
        const at = found.stdout.trim();
        if (!at.endsWith(image3))
            fail('the frame of counter ' + counter + ' lies elsewhere than Image3: ' + at);
    };
    const statusParts = () =>
        value("[...document.getElementById('status').children].map(p => p.textContent)");
    const offered = () => value("[...document.querySelectorAll('#downloads a')].map(a => a.download)");

    await click('#Button1');
    await frameShown(0, sample);
    await click('#Button2');
    await click('#Button1');
    await frameShown(2, sample);
    const memo = await value("document.getElementById('Memo1').value");
    const lines = memo.split('\n');
    if (lines.length !== 2 || !lines.every(l => /^v10=-?\d+, u10=-?\d+, v20=-?\d+, u20=-?\d+$/.test(l)))
        fail('Memo1 holds ' + JSON.stringify(memo) + ', not two offsets lines');
    if (lines[0] === lines[1])
        fail('the two offsets lines are the same: "Test" did not advance the counter');

    // invmap-tables on `image` under the name `name`, in a folder of its own, with `options`:
    // its files, or its words on what it refused, without the folder.
    const nativeRun = function (image, name, options = []) {
        const { folder, run } = runNative(invmapTables, work, [...options, name], [[image, name]]);
        return { folder, refusal: run.status === 0 ? '' : refusalOf(run) };
    };
    // Each of `files` offered by the page, downloaded through a real click, byte for byte the
    // native one in `folder`.
    const downloadsMatch = async function (files, nativeFolder, of) {
        const folder = path.join(work, 'downloads-' + path.basename(nativeFolder));
        await browser.call('Browser.setDownloadBehavior',
            { behavior: 'allow', downloadPath: folder, eventsEnabled: true });
        for (const file of files) {
            const done = browser.event('Browser.downloadProgress', p => p.state !== 'inProgress');
            await click(`#downloads a[download="${file}"]`);
            if ((await done).state !== 'completed')
                fail('the download of ' + file + ' for ' + of + ' did not complete');
            if (!fs.readFileSync(path.join(folder, file)).equals(
                fs.readFileSync(path.join(nativeFolder, file))))
                fail('the downloaded ' + file + ' of ' + of + ' is not invmap-tables\' ' + file);
        }
    };
    // The tables of the credits image `image`, opened as `name`.
    const tablesMatch = async function (image, name) {
        const native = nativeRun(image, name);
        const names = await offered();
        if (names.join(' ') !== 'map mapodd tex')
            fail('for ' + name + ' the page offers ' + JSON.stringify(names) + ', not map, mapodd and tex');
        await downloadsMatch(names, native.folder, name);
    };
    // The start-up on a file opened or dropped, once the status bar names it.
    const openedAs = async function (name) {
        // The place alone, without what it adds on reload on save.
        for (let tries = 0; !(await statusParts())[0].split(' \u00b7 ')[0].endsWith('/' + name); ++tries) {
            if (tries === 300)
                fail(name + ' was not opened within 30 s');
            await new Promise(resolve => setTimeout(resolve, 100));
        }
        return statusParts();
    };
    const variant = ending => variantOf(variants, ending);

    // The bundled sample's tables, offered at once.
    const [, sampleOutcome, sampleTexture] = await statusParts();
    if (sampleOutcome !== 'map, mapodd and tex ready to download')
        fail('the bundled sample\'s start-up reads "' + sampleOutcome + '"');
    if (sampleTexture === '')
        fail('the status bar shows no texture check for the bundled sample');
    await tablesMatch(sample, 'credits3.bmp');

    // View > Texture: framed in magenta the texels the status bar counts, the others in their
    // own colour; the check in full below, as the status bar's part tells it on hovering.
    const textureShown = async function () {
        return value(`(() => {
            const canvas = document.getElementById('texels');
            const context = canvas.getContext('2d');
            let framed = 0;
            for (let t = 0; t < 64; ++t) {
                const d = context.getImageData(t % 8 * 40 + 2, Math.floor(t / 8) * 40 + 20, 1, 1).data;
                if (d[0] === 255 && d[1] === 0 && d[2] === 255)
                    ++framed;
            }
            const status = document.getElementById('status').children[2];
            return { framed, check: document.querySelector('#texture pre').textContent,
                     summary: status.textContent, notes: status.title,
                     shown: !document.getElementById('texture').hidden };
        })()`);
    };
    const countIn = (summary, pattern) => Number((summary.match(pattern) || [0, 0])[1]);
    await click('#menu > div:nth-child(2) > button');
    await click('#menu button[data-action="texture"]');
    const sampleTexels = await textureShown();
    if (!sampleTexels.shown || sampleTexels.framed !== countIn(sampleTexels.summary, /^(\d+) of the 64/) ||
        sampleTexels.framed === 0 || !sampleTexels.check.startsWith(sampleTexels.notes.split('\n')[0]))
        fail("View > Texture shows " + JSON.stringify(sampleTexels));

    // A bitmap through File > Open..., from the browser's own file chooser.
    const bitmap = variant('-read-RLE4.bmp');
    await call('Page.enable');
    await call('Page.setInterceptFileChooserDialog', { enabled: true });
    const chooser = browser.event('Page.fileChooserOpened');
    await click('#menu > div > button');
    await click('#menu button[data-action="open"]');
    const { backendNodeId } = await chooser;
    await call('DOM.setFileInputFiles', { files: [bitmap], backendNodeId });
    const [, bitmapOutcome] = await openedAs(path.basename(bitmap));
    if (bitmapOutcome !== sampleOutcome)
        fail('the opened bitmap\'s start-up reads "' + bitmapOutcome + '"');
    await tablesMatch(bitmap, path.basename(bitmap));
    await click('#Button1');
    await frameShown(0, bitmap);

    // A PNG and then a file that is no image, each dropped on the page as a file manager drops it.
    const drop = tab.drop;
    const png = variant('-read-RGBA.png');
    await drop(png);
    const [, pngOutcome, pngTexture] = await openedAs(path.basename(png));
    if (pngOutcome !== sampleOutcome)
        fail('the dropped PNG\'s start-up reads "' + pngOutcome + '"');
    if (!pngTexture.includes('alpha dropped'))
        fail('the texture check of a PNG with alpha reads "' + pngTexture + '"');
    await tablesMatch(png, path.basename(png));
    const pngTextureShown = await textureShown();
    if (countIn(pngTexture, /alpha dropped at (\d+)/) !== 64 || pngTextureShown.framed !== 64)
        fail('View > Texture does not frame every texel whose alpha was dropped: ' +
            JSON.stringify(pngTextureShown));
    await click('#Button1');
    await frameShown(0, png);

    // File > Export preview... at the counter, 1 after one "Generate": the name asked in the
    // browser's own dialog, the file offered byte for byte as invmap-tables writes it.
    // By mouse: a click on File, then on the item, whose release opens the dialog.
    const byMouse = async function () {
        await click('#menu > div > button');
        const [x, y] = await value(`(() => {
            const r = document.querySelector('#menu button[data-action="export"]').getBoundingClientRect();
            return [r.left + r.width / 2, r.top + r.height / 2];
        })()`);
        await call('Input.dispatchMouseEvent', { type: 'mousePressed', x, y, button: 'left', clickCount: 1 });
        return [call('Input.dispatchMouseEvent', { type: 'mouseReleased', x, y, button: 'left', clickCount: 1 })];
    };
    // By keys: Alt+F opens File, Down moves to the item, Return opens the dialog.
    const byKeys = async function () {
        const key = (type, key, code, keyCode, modifiers, text) =>
            call('Input.dispatchKeyEvent', { type, key, code, windowsVirtualKeyCode: keyCode,
                modifiers: modifiers || 0, text });
        await key('rawKeyDown', 'Alt', 'AltLeft', 18, 1);
        await key('rawKeyDown', 'f', 'KeyF', 70, 1);
        await key('keyUp', 'f', 'KeyF', 70, 1);
        await key('keyUp', 'Alt', 'AltLeft', 18, 0);
        // Down to Export preview... from the first item, wherever the menu has it.
        const steps = await value(`[...document.querySelectorAll('#menu > div:first-child .items button')]
            .findIndex(item => item.dataset.action === 'export')`);
        for (let step = 0; step < steps; ++step) {
            await key('rawKeyDown', 'ArrowDown', 'ArrowDown', 40);
            await key('keyUp', 'ArrowDown', 'ArrowDown', 40);
        }
        return [key('keyDown', 'Enter', 'Enter', 13, 0, '\r')];
    };
    const exportAs = async function (answer, file, how) {
        const asked = browser.event('Page.javascriptDialogOpening');
        // What opens the dialog, which holds the page until it is answered: in an array, as an
        // async function's promise would otherwise wait for it.
        const [released] = await how();
        const dialog = await asked;
        if (dialog.type !== 'prompt' || dialog.message !== 'Export preview' ||
            dialog.defaultPrompt !== 'preview.gif')
            fail('File > Export preview... asks ' + JSON.stringify(dialog));
        await call('Page.handleJavaScriptDialog', { accept: true, promptText: answer });
        await released;
        for (let tries = 0; !(await offered()).includes(file); ++tries) {
            if (tries === 300)
                fail(file + ' was not offered within 30 s');
            await new Promise(resolve => setTimeout(resolve, 100));
        }
        const told = (await statusParts())[1];
        if (!told.startsWith(file + ' written'))
            fail('the export of ' + file + ' is told as "' + told + '"');
        // Its bytes as the link hands them out: Chromium lets a page start a download after a
        // dialog only once the user allows more, which a headless browser cannot be asked.
        const bytes = await offeredBytes(tab, file);
        const native = nativeRun(png, path.basename(png), ['--preview=' + file, '--first=1']);
        if (!bytes.equals(fs.readFileSync(path.join(native.folder, file))))
            fail('the exported ' + file + ' is not invmap-tables\' --preview=' + file + ' --first=1');
    };
    await exportAs('frame.png', 'frame.png', byMouse);
    await exportAs('loop', 'loop.gif', byKeys);

    // Help: F1 lists the keys the page has, in the browser's own box; Help > About invmap
    // tells its version, as invmap-tables --version does.
    const boxShown = async function (open) {
        const asked = browser.event('Page.javascriptDialogOpening');
        const [done] = await open();
        const box = await asked;
        await call('Page.handleJavaScriptDialog', { accept: true });
        await done;
        return box.message;
    };
    const keys = await boxShown(async function () {
        return [call('Input.dispatchKeyEvent',
            { type: 'rawKeyDown', key: 'F1', code: 'F1', windowsVirtualKeyCode: 112 })];
    });
    await call('Input.dispatchKeyEvent', { type: 'keyUp', key: 'F1', code: 'F1', windowsVirtualKeyCode: 112 });
    for (const [has, row] of [[true, 'Ctrl+O    Open'], [true, 'Ctrl+E    Export preview'],
        [true, 'F1    Keyboard shortcuts'], [true, 'Tab, Shift+Tab'], [false, 'F5    '],
        [true, 'Ctrl+P    Play'], [true, 'In the player']])
        if (keys.includes(row) !== has)
            fail('Help > Keyboard shortcuts ' + (has ? 'lacks' : 'lists') + ' "' + row + '": ' + keys);
    const about = await boxShown(async function () {
        await click('#menu > div:nth-child(3) > button');
        const [x, y] = await value(`(() => {
            const r = document.querySelector('#menu button[data-action="about"]').getBoundingClientRect();
            return [r.left + r.width / 2, r.top + r.height / 2];
        })()`);
        await call('Input.dispatchMouseEvent', { type: 'mousePressed', x, y, button: 'left', clickCount: 1 });
        return [call('Input.dispatchMouseEvent', { type: 'mouseReleased', x, y, button: 'left', clickCount: 1 })];
    });
    const version = spawnSync(invmapTables, ['--version'], { encoding: 'utf8' }).stdout.split('\n')[0];
    if (!about.startsWith('invmap ' + version.split(' ').pop() + '\n'))
        fail('Help > About invmap does not tell ' + version + ': ' + about);

    // A folder dropped, which the browser cannot read as a file: told with the browser's
    // reason, the tables withdrawn.
    const folder = path.join(work, 'art folder');
    fs.mkdirSync(folder);
    await drop(folder);
    for (let tries = 0; !(await statusParts())[1].startsWith('"art folder": '); ++tries) {
        if (tries === 300)
            fail('a dropped folder is told as "' + (await statusParts())[1] + '"');
        await new Promise(resolve => setTimeout(resolve, 100));
    }
    if ((await offered()).length !== 0)
        fail('the page still offers files after a folder was dropped');

    const noImage = path.join(work, 'notes.txt');
    fs.copyFileSync(variant('-refused-wrong_magic.bmp'), noImage);
    await drop(noImage);
    const [, refused] = await openedAs('notes.txt');
    const told = nativeRun(noImage, 'notes.txt').refusal;
    if (told === '' || refused !== told)
        fail('the page tells "' + refused + '" of a file that is no image, invmap-tables "' + told + '"');
    if ((await offered()).length !== 0)
        fail('the page still offers tables after a file that is no image');
    if (await value(`(() => {
        const c = document.getElementById('Image2');
        return c.getContext('2d').getImageData(0, 0, c.width, c.height).data.some(b => b !== 0);
    })()`))
        fail('Image2 still shows a picture after a file that is no image');

    return 'the page in headless Chromium: the eight controls at their places, the frames of ' +
        'counters 0 and 2 in Image3, two offsets lines in Memo1; the tables of the sample, of a ' +
        'bitmap opened and of a PNG dropped downloaded as invmap-tables writes them, their frames ' +
        'in Image3; the texels View > Texture frames; a PNG and a GIF preview exported as ' +
        'invmap-tables writes them; the keys and ' +
        'the version in Help; a folder ' +
        'dropped told, a file that is no image refused in invmap-tables\' words';
}

runCheck(server, work, check, true);
