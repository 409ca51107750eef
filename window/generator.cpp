/*
 * Keeps the frame picture, its texture and its counter together. Generating copies the current
 * palette, draws at the counter, notes that counter and only then advances; redrawing repeats the
 * noted one.
 */
#include "generator.h"

void clearGeneratorState(GeneratorState& state) {
    clearTables(state.tables);
    state.frameTables = {};
    state.frameCounter = 0;
    state.frameTexture = {};
    state.framePicture.reset();
    state.framePictureCounter = 0;
}

std::string generateFrame(GeneratorState& state) {
    state.frameTexture = state.tables.palette;
    std::string line = offsetsLine(frameOffsets(state.frameCounter));
    state.framePicture = std::make_unique<Frame>(
        renderFrame(state.frameTables, state.frameTexture, state.frameCounter));
    // Noted before the advance, since afterwards frameCounter already stands at the next frame.
    state.framePictureCounter = state.frameCounter;
    advanceFrameCounter(state);
    return line;
}

void redrawFramePicture(GeneratorState& state) {
    if (!state.framePicture)
        return;
    state.frameTexture = state.tables.palette;
    *state.framePicture =
        renderFrame(state.frameTables, state.frameTexture, state.framePictureCounter);
}

void advanceFrameCounter(GeneratorState& state) {
    state.frameCounter = nextFrameCounter(state.frameCounter);
}
