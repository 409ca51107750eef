#pragma once
// invmap-tables' command line, by GNU's conventions: long options with "=VALUE" or a separate
// value, unambiguous abbreviations of them, "--" to end them, at most one DIR operand. The
// first problem wins: --help and --version print their text unless an option before them is
// wrong.

#include "preview_file.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

constexpr const char* Program = "invmap-tables";
constexpr int MaxPreviewFrames = 100000;
constexpr int MaxOffsetsLines = 100000;

extern const char* const Help;
extern const char* const Version;

// A command line the program does not take; what() names the problem.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Command {
    std::optional<std::string> folder;
    std::optional<std::string> preview;
    PreviewKind kind = PreviewKind::None; // of the preview's name
    std::optional<int> frames;
    std::optional<std::int32_t> first;
    std::optional<int> scale;
    std::optional<int> offsets; // lines of frame offsets to print, from the first counter
    struct Pixel {
        int x, y;
    };
    std::optional<Pixel> explain;        // the pixel whose source to print, a line a frame
    std::optional<std::string> compare;  // a screenshot of the target to find a frame in
    std::optional<std::string> diff;     // a PNG of the frame found, its differences marked
    std::optional<std::string> palette;  // the target colours as a paint program's palette
    std::optional<std::string> newImage; // a credits image to draw in, to write
    bool targetColours = false;          // the preview drawn in the target's colours
    const char* print = nullptr; // --help or --version: the text to print instead of the work
};

// Throws UsageError. `argv` as getopt_long takes it, the program's name first.
Command parseCommand(int argc, char* argv[]);
