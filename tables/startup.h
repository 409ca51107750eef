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

// Reads the credits image `image`, a bitmap or a PNG of any name. Throws FileError naming the
// file and the folder searched: "credits3.bmp": No such file or directory (in /home/user).
Bitmap loadCreditsFile(const std::filesystem::path& image);
// The same for "credits3.bmp" in `dir` (empty: the working directory).
Bitmap loadCreditsImage(const std::filesystem::path& dir = {});

// The folder `dir` (empty: the working directory) as a user would look for it: absolute, without
// "." or "..", no trailing separator. Empty where the working directory has gone.
std::filesystem::path absoluteFolder(const std::filesystem::path& dir);

// Back to the zero state of a program's start: no image, palette, codes and tables all zero.
void clearTables(TableState& state);

// The computing steps, which cannot fail: samples the palette from the credits image and
// computes the inversion tables.
void computeTables(TableState& state);
// The writing steps after them: writes "map" and "mapodd", derives the colour codes and writes
// "tex" into `dir` (empty: the working directory). A FileError ends the sequence at the failing
// step; what came before it keeps its effect. A table file that is the credits image itself
// (`image`; empty: credits3.bmp in `dir`) is refused before it is opened.
void writeTables(TableState& state, const std::filesystem::path& dir = {},
                 const std::filesystem::path& image = {});
// Both, in that order.
void buildTables(TableState& state, const std::filesystem::path& dir = {},
                 const std::filesystem::path& image = {});

// Throws FileError("file": Is the credits image itself) where `file` leads to the credits image
// `image`, through a symbolic or a hard link, so that nothing written can overwrite it.
void refuseCreditsImage(const std::filesystem::path& file, const std::filesystem::path& image);

// Where the start-up reads its credits image and writes the tables.
struct CreditsPlace {
    std::filesystem::path folder; // the tables' folder; empty: the working directory
    std::filesystem::path image = CreditsFileName; // the credits image
};

// What a command-line argument or a chosen file names: a folder means credits3.bmp in it; a
// file of any name is the credits image itself, the tables going beside it; a credits3.bmp
// that is not there yet means its folder, searched at the start-up, and so does a file of any
// name not there yet where `imageMayCome` (the window, which reads it once it is saved). Throws
// FileError for anything else: "x": No such file or directory.
CreditsPlace creditsPlace(const std::filesystem::path& argument, bool imageMayCome = false);
