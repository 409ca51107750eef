'use strict';
// What the page's checks share: the page handed out by a server of the check's own on
// 127.0.0.1, headless Chromium with a profile of its own driven through its DevTools protocol
// over a pipe, a tab's calls, values and clicks as promises, and the native programs run in
// folders of their own: invmap-tables and the tests' oracle frame_check.

const { spawn, spawnSync } = require('child_process');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');

function fail(why) {
    throw new Error(why);
}

// The check's own folder, every file it makes inside, the browser's profile and HOME too.
function workFolder(name) {
    return fs.mkdtempSync(path.join(os.tmpdir(), 'invmap-' + name + '-'));
}

// The programs' environment: the check's HOME, the C locale.
function ownEnvironment(work, more) {
    return Object.assign({}, process.env, { HOME: work, LC_ALL: 'C' }, more || {});
}

// The files of `pageFolder` as a static server hands them out, a folder's being its index.html.
function pageServer(pageFolder) {
    const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };
    return http.createServer(function (request, response) {
        const url = decodeURIComponent(request.url.split('?')[0]);
        const name = path.join(pageFolder,
            path.normalize(url.endsWith('/') ? url + 'index.html' : url));
        fs.readFile(name, function (error, bytes) {
            if (error) {
                response.writeHead(404);
                response.end();
                return;
            }
            response.writeHead(200,
                { 'Content-Type': types[path.extname(name)] || 'text/plain' });
            response.end(bytes);
        });
    });
}

// The browser, and its protocol's calls as promises; with `srgb`, its colours as the sRGB
// screenshots the oracle reads.
function startBrowser(work, srgb) {
    const flags = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
        '--disable-background-networking', '--disable-component-update', '--disable-sync',
        ...(srgb ? ['--force-color-profile=srgb'] : []), '--remote-debugging-pipe',
        '--user-data-dir=' + path.join(work, 'profile'), 'about:blank'];
    if (process.getuid && process.getuid() === 0)
        flags.push('--no-sandbox'); // Chromium does not start as root otherwise
    const browser = spawn(process.env.CHROMIUM || 'chromium', flags, {
        stdio: ['ignore', 'ignore', 'ignore', 'pipe', 'pipe'],
        env: ownEnvironment(work), // the browser's files in the check's
    });
    browser.on('error', function (error) {
        console.error('FAIL: the browser did not start: ' + error.message);
        fs.rmSync(work, { recursive: true, force: true });
        process.exit(1);
    });
    let next = 1, received = '';
    const waiting = new Map();
    const listeners = new Set(); // each event goes to every listener, which may take it
    browser.stdio[4].on('data', function (chunk) {
        received += chunk.toString('utf8');
        let end;
        while ((end = received.indexOf('\0')) >= 0) {
            const message = JSON.parse(received.slice(0, end));
            received = received.slice(end + 1);
            if (message.id === undefined) {
                for (const listener of listeners)
                    listener(message);
                continue;
            }
            const promise = waiting.get(message.id);
            if (!promise)
                continue;
            waiting.delete(message.id);
            if (message.error)
                promise.reject(new Error(JSON.stringify(message.error)));
            else
                promise.resolve(message.result);
        }
    });
    browser.call = function (method, params, sessionId) {
        const id = next++;
        browser.stdio[3].write(JSON.stringify({ id, method, params: params || {}, sessionId }) +
            '\0');
        return new Promise(function (resolve, reject) { waiting.set(id, { resolve, reject }); });
    };
    // The first event `method` for which `wanted` holds, within 30 s.
    browser.event = function (method, wanted) {
        return new Promise(function (resolve, reject) {
            const timer = setTimeout(function () {
                listeners.delete(listener);
                reject(new Error('no ' + method + ' within 30 s'));
            }, 30000);
            const listener = function (message) {
                if (message.method === method && (!wanted || wanted(message.params))) {
                    clearTimeout(timer);
                    listeners.delete(listener);
                    resolve(message.params);
                }
            };
            listeners.add(listener);
        });
    };
    return browser;
}

