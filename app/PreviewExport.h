#pragma once
// File > Export preview...: the effect written from the window through the same writers as
// invmap-tables, byte for byte the same file: a GIF of the seamless loop from a counter, or a PNG
// of that counter's frame, each pixel drawn as scale x scale. A long export shows a progress
// dialog; cancelling it leaves no file, and an older file of the name stays as it was.

#include <QString>
#include <cstdint>
#include <filesystem>

class QWidget;
struct TableState;

struct PreviewExport {
    std::int32_t first = 0;
    int frames = 0; // in a GIF; 0: the seamless loop from `first`
    int scale = 1;
    std::filesystem::path startIn;      // the folder the file dialog starts in
    std::filesystem::path creditsImage; // never written over
};

// Asks for the file's name and writes it from a copy of `tables`, so that a reading of the
// credits image meanwhile changes nothing in it. What the status bar tells: the file written,
// or that the export was cancelled; empty where no name was chosen. Throws FileError.
QString exportPreview(QWidget* parent, const TableState& tables, const PreviewExport& request);

// The same for the file `file`, a .gif or a .png.
QString writeExport(QWidget* parent, const TableState& tables, const PreviewExport& request,
                    const std::filesystem::path& file);
