'use strict';
// The page's files, as the window logic asks for them (page_view.cpp): a name for a file to
// download, the browser's chooser for one to open (keeping it open where the browser can, for
// reload on save), the error report as a dialog with its ways on, and the saves of the kept
// file handed to the logic, which decides when to read them.

const keptFile = { pending: null, watched: null, looking: false, settling: 0 };

// A file the user chose through the File System Access API: its handle kept with the size and
// time it has now, so that a save is seen.
function openKept(handle) {
    handle.getFile().then(function (file) {
        keptFile.pending = { handle, lastModified: file.lastModified, size: file.size };
        openFile(file, true);
    }, function (error) {
        withCStrings([handle.name, error.message], Module._invmapOpenFailed);
    });
}

// The kept file looked at: a changed size or time, its bytes handed to the logic, the quiet time
// then waited for as the logic tells.
function lookAtKeptFile() {
    const watched = keptFile.watched;
    if (!watched || keptFile.looking)
        return;
    keptFile.looking = true;
    (async function () {
        const file = await watched.handle.getFile();
        if (file.lastModified === watched.lastModified && file.size === watched.size)
            return;
        const bytes = new Uint8Array(await file.arrayBuffer());
        if (watched !== keptFile.watched)
            return; // another image opened meanwhile
        watched.lastModified = file.lastModified;
        watched.size = file.size;
        const data = bytes.length > 0 ? Module._malloc(bytes.length) : 0;
        if (data)
            Module.HEAPU8.set(bytes, data);
        const wait = Module._invmapSaveSeen(data, bytes.length);
        Module._free(data);
        settleAfter(wait);
    })().catch(function () {
        // Gone or changing while read: looked at again next time, as the windows' poll does.
    }).finally(function () { keptFile.looking = false; });
}

function settleAfter(wait) {
    clearTimeout(keptFile.settling);
    if (wait >= 0)
        keptFile.settling = setTimeout(function () { settleAfter(Module._invmapSettle()); }, wait);
}

Object.assign(invmapView, {
    // The logic's kinds, "NAME<tab>*.bmp<tab>*.png" a line, for the chooser.
    askToOpen: function (filters) {
        if (!window.showOpenFilePicker) {
            document.getElementById('picker').click();
            return;
        }
        const types = filters.split('\n').filter(line => line !== '').map(function (line) {
            const [description, ...patterns] = line.split('\t');
            return { description,
                accept: { 'application/octet-stream': patterns.map(p => p.replace('*', '')) } };
        });
        window.showOpenFilePicker({ types, excludeAcceptAllOption: true }).then(
            handles => openKept(handles[0]),
            function () {}); // cancelled: nothing changes
    },
    // The browser's own dialog asks for the name, titled as the logic's question; the answer in
    // the logic's memory, which frees it, or 0.
    askName: function (title, offered) {
        const name = prompt(title, offered);
        return name === null ? 0 : cString(name);
    },
    // The error report, "LABEL<tab>WAY" a line for its ways on, OK the default; Escape closes it.
    showReport: function (text, informative, ways) {
        let dialog = document.getElementById('report');
        if (!dialog) {
            dialog = document.createElement('dialog');
            dialog.id = 'report';
            document.body.appendChild(dialog);
            dialog.addEventListener('keydown', function (event) {
                if (!event.altKey || event.ctrlKey)
                    return;
                for (const button of dialog.querySelectorAll('button[data-letter]'))
                    if (button.dataset.letter === event.key.toLowerCase()) {
                        event.preventDefault();
                        event.stopPropagation(); // the menu bar's letters wait behind the box
                        button.click();
                    }
            });
        }
        if (dialog.open)
            dialog.close();
        const told = document.createElement('p');
        told.className = 'text';
        told.textContent = text;
        const more = document.createElement('p');
        more.className = 'informative';
        more.textContent = informative;
        const buttons = document.createElement('div');
        buttons.className = 'ways';
        for (const row of ways.split('\n').filter(line => line !== '')) {
            const [label, way] = row.split('\t');
            const button = document.createElement('button');
            button.type = 'button';
            button.dataset.way = way;
            button.dataset.letter = captionWithMnemonic(button, label);
            button.addEventListener('click', function () {
                dialog.close();
                Module._invmapWayOn(Number(way));
            });
            buttons.appendChild(button);
        }
        const ok = document.createElement('button');
        ok.type = 'button';
        ok.className = 'ok';
        ok.textContent = 'OK';
        ok.autofocus = true;
        ok.addEventListener('click', function () { dialog.close(); });
        buttons.appendChild(ok);
        dialog.replaceChildren(told, ...(informative === '' ? [] : [more]), buttons);
        dialog.showModal();
        ok.focus();
    },
    setReloadOnSave: function (on) {
        const item = document.querySelector('#menu button[data-action="reloadonsave"]');
        if (item)
            item.setAttribute('aria-checked', on ? 'true' : 'false');
    },
    // A start-up begins: on the file the browser keeps open, or on one it does not.
    keepOpened: function (kept) {
        keptFile.watched = kept ? keptFile.pending : null;
        keptFile.pending = null;
        settleAfter(-1);
    },
});

// The menu's actions that the logic runs as the windows' do, by the names page.cpp gives them.
function fileActions() {
    const run = function (action, on) {
        withCStrings([action], name => Module._invmapRun(name, on ? 1 : 0));
    };
    return {
        new: () => run('new'),
        open: () => run('open'),
        sample: () => run('sample'),
        palette: () => run('palette'),
        reloadonsave: function () {
            const item = document.querySelector('#menu button[data-action="reloadonsave"]');
            run('reloadonsave', item.getAttribute('aria-checked') !== 'true');
        },
    };
}

// Once the menu is made: its check mark as the logic has it, and the kept file looked at.
function startFiles() {
    const item = document.querySelector('#menu button[data-action="reloadonsave"]');
    if (item) {
        item.setAttribute('role', 'menuitemcheckbox');
        invmapView.setReloadOnSave(Module._invmapReloadOnSave() !== 0);
    }
    setInterval(lookAtKeptFile, Module._invmapLookTime());
}
