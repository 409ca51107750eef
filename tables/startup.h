#pragma once
// The table half of invmap's start-up: everything after the credits image is loaded.
// The window and the headless tools run exactly these steps, in this order.

#include "inversion.h"
#include "texture.h"

#include <filesystem>

constexpr const char* CreditsFileName = "credits3.bmp";

struct TableState {
    Bitmap credits;
    Palette palette{};
    ColourCodes codes{};
    InversionTables inversion{};
};

// Reads "credits3.bmp" from `dir` (empty: the working directory). Throws FileError naming the
// file and the folder searched: "credits3.bmp": No such file or directory (in /home/user).
Bitmap loadCreditsImage(const std::filesystem::path& dir = {});

// The folder `dir` (empty: the working directory) as a user would look for it: absolute, without
// "." or "..", no trailing separator. Empty where the working directory has gone.
std::filesystem::path absoluteFolder(const std::filesystem::path& dir);

// Back to the zero state of a program's start: no image, palette, codes and tables all zero.
void clearTables(TableState& state);

// Samples the palette, computes the inversion tables, writes "map" and "mapodd", derives the
// colour codes and writes "tex" into `dir` (empty: the working directory). A FileError ends
// the sequence at the failing step; what came before it keeps its effect. A table file that is
// the credits image itself is refused before it is opened.
void buildTables(TableState& state, const std::filesystem::path& dir = {});

// Throws FileError("file": Is the credits image itself) where `file` leads to the credits image
// in `dir`, through a symbolic or a hard link, so that nothing written can overwrite it.
void refuseCreditsImage(const std::filesystem::path& file, const std::filesystem::path& dir);

// The folder that a command-line argument names for the start-up to work in: a folder, or a
// file called credits3.bmp, meaning the folder it is in. Throws FileError for anything else:
// "x": No such file or directory, "x": Not a folder or a credits3.bmp.
std::filesystem::path tablesFolder(const std::filesystem::path& argument);
