'use strict';
// The page's files in headless Chromium, driven through its DevTools protocol over a pipe: the
// target palette in its three kinds and a new credits image in its two, downloaded byte for
// byte as the native invmap-tables writes them (--palette=, --new=) and the new image worked
// on; File > Start from the sample... back on the bundled sample; a file that is no credits
// image answered by the error report, OK the default, Escape closing it, and its ways on
// "Start from the sample..." and "Open..." each doing what it does in the windows; reload on
// save on a file the browser keeps open: a real file of the page's origin private file system,
// whose handle a stand-in for the chooser (showOpenFilePicker, which no user answers here)
// hands over, written by the check as an editor saves: a save caught half written changes
// nothing and says why, a whole one is read with the counter kept, one made while reload on
// save is off is read once it is turned on; a dropped file told how it is loaded again.
// usage: node files_check.js PAGE_FOLDER SAMPLE INVMAP_TABLES VARIANTS_FOLDER
//        (chromium on PATH, or CHROMIUM; VARIANTS_FOLDER as tests/write_bitmap_variants makes it)

const { spawnSync } = require('child_process');
const fs = require('fs');
const path = require('path');
const { fail, workFolder, pageServer, newTab, offeredBytes: bytesOffered, nativeRun, refusalOf,
    variant: variantOf, runCheck } = require('./devtools.js');

const [pageFolder, sample, invmapTables, variants] =
    process.argv.slice(2).map(argument => path.resolve(argument));
const work = workFolder('files');
const server = pageServer(pageFolder);

// The native program's files, written in a folder of their own: `names` of a run of `options`
// on `image` (copied in as `as`), or of a run on nothing.
function nativeFiles(options, names, image, as) {
    const { folder, run } = nativeRun(invmapTables, work, [...options, ...(image ? [as] : [])],
        image ? [[image, as]] : []);
    if (run.status !== 0 && names.length > 0)
        fail('invmap-tables ' + options.join(' ') + ': ' + run.stderr);
    return { files: names.map(name => fs.readFileSync(path.join(folder, name))),
        refusal: refusalOf(run) };
}

const variant = ending => variantOf(variants, ending);

