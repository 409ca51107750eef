#pragma once
// The table half of invmap's start-up: everything after the credits image is loaded.
// The window and the headless tools run exactly these steps, in this order.

#include "inversion.h"
#include "texture.h"

#include <QImage>
#include <filesystem>

struct TableState {
    QImage credits;
    Palette palette{};
    ColourCodes codes{};
    InversionTables inversion{};
};

// Samples the palette, computes the inversion tables, writes "map" and "mapodd", derives the
// colour codes and writes "tex" into `dir` (empty: the working directory). A FileError ends
// the sequence at the failing step; what came before it keeps its effect.
void buildTables(TableState& state, const std::filesystem::path& dir = {});