// A new tab of `browser`, still blank: its protocol's calls, the value of an expression
// evaluated in it (awaited where a promise), a real click at the middle of the element a
// selector names, a file dropped, and the wait for an expression to hold.
async function newTab(browser) {
    const { targetId } = await browser.call('Target.createTarget', { url: 'about:blank' });
    const { sessionId } = await browser.call('Target.attachToTarget', { targetId, flatten: true });
    const call = (method, params) => browser.call(method, params, sessionId);
    const value = async function (expression) {
        const { result, exceptionDetails } = await call('Runtime.evaluate',
            { expression, returnByValue: true, awaitPromise: true });
        if (exceptionDetails)
            fail(expression + ': ' + JSON.stringify(exceptionDetails));
        return result.value;
    };
    const click = async function (selector) {
        const [x, y] = await value(`(() => {
            const r = document.querySelector(${JSON.stringify(selector)}).getBoundingClientRect();
            return [r.left + r.width / 2, r.top + r.height / 2];
        })()`);
        for (const type of ['mousePressed', 'mouseReleased'])
            await call('Input.dispatchMouseEvent', { type, x, y, button: 'left', clickCount: 1 });
    };
    // `file` dropped on the page as a file manager drops it.
    const drop = async function (file) {
        const data = { items: [], files: [file], dragOperationsMask: 1 };
        for (const type of ['dragEnter', 'dragOver', 'drop'])
            await call('Input.dispatchDragEvent', { type, x: 300, y: 300, data });
    };
    // The expression's value once it holds, asked every `every` ms (100 unless told); failing
    // with `what` after 30 s.
    const until = async function (expression, what, every) {
        const pause = every || 100;
        for (let tries = 0; ; ++tries) {
            const got = await value(expression);
            if (got)
                return got;
            if (tries === 30000 / pause)
                fail(what + ' within 30 s');
            await new Promise(resolve => setTimeout(resolve, pause));
        }
    };
    return { call, value, click, drop, until };
}

// The page's ready mark: its module loaded and the bundled sample shown.
function pageReady(tab) {
    return tab.until("document.body && document.body.dataset.ready === 'true'",
        'the page was not ready');
}

// The bytes of the file the page offers as `name`, as its link hands them out; none where it
// offers none.
async function offeredBytes(tab, name) {
    return Buffer.from(await tab.value(`(async () => {
        const link = document.querySelector('#downloads a[download=${JSON.stringify(name)}]');
        if (!link)
            return '';
        const bytes = new Uint8Array(await (await fetch(link.href)).arrayBuffer());
        let text = '';
        for (const b of bytes)
            text += String.fromCharCode(b);
        return btoa(text);
    })()`), 'base64');
}

// invmap-tables with `options` in a new folder of `work`'s holding `files` ([source, name]
// each): the folder and the run, its words as text.
let nativeRuns = 0;
function nativeRun(invmapTables, work, options, files) {
    const folder = path.join(work, 'native-' + ++nativeRuns);
    fs.mkdirSync(folder);
    for (const [source, name] of files || [])
        fs.copyFileSync(source, path.join(folder, name));
    const run = spawnSync(invmapTables, options, { cwd: folder, encoding: 'utf8',
        env: ownEnvironment(work) });
    return { folder, run };
}

// What invmap-tables said when it refused a file, without its name and the place it names.
function refusalOf(run) {
    return run.stderr.trim().replace(/^invmap-tables: /, '').replace(/ \(in [^)]*\)$/, '');
}

// The tests' oracle on the screenshot `shot`: where it finds a frame of `image` as `limits`
// ask, or why not.
function frameFound(frameCheck, work, shot, image, limits) {
    return spawnSync(frameCheck, [shot, image, ...limits],
        { encoding: 'utf8', env: ownEnvironment(work, { QT_QPA_PLATFORM: 'offscreen' }) });
}

// The bitmap variant of `variants` whose name ends in `ending`.
function variant(variants, ending) {
    const name = fs.readdirSync(variants).find(n => n.endsWith(ending));
    return name ? path.join(variants, name) : fail('no variant ' + ending + ' in ' + variants);
}

// The check `check(browser, url)` on the page `server` hands out, in a browser of its own: its
// summary printed, or why it failed; then the browser closed and `work` removed.
function runCheck(server, work, check, srgb) {
    server.listen(0, '127.0.0.1', async function () {
        const browser = startBrowser(work, srgb);
        let status = 0;
        try {
            console.log(await check(browser,
                'http://127.0.0.1:' + server.address().port + '/index.html'));
        } catch (error) {
            console.error('FAIL: ' + error.message);
            status = 1;
        }
        // Closed through the protocol, so that its helpers end with it; the profile is removed
        // once they have.
        browser.on('exit', function () {
            server.close();
            fs.rmSync(work, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 });
            process.exit(status);
        });
        browser.call('Browser.close').catch(() => browser.kill());
        setTimeout(() => browser.kill('SIGKILL'), 10000).unref();
    });
}

module.exports = { fail, workFolder, ownEnvironment, pageServer, newTab, pageReady, offeredBytes,
    nativeRun, refusalOf, frameFound, variant, runCheck };
