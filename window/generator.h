#pragma once
// The generator state and what "Generate" and "Test" do to it.

#include "frame.h"
#include "startup.h"

#include <cstdint>
#include <memory>
#include <string>

// Everything the effect's generator holds, zero until start-up fills it. It lives for the
// whole run, outside the window.
struct GeneratorState {
    TableState tables;
    FrameTables frameTables{}; // the inversion tables as the frame reads them, derived from them
    std::int32_t frameCounter = 0;
    Palette frameTexture{}; // the 8 x 8 corner of the target's frame texture, the only part read
    std::unique_ptr<Frame> framePicture;  // none until the first "Generate"
    std::int32_t framePictureCounter = 0; // the counter framePicture was drawn at
};

// Back to the zero state of a program's start.
void clearGeneratorState(GeneratorState& state);

// "Generate": refreshes the frame texture, renders the frame of the counter into a fresh
// framePicture (the one it replaces is released) and advances the counter. The offsets line
// to append to the log, "v10=8, u10=1, v20=72, u20=160".
std::string generateFrame(GeneratorState& state);
// "Test": advances the counter alone.
void advanceFrameCounter(GeneratorState& state);
// The frame shown, if any, drawn again at its counter with the texture as it is now, as after
// the credits image was saved again; the counter is left as it is.
void redrawFramePicture(GeneratorState& state);
