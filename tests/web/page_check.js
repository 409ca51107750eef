'use strict';
// The page in a real browser: headless Chromium, driven through its DevTools protocol over a
// pipe, opens the page from a server of this script's own on 127.0.0.1. The controls must lie
// at their designed places, the status bar tell the bundled sample's start-up, and clicks on
// "Generate", "Test" and "Generate" again append two offsets lines to Memo1 and put in Image3
// the exact frames of counters 0 and 2, found in screenshots by the tests' own oracle.
// usage: node page_check.js PAGE_FOLDER FRAME_CHECK SAMPLE   (chromium on PATH, or CHROMIUM)

const { spawn, spawnSync } = require('child_process');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');

const [pageFolder, frameCheck, sample] = process.argv.slice(2);
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'invmap-page-'));

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };
const server = http.createServer(function (request, response) {
    const name = path.join(pageFolder, path.normalize(decodeURIComponent(request.url)));
    fs.readFile(name, function (error, bytes) {
        if (error) {
            response.writeHead(404);
            response.end();
            return;
        }
        response.writeHead(200, { 'Content-Type': types[path.extname(name)] || 'text/plain' });
        response.end(bytes);
    });
});

// The browser, and its protocol's calls as promises.
function startBrowser() {
    const flags = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
        '--disable-background-networking', '--disable-component-update', '--disable-sync',
        '--force-color-profile=srgb', '--remote-debugging-pipe',
        '--user-data-dir=' + path.join(work, 'profile'), 'about:blank'];
    if (process.getuid && process.getuid() === 0)
        flags.push('--no-sandbox'); // Chromium does not start as root otherwise
    const browser = spawn(process.env.CHROMIUM || 'chromium', flags, {
        stdio: ['ignore', 'ignore', 'ignore', 'pipe', 'pipe'],
        env: Object.assign({}, process.env, { HOME: work }), // the browser's files in the check's
    });
    browser.on('error', function (error) {
        console.error('FAIL: the browser did not start: ' + error.message);
        fs.rmSync(work, { recursive: true, force: true });
        process.exit(1);
    });
    let next = 1, received = '';
    const waiting = new Map();
    browser.stdio[4].on('data', function (chunk) {
        received += chunk.toString('utf8');
        let end;
        while ((end = received.indexOf('\0')) >= 0) {
            const message = JSON.parse(received.slice(0, end));
            received = received.slice(end + 1);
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
    return browser;
}

function fail(why) {
    throw new Error(why);
}

async function check(browser, url) {
    const { targetId } = await browser.call('Target.createTarget', { url: 'about:blank' });
    const { sessionId } = await browser.call('Target.attachToTarget', { targetId, flatten: true });
    const call = (method, params) => browser.call(method, params, sessionId);
    const value = async function (expression) {
        const { result, exceptionDetails } = await call('Runtime.evaluate',
            { expression, returnByValue: true });
        if (exceptionDetails)
            fail(expression + ': ' + JSON.stringify(exceptionDetails));
        return result.value;
    };
    await call('Emulation.setDeviceMetricsOverride',
        { width: 800, height: 760, deviceScaleFactor: 1, mobile: false });
    await call('Page.navigate', { url });
    for (let tries = 0; (await value('document.body && document.body.dataset.ready')) !== 'true';
        ++tries) {
        if (tries === 300)
            fail('the page was not ready within 30 s');
        await new Promise(resolve => setTimeout(resolve, 100));
    }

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

    const click = async function (name) {
        const [x, y] = await value(`(() => {
            const r = document.getElementById('${name}').getBoundingClientRect();
            return [r.left + r.width / 2, r.top + r.height / 2];
        })()`);
        for (const type of ['mousePressed', 'mouseReleased'])
            await call('Input.dispatchMouseEvent', { type, x, y, button: 'left', clickCount: 1 });
    };
    // The frame of `counter` on the page, found by the oracle.
    const frameShown = async function (counter) {
        const { data } = await call('Page.captureScreenshot', { format: 'png' });
        const shot = path.join(work, 'shot-' + counter + '.png');
        fs.writeFileSync(shot, Buffer.from(data, 'base64'));
        const found = spawnSync(frameCheck, [shot, sample, counter + '..' + counter, 'any', 'any'],
            { encoding: 'utf8', env: Object.assign({}, process.env, { QT_QPA_PLATFORM: 'offscreen' }) });
        if (found.status !== 0)
            fail('the frame of counter ' + counter + ' is not on the page: ' + found.stderr);
        const image3 = await value(`(() => {
            const r = document.getElementById('Image3').getBoundingClientRect();
            return 'x=' + r.left + ' y=' + r.top;
        })()`);
        const at = found.stdout.trim();
        if (!at.endsWith(image3))
            fail('the frame of counter ' + counter + ' lies elsewhere than Image3: ' + at);
    };

    await click('Button1');
    await frameShown(0);
    await click('Button2');
    await click('Button1');
    await frameShown(2);
    const memo = await value("document.getElementById('Memo1').value");
    const lines = memo.split('\n');
    if (lines.length !== 2 || !lines.every(l => /^v10=-?\d+, u10=-?\d+, v20=-?\d+, u20=-?\d+$/.test(l)))
        fail('Memo1 holds ' + JSON.stringify(memo) + ', not two offsets lines');
    if (lines[0] === lines[1])
        fail('the two offsets lines are the same: "Test" did not advance the counter');
    return 'the page in headless Chromium: the eight controls at their places, the frames of ' +
        'counters 0 and 2 in Image3, two offsets lines in Memo1';
}

server.listen(0, '127.0.0.1', async function () {
    const browser = startBrowser();
    let status = 0;
    try {
        console.log(await check(browser, 'http://127.0.0.1:' + server.address().port + '/index.html'));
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
