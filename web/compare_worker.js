'use strict';
// The Web Worker the page's comparison runs in: one message from the page, {tables, name, shot,
// first, frames}, handed to the comparison's module (invmap-compare.wasm, from
// compare_worker.cpp), which posts its progress and its outcome back. The page ends the worker
// to cancel the search.

let asked = null;
var Module = {
    onRuntimeInitialized: function () {
        if (asked)
            compare(asked);
        asked = null;
        Module.ready = true;
    },
};

// A copy of `bytes` in the module's memory, freed by the caller; 0 where there is no memory.
function copied(bytes) {
    const pointer = bytes.length > 0 ? Module._malloc(bytes.length) : 0;
    if (pointer)
        Module.HEAPU8.set(bytes, pointer);
    return pointer;
}

function compare(message) {
    const name = new TextEncoder().encode(message.name + '\0');
    const [tables, shot, namePointer] = [message.tables, message.shot, name].map(copied);
    Module._invmapCompare(tables, message.tables.length, namePointer, shot, message.shot.length,
        message.first, message.frames);
    for (const pointer of [tables, shot, namePointer])
        Module._free(pointer);
}

onmessage = function (event) {
    if (Module.ready)
        compare(event.data);
    else
        asked = event.data;
};

importScripts('invmap-compare.js');
