#pragma once
// File > Export preview...: the effect written from the window through the same door as
// invmap-tables, byte for byte the same file: a GIF of the seamless loop from a counter, or a
// PNG of that counter's frame, each pixel drawn as scale x scale.

#include "player_clock.h"
#include "preview_writer.h"
#include "startup.h"

#include <cstdint>
#include <filesystem>
#include <string>

// What is exported: the preview request, and whether in the target's colours (each texel in
// the colour of its code, code 0 in magenta, as the player's T shows it and invmap-tables
// --target-colours writes it).
struct ExportChoice {
    PreviewRequest request;
    bool targetColours = false;
};

// From the frame the player shows, at its zoom and in its colours, while it is shown (`player`
// not null); from the window's counter at 1:1 in the texture's colours otherwise. Never over the
// place's credits image.
ExportChoice exportChoice(const std::filesystem::path& file, const PlayerState* player,
                          std::int32_t windowCounter, const CreditsPlace& place);

// The texture the export draws.
Palette exportTexture(const Palette& texture, bool targetColours);

// The file's size before it is written (preview_writer.h), and as the dialog tells it:
// "812 bytes", "41.2 kB", "15.6 MB", "4.6 GB", "about " before an estimate.
PreviewSize exportSize(const TableState& tables, const ExportChoice& choice);
std::string sizeText(PreviewSize size);

// The options dialog's choice: `offered` at `scale`, in the target's colours or not, and for a
// GIF `frames` of them (the seamless loop's count: the loop, as 0 asks).
ExportChoice shapedChoice(const ExportChoice& offered, int scale, bool targetColours, int frames);
// What the options dialog tells of the file before it is written:
// "41.2 kB, 320 × 130 pixels, 384 frames" ("812 bytes, 160 × 65 pixels" for a PNG).
std::string exportSizeLine(const TableState& tables, const ExportChoice& choice);

// The options dialog's field under the colours: for a GIF "&Frames:", how many frames of the
// loop, which the user sets; for a PNG "Frame at counter:", the one counter it draws, shown
// and not set there, so that it does not read as a count.
struct ExportFramesField {
    std::string label;
    std::int64_t value = 0;
    bool editable = false;
};
ExportFramesField exportFramesField(const ExportChoice& offered);

// Above this size the export asks before it writes: a file of over a gigabyte is seldom meant.
constexpr std::uint64_t LargeExportBytes = 1000000000;
// The question asked before a file larger than LargeExportBytes is written, as "Export
// preview" asks it: ""big.gif" will take about 4.6 GB. Write it?"; empty at or below it.
std::string largeExportQuestion(const std::filesystem::path& file, PreviewSize size);

// The name the file dialog offers first: preview.gif in the tables' folder.
std::filesystem::path suggestedExportName(const CreditsPlace& place);
// A chosen name without a preview's ending gets the chosen type's: ".png" or ".gif".
std::filesystem::path withPreviewEnding(std::filesystem::path name, bool pngChosen);

// Thrown by a front-end's progress report when the user cancels; the export then leaves no file,
// and an older file of the name stays as it was.
struct ExportCancelled {};

// Writes the file from a copy of `tables`, so that a reading of the credits image meanwhile
// (a front-end's progress report runs its events) changes nothing in it. What the status bar
// tells: "preview.gif written: 384 frames", "frame.png written", or "Export cancelled: nothing
// written". Throws FileError.
std::string writeExport(const TableState& tables, const ExportChoice& choice,
                        const FrameProgress& progress = {});
