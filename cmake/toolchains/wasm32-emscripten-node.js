// Linked before a program built for Node.js: the program sees the environment it was started
// with (the locale, HOME, TMPDIR), where Emscripten would give it a browser's defaults. ENV is
// there only in a program that reads its environment, process only under Node.js. The tasks
// already there (a file built in) stay.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
    if (typeof ENV !== 'undefined' && typeof process === 'object')
        Object.assign(ENV, process.env);
});
