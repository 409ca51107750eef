// The page's side in WebAssembly: the window logic, started on the bundled sample, and what the
// page's script draws, as plain numbers and texts. The script only draws and passes the
// controls' events; every decision and every word is the window logic's.

#include "generator.h"
#include "layout.h"
#include "startup.h"
#include "startup_run.h"

#include <array>
#include <cstdint>
#include <emscripten/emscripten.h>
#include <string>
#include <vector>

namespace {

// Where the build puts the bundled sample in the page's own file system.
constexpr const char* BundledSample = "/sample/credits3.bmp";

GeneratorState state;
std::string text;                         // the last text handed to the script
std::vector<std::uint32_t> creditsPixels; // Image2's picture, as a canvas holds it
std::array<std::uint32_t, FrameWidth * FrameHeight> framePixels{}; // Image3's

// A colour 0xAARRGGBB as a canvas's bytes R, G, B, A in memory.
std::uint32_t canvasWord(std::uint32_t argb) {
    return (argb & 0xFF00FF00u) | (argb >> 16 & 0xFFu) | (argb & 0xFFu) << 16;
}

const char* handed(const std::string& value) {
    text = value;
    return text.c_str();
}

} // namespace

extern "C" {

// The start-up on the bundled sample, which lies in invmap's own folder: the image read, the
// tables computed, nothing written. The status bar's text.
EMSCRIPTEN_KEEPALIVE const char* invmapStart() {
    const CreditsPlace place{"/sample", BundledSample};
    const StartUpOutcome outcome = runStartUp(state, place, BundledSample);
    return handed(placeText(place) + "\n" + outcomeText(outcome, place));
}

// The window's designed client area and its controls, one a line: "name kind x y width height
// caption", after a first line "width height title" and before a last "tab NAME...", the
// controls that take the focus in the Tab key's order.
EMSCRIPTEN_KEEPALIVE const char* invmapLayout() {
    static constexpr std::array<const char*, 5> Kinds{"image", "button", "memo", "maskedit",
                                                      "checkbox"};
    std::string lines =
        std::to_string(ClientWidth) + " " + std::to_string(ClientHeight) + " " + FormCaption + "\n";
    for (const ControlPlace& c : Controls) {
        const Rect& r = c.place;
        lines += std::string(c.name) + " " + Kinds[static_cast<std::size_t>(c.kind)] + " " +
                 std::to_string(r.x) + " " + std::to_string(r.y) + " " + std::to_string(r.width) +
                 " " + std::to_string(r.height) + " " + (c.caption ? c.caption : "") + "\n";
    }
    lines += "tab";
    for (const char* name : TabOrder)
        lines += std::string(" ") + name;
    return handed(lines + "\n");
}

// Image2's picture: the credits image's kept corner, as canvas bytes; its size below.
EMSCRIPTEN_KEEPALIVE const std::uint32_t* invmapCreditsPixels() {
    const Bitmap& credits = state.tables.credits;
    creditsPixels.resize(static_cast<std::size_t>(credits.keptWidth()) *
                         static_cast<std::size_t>(credits.keptHeight()));
    std::size_t i = 0;
    for (int y = 0; y < credits.keptHeight(); ++y)
        for (int x = 0; x < credits.keptWidth(); ++x)
            creditsPixels[i++] = canvasWord(credits.at(x, y));
    return creditsPixels.data();
}
EMSCRIPTEN_KEEPALIVE int invmapCreditsWidth() {
    return state.tables.credits.keptWidth();
}
EMSCRIPTEN_KEEPALIVE int invmapCreditsHeight() {
    return state.tables.credits.keptHeight();
}

// "Generate": the offsets line for Memo1; the frame for Image3 is then invmapFramePixels'.
EMSCRIPTEN_KEEPALIVE const char* invmapGenerate() {
    return handed(generateFrame(state));
}

// "Test": the counter advances, nothing is shown.
EMSCRIPTEN_KEEPALIVE void invmapTest() {
    advanceFrameCounter(state);
}

// Image3's picture, FrameWidth x FrameHeight canvas bytes: the frame of the last "Generate".
EMSCRIPTEN_KEEPALIVE const std::uint32_t* invmapFramePixels() {
    if (!state.framePicture)
        return nullptr;
    std::size_t i = 0;
    for (int y = 0; y < FrameHeight; ++y)
        for (int x = 0; x < FrameWidth; ++x) {
            const Rgb p = state.framePicture->at(x, y);
            framePixels[i++] = 0xFF000000u | static_cast<std::uint32_t>(p.b) << 16 |
                               static_cast<std::uint32_t>(p.g) << 8 | p.r;
        }
    return framePixels.data();
}
EMSCRIPTEN_KEEPALIVE int invmapFrameWidth() {
    return FrameWidth;
}
EMSCRIPTEN_KEEPALIVE int invmapFrameHeight() {
    return FrameHeight;
}

} // extern "C"
