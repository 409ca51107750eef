'use strict';
// File > Compare with a screenshot... on the page: the screenshot from the browser's file
// chooser, the options in a dialog with the windows' words (page_compare.cpp hands them over),
// then the search in a Web Worker (compare_worker.js), its progress in a dialog whose Cancel
// ends the worker. The page answers while it searches; one search at a time, as in the windows.

var invmapComparison = (function () {
    let worker = null; // the search under way
    let picker = null, options = null, progress = null;
    let cancelText = ''; // the dialogs' Cancel, as the logic words it

    // While a comparison is asked for or runs, the page's input waits, as the windows' does:
    // no key of the dialogs reaches the page's shortcuts, and no file dropped is opened.
    function busy() {
        return worker !== null || (options !== null && options.open);
    }
    function keptToItself(dialog) {
        dialog.addEventListener('keydown', event => event.stopPropagation());
    }
    for (const type of ['dragover', 'drop'])
        window.addEventListener(type, function (event) {
            if (!busy())
                return;
            event.preventDefault();
            event.stopPropagation();
            event.dataTransfer.dropEffect = 'none';
        }, true);

    function lines(pointer) {
        return Module.UTF8ToString(pointer).split('\n');
    }

    function element(tag, properties, ...children) {
        const made = Object.assign(document.createElement(tag), properties || {});
        made.append(...children);
        return made;
    }

    // A label whose caption's mnemonic ("&First counter:") is the access key of `field`.
    function labelled(caption, field) {
        const label = element('label');
        field.accessKey = captionWithMnemonic(label, caption);
        label.append(' ', field);
        return label;
    }

    function makePicker() {
        picker = element('input', { type: 'file', accept: '.bmp,.png,image/bmp,image/png', hidden: true });
        picker.id = 'comparePicker';
        picker.addEventListener('change', function () {
            const file = picker.files[0];
            picker.value = '';
            if (!file)
                return;
            file.arrayBuffer().then(function (buffer) {
                askOptions(file.name, new Uint8Array(buffer));
            }, function (error) {
                withCStrings([file.name, error.message], Module._invmapCompareUnread);
            });
        });
        document.body.appendChild(picker);
    }

    // The options as the logic offers them for the screenshot `name`; the search started with
    // what the user chose, or nothing where the dialog is cancelled.
    function askOptions(name, shot) {
        const offer = withCStrings([name], pointer => lines(Module._invmapCompareOffer(pointer)));
        if (!offer)
            return;
        const [title, shotLabel, shown, everyText, rangeText, firstLabel, framesLabel, button,
            cancel, first, frames, every] = offer;
        cancelText = cancel;
        if (options)
            options.remove();
        const everyChoice = element('input', { type: 'radio', name: 'range', checked: every === '1' });
        const rangeChoice = element('input', { type: 'radio', name: 'range', checked: every !== '1' });
        const firstField = element('input', { type: 'number', step: 1, min: -2147483648,
            max: 2147483647, required: true, value: first, id: 'compareFirst' });
        const framesField = element('input', { type: 'number', step: 1, min: 1, max: 4294967296,
            required: true, value: frames, disabled: every === '1', id: 'compareFrames' });
        everyChoice.id = 'compareEvery';
        rangeChoice.id = 'compareRange';
        for (const choice of [everyChoice, rangeChoice])
            choice.addEventListener('change', function () { framesField.disabled = everyChoice.checked; });
        const compareButton = element('button', { type: 'submit', id: 'compareStart' });
        compareButton.accessKey = captionWithMnemonic(compareButton, button);
        const cancelButton = element('button', { type: 'button', id: 'compareCancel' }, cancel);
        const form = element('form', { method: 'dialog' },
            element('p', {}, shotLabel + ' ', element('span', { id: 'compareShot' }, shown)),
            element('p', {}, element('label', {}, everyChoice, ' ' + everyText)),
            element('p', {}, element('label', {}, rangeChoice, ' ' + rangeText)),
            element('p', {}, labelled(firstLabel, firstField)),
            element('p', {}, labelled(framesLabel, framesField)),
            element('p', {}, compareButton, ' ', cancelButton));
        options = element('dialog', { id: 'compareOptions' }, element('h2', {}, title), form);
        options.setAttribute('aria-label', title);
        keptToItself(options);
        cancelButton.addEventListener('click', function () { options.close(); });
        form.addEventListener('submit', function () {
            start(name, shot, everyChoice.checked, Number(firstField.value),
                Number(framesField.value));
        });
        document.body.appendChild(options);
        options.showModal();
        compareButton.focus();
    }

    function showProgress(permille) {
        const [title, told] = lines(Module._invmapCompareProgress(permille));
        progress.querySelector('h2').textContent = title;
        progress.querySelector('p').textContent = told;
        progress.querySelector('progress').value = permille;
    }

    // The search's end, whatever it came to: the worker and its dialog gone.
    function ended() {
        if (worker)
            worker.terminate();
        worker = null;
        progress.close();
    }

    function cancelSearch() {
        if (!worker)
            return;
        ended();
        Module._invmapCompareCancelled();
    }

    function makeProgress() {
        const cancelButton = element('button', { type: 'button', id: 'compareProgressCancel' });
        progress = element('dialog', { id: 'compareProgress' }, element('h2'), element('p'),
            element('progress', { max: 1000, value: 0 }), element('div', {}, cancelButton));
        cancelButton.addEventListener('click', cancelSearch);
        keptToItself(progress);
        // Escape is the dialog's Cancel, as in the windows' progress dialogs.
        progress.addEventListener('cancel', function (event) {
            event.preventDefault();
            cancelSearch();
        });
        document.body.appendChild(progress);
    }

    function start(name, shot, every, first, frames) {
        const pointer = Module._invmapCompareChosen(every ? 1 : 0, first, frames);
        if (!pointer)
            return;
        const tables = Module.HEAPU8.slice(pointer, pointer + Module._invmapCompareTablesSize());
        const message = { tables, name, shot, first: Module._invmapCompareFirst(),
            frames: Module._invmapCompareFrames() };
        if (!progress)
            makeProgress();
        progress.querySelector('button').textContent = cancelText;
        showProgress(0);
        worker = new Worker('compare_worker.js');
        worker.onmessage = function (event) {
            const answer = event.data;
            if (answer.progress !== undefined) {
                showProgress(answer.progress);
                return;
            }
            ended();
            if (answer.failure !== undefined) {
                withCStrings([answer.failure], Module._invmapCompareFailed);
                return;
            }
            const match = answer.match.length > 0 ? Module._malloc(answer.match.length) : 0;
            if (match)
                Module.HEAPU8.set(answer.match, match);
            withCStrings([answer.told], told =>
                Module._invmapCompareEnded(told, match, match ? answer.match.length : 0));
            Module._free(match);
        };
        // The worker's module could not load or ran out of memory: the browser's words.
        worker.onerror = function (event) {
            event.preventDefault();
            ended();
            withCStrings([event.message || 'Unknown error'], Module._invmapCompareFailed);
        };
        worker.postMessage(message, [shot.buffer, tables.buffer]);
        progress.showModal();
    }

    return {
        // File > Compare with a screenshot...: none while one runs.
        ask: function () {
            if (worker)
                return;
            if (!picker)
                makePicker();
            picker.click();
        },
        // A match found: the player, where it is open, shows it (page_compare.h's
        // lastComparison(), or invmapLastComparison's numbers) on this event.
        found: function () {
            document.dispatchEvent(new CustomEvent('invmap-comparison'));
        },
        running: function () { return worker !== null; },
    };
})();
