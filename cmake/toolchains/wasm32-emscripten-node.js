// Linked before a program built for Node.js: the program sees the environment it was started
// with (the locale, HOME, TMPDIR), where Emscripten would give it a browser's defaults. ENV is
// there only in a program that reads its environment.
Module['preRun'] = [function () {
    if (typeof ENV !== 'undefined')
        Object.assign(ENV, process.env);
}];