async function check(browser, url) {
    const tab = await newTab(browser);
    const { call, value } = tab;
    const until = async function (what, expression) {
        for (let tries = 0; !(await value(expression)); ++tries) {
            if (tries === 300)
                fail(what + ' within 30 s; the status bar reads ' + JSON.stringify(await value(
                    "[...document.getElementById('status').children].map(p => p.textContent)")));
            await new Promise(resolve => setTimeout(resolve, 100));
        }
    };
    await call('Page.enable');
    // The chooser of the File System Access API, which no user answers here, stands in for by
    // one handing over the handle the check put in window.chosenHandle.
    await call('Page.addScriptToEvaluateOnNewDocument', { source:
        'window.showOpenFilePicker = async function (options) {' +
        '  window.pickerOptions = options; ++window.pickerOpened;' +
        '  if (!window.chosenHandle) throw new DOMException("cancelled", "AbortError");' +
        '  return [window.chosenHandle]; };' +
        'window.pickerOpened = 0;' });
    await call('Page.navigate', { url });
    await until('the page was not ready', 'document.body && document.body.dataset.ready === "true"');

    const statusParts = () =>
        value("[...document.getElementById('status').children].map(p => p.textContent)");
    const offered = () => value("[...document.querySelectorAll('#downloads a')].map(a => a.download)");
    const offeredBytes = name => bytesOffered(tab, name);
    const sameAsNative = async function (names, native, of) {
        for (let i = 0; i < names.length; ++i)
            if (!(await offeredBytes(names[i])).equals(native.files[i]))
                fail('the page\'s ' + names[i] + ' of ' + of + ' is not invmap-tables\'');
    };
    // A menu item chosen by its action; the click waits for nothing the page asks.
    const choose = action => value(`setTimeout(() =>
        document.querySelector('#menu button[data-action="${action}"]').click(), 0)`);
    const chooseAnswering = async function (action, answer) {
        const asked = browser.event('Page.javascriptDialogOpening');
        await choose(action);
        const dialog = await asked;
        await call('Page.handleJavaScriptDialog',
            { accept: true, promptText: answer === undefined ? dialog.defaultPrompt : answer });
        return dialog;
    };
    const key = async function (name, keyCode, text) {
        for (const type of [text ? 'keyDown' : 'rawKeyDown', 'keyUp'])
            await call('Input.dispatchKeyEvent',
                { type, key: name, code: name, windowsVirtualKeyCode: keyCode, text });
    };
    const report = () => value(`(() => {
        const d = document.getElementById('report');
        return d && d.open ? { text: d.querySelector('.text').textContent,
            informative: (d.querySelector('.informative') || {}).textContent,
            buttons: [...d.querySelectorAll('button')].map(b => b.textContent),
            focused: document.activeElement.textContent } : null;
    })()`);
    const drop = tab.drop;
    const pixels = id => value(`(() => {
        const c = document.getElementById('${id}');
        return btoa(String.fromCharCode(...c.getContext('2d').getImageData(0, 0, c.width,
            c.height).data.filter((b, i) => i % 97 === 0)));
    })()`);
    const onSample = async function (what) {
        await until(what + ' did not start on the bundled sample',
            "document.getElementById('status').children[0].textContent.endsWith('/sample/credits3.bmp')");
        const [, outcome] = await statusParts();
        if (outcome !== 'map, mapodd and tex ready to download')
            fail(what + ' reads "' + outcome + '"');
        await sameAsNative(['map', 'mapodd', 'tex'],
            nativeFiles([], ['map', 'mapodd', 'tex'], sample, 'credits3.bmp'), what);
    };

    // File > Save the target palette...: each kind by the name's ending, as --palette= writes it.
    for (const [answer, file] of [[null, 'invmap-target.gpl'], ['colours.PAL', 'colours.PAL'],
        ['photoshop.act', 'photoshop.act']]) {
        const dialog = await chooseAnswering('palette', answer === null ? undefined : answer);
        if (dialog.type !== 'prompt' || dialog.message !== 'Save the target palette' ||
            dialog.defaultPrompt !== 'invmap-target.gpl')
            fail('Save the target palette asks ' + JSON.stringify(dialog));
        await until(file + ' was not offered',
            `[...document.querySelectorAll('#downloads a')].some(a => a.download === '${file}')`);
        await sameAsNative([file], nativeFiles(['--palette=' + file], [file]), 'the palette');
        const [, told] = await statusParts();
        if (told !== 'The five target colours ready to download as "' + file + '"')
            fail('the palette ' + file + ' is told as "' + told + '"');
    }

    // File > New credits image...: as --new= writes it, and worked on, its tables offered.
    for (const [answer, file] of [['art', 'art.bmp'], ['art.png', 'art.png']]) {
        const dialog = await chooseAnswering('new', answer);
        if (dialog.type !== 'prompt' || dialog.message !== 'New credits image' ||
            dialog.defaultPrompt !== 'credits3.bmp')
            fail('New credits image asks ' + JSON.stringify(dialog));
        await until('the new ' + file + ' was not worked on',
            `document.getElementById('status').children[0].textContent.split(' \u00b7 ')[0]
                .endsWith('/${file}')`);
        const names = await offered();
        if (names.join(' ') !== 'map mapodd tex ' + file)
            fail('after a new ' + file + ' the page offers ' + JSON.stringify(names));
        const native = nativeFiles(['--new=' + file], [file]);
        await sameAsNative([file], native, 'the new image');
        const image = path.join(work, 'new-' + file);
        fs.writeFileSync(image, native.files[0]);
        await sameAsNative(['map', 'mapodd', 'tex'],
            nativeFiles([], ['map', 'mapodd', 'tex'], image, file), 'the new ' + file);
    }

    // File > Start from the sample...: the bundled sample again, as the page opens.
    await choose('sample');
    await onSample('File > Start from the sample...');

    // A file that is no credits image: the error report with its ways on, OK focused; Escape
    // closes it, and so does Enter on OK.
    const noImage = path.join(work, 'notes.bmp');
    fs.copyFileSync(variant('-refused-wrong_magic.bmp'), noImage);
    const refusal = nativeFiles([], [], noImage, 'notes.bmp').refusal;
    const badDrop = async function (how) {
        await drop(noImage);
        await until('no error report after ' + how, "(document.getElementById('report') || {}).open");
        const shown = await report();
        const [place, outcome] = await statusParts();
        if (!place.split(' \u00b7 ')[0].endsWith('/notes.bmp') || outcome !== refusal || !shown.text.startsWith(refusal))
            fail('a file that is no image is told as ' + JSON.stringify([place, outcome, shown]) +
                ', invmap-tables "' + refusal + '"');
        if (shown.buttons.join('|') !== 'Open\u2026|New credits image\u2026|Start from the sample\u2026|OK' ||
            shown.focused !== 'OK')
            fail('the error report offers ' + JSON.stringify(shown));
        if ((await offered()).length !== 0)
            fail('the page still offers files after a file that is no image');
        if (!shown.informative.endsWith('Start from the sample\u2026 starts on invmap\'s sample again.'))
            fail('the error report tells its ways on as "' + shown.informative + '"');
    };
    for (const [name, code, text] of [['Escape', 27], ['Enter', 13, '\r']]) {
        await badDrop(name);
        await key(name, code, text);
        await until(name + ' did not close the error report', '!document.getElementById("report").open');
    }
    if (!(await statusParts())[0].includes('a save is not read by itself here'))
        fail('a dropped file is not told how a save is read: ' + (await statusParts())[0]);
    // Its way on "Start from the sample...".
    await badDrop('a second drop');
    await value(`document.querySelector('#report button[data-way="${3}"]').click()`);
    await onSample('The error report\'s "Start from the sample..."');
    if (await report())
        fail('the error report stays open after its way on');
    if ((await statusParts())[0].includes('a save is not read'))
        fail('the bundled sample is told how a save is read');

    // Its way on "New credits image...": the name asked for, the new image worked on.
    await badDrop('a drop before a new image');
    const asked = browser.event('Page.javascriptDialogOpening');
    await value(`setTimeout(() => document.querySelector('#report button[data-way="2"]').click(), 0)`);
    if ((await asked).message !== 'New credits image')
        fail('the error report\'s "New credits image..." asks ' + (await asked).message);
    await call('Page.handleJavaScriptDialog', { accept: true, promptText: 'fresh' });
    await until('the error report\'s "New credits image..." did not work on the new image',
        `document.getElementById('status').children[0].textContent.split(' \u00b7 ')[0]
            .endsWith('/fresh.bmp') && document.querySelector('#downloads a[download="fresh.bmp"]')`);

    // Its way on "Open...": the chooser hands over a file the browser keeps open, a real one of
    // the origin's private file system, written here as an editor saves it.
    const write = (bytes) => value(`(async () => {
        const root = await navigator.storage.getDirectory();
        const handle = await root.getFileHandle('art.bmp', { create: true });
        const writable = await handle.createWritable();
        await writable.write(Uint8Array.from(atob('${bytes.toString('base64')}'), c => c.charCodeAt(0)));
        await writable.close();
        window.chosenHandle = handle;
        return (await handle.getFile()).size;
    })()`);
    const first = fs.readFileSync(variant('-read-RLE4.bmp'));
    await write(first);
    await badDrop('a third drop');
    await value(`document.querySelector('#report button[data-way="1"]').click()`);
    await until('the error report\'s "Open..." did not open the chosen file',
        "document.getElementById('status').children[0].textContent.endsWith('/art.bmp')");
    const kinds = await value('JSON.stringify(window.pickerOptions.types)');
    if (kinds !== JSON.stringify([
        { description: 'Credits images', accept: { 'application/octet-stream': ['.bmp', '.png'] } },
        { description: 'Bitmaps', accept: { 'application/octet-stream': ['.bmp'] } },
        { description: 'PNG images', accept: { 'application/octet-stream': ['.png'] } }]))
        fail('the chooser offers ' + kinds);
    const [keptPlace, keptOutcome] = await statusParts();
    if (keptOutcome !== 'map, mapodd and tex ready to download' || keptPlace.includes('a save is not'))
        fail('the kept file\'s start-up reads ' + JSON.stringify([keptPlace, keptOutcome]));
    await sameAsNative(['map', 'mapodd', 'tex'],
        nativeFiles([], ['map', 'mapodd', 'tex'], variant('-read-RLE4.bmp'), 'art.bmp'), 'art.bmp');
    if (await value('document.querySelector(\'#menu button[data-action="reloadonsave"]\').getAttribute("aria-checked")') !== 'true')
        fail('Reload on save is not checked at the start');

    // Reload on save: the counter at 2 after Generate, Test; a half-written save changes nothing.
    await value("document.getElementById('Button1').click(); document.getElementById('Button2').click()");
    const memo = () => value("document.getElementById('Memo1').value");
    const memoBefore = await memo();
    const image2 = await pixels('Image2');
    const image3 = await pixels('Image3');
    const second = fs.readFileSync(sample);
    await write(second.subarray(0, second.length >> 1));
    await until('a half-written save was not told',
        "document.getElementById('status').children[1].textContent.startsWith('Saved image not read, nothing changed: ')");
    if (await pixels('Image2') !== image2 || (await offered()).join(' ') !== 'map mapodd tex')
        fail('a half-written save changed the page');
    await sameAsNative(['tex'], nativeFiles([], ['tex'], variant('-read-RLE4.bmp'), 'art.bmp'),
        'art.bmp after a half-written save');
    // The whole save read: its tables, the counter and Memo1 kept, Image3 drawn again.
    await write(second);
    await until('the whole save was not read', `document.getElementById('status').children[1].textContent ===
        'map, mapodd and tex ready to download'`);
    await sameAsNative(['map', 'mapodd', 'tex'],
        nativeFiles([], ['map', 'mapodd', 'tex'], sample, 'art.bmp'), 'art.bmp saved again');
    if (await memo() !== memoBefore || await pixels('Image2') === image2 || await pixels('Image3') === image3)
        fail('the save read did not keep Memo1 and draw the frame shown again');
    await value("document.getElementById('Button1').click()");
    const offsets = spawnSync(invmapTables, ['--offsets=3'], { encoding: 'utf8' }).stdout.trim().split('\n');
    if ((await memo()).split('\n').pop() !== offsets[2])
        fail('after the save Generate logs "' + (await memo()).split('\n').pop() +
            '", not the offsets of counter 2: the counter was not kept');

    // Turned off, a save waits; turned on, it is read at once.
    await choose('reloadonsave');
    await until('Reload on save was not unchecked', 'document.querySelector(\'#menu button[data-action="reloadonsave"]\').getAttribute("aria-checked") === "false"');
    const size = await write(first);
    await until('the save made while off was not seen', `keptFile.watched && keptFile.watched.size === ${size}`);
    await new Promise(resolve => setTimeout(resolve, 500)); // past a quiet time
    await sameAsNative(['tex'], nativeFiles([], ['tex'], sample, 'art.bmp'), 'art.bmp saved while off');
    await choose('reloadonsave');
    await until('the save made while off was not read once on', `document.querySelector(
        '#menu button[data-action="reloadonsave"]').getAttribute("aria-checked") === "true" &&
        document.querySelector('#downloads a[download="tex"]') !== null`);
    await sameAsNative(['map', 'mapodd', 'tex'],
        nativeFiles([], ['map', 'mapodd', 'tex'], variant('-read-RLE4.bmp'), 'art.bmp'),
        'art.bmp saved while off');

    // A folder dropped while an image is shown: its reason in a plain report, the image kept.
    const folder = path.join(work, 'art folder');
    fs.mkdirSync(folder);
    const shown = await pixels('Image2');
    await drop(folder);
    await until('no report of a dropped folder', "(document.getElementById('report') || {}).open");
    const plain = await report();
    if (!plain.text.startsWith('"art folder": ') || plain.buttons.join('|') !== 'OK' ||
        await pixels('Image2') !== shown)
        fail('a dropped folder is reported as ' + JSON.stringify(plain));
    await key('Escape', 27);

    return 'the page\'s files in headless Chromium: three palettes and two new credits images ' +
        'as invmap-tables writes them; Start from the sample; the error report, OK the default, ' +
        'Escape closing it, its Start from the sample, New credits image and Open, a folder ' +
        'dropped reported plainly; reload on save on a kept file: ' +
        'a half-written save told, a whole one read with the counter kept, one made while off ' +
        'read once on; a dropped file told how a save is read';
}

runCheck(server, work, check, false);
