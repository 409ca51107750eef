// invmap-tables: invmap's start-up table steps without a window, for build scripts and
// machines without a display. Reads "credits3.bmp" and writes "map", "mapodd" and "tex" into
// the working directory or DIR, and on request the preview's frames into a GIF or PNG file.
// Exit status 0 on success, 1 when the work fails, 2 for a command line it does not take.

#include "export.h"
#include "startup.h"

#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace {

// 126 counter steps hold one whole period of the column swing (2 pi * 20 = 125.7 steps) and
// with it more than two of the row swing (2 pi * 7.6234 = 47.9 steps).
constexpr int DefaultPreviewFrames = 126;
constexpr int MaxPreviewFrames = 100000;

constexpr const char* Usage =
    "usage: invmap-tables [DIR] [--preview FILE [--frames N] [--first C] [--scale K]]\n"
    "       invmap-tables --help | --version\n"
    "Reads credits3.bmp from DIR (default: the working directory; DIR may also name the\n"
    "credits3.bmp itself) and writes the effect's tables there: map (144 x 224 bytes),\n"
    "mapodd (144 x 112 bytes) and tex (128 x 256 bytes).\n"
    "  --preview FILE  then writes the preview: FILE.gif, an animated GIF of N frames at\n"
    "                  50 frames a second, looping; FILE.png, the single frame C\n"
    "  --frames N      frames in the GIF, 1 to 100000 (default 126: one whole swing of the\n"
    "                  column centre, 2 pi * 20 steps, and more than two of the row centre)\n"
    "  --first C       frame counter of the first frame, a 32-bit signed integer (default 0)\n"
    "  --scale K       each pixel drawn as K x K, 1 to 8 (default 1)\n";

struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Command {
    std::optional<std::string> folder;
    std::optional<std::string> preview;
    PreviewFrames frames{0, DefaultPreviewFrames, 1};
    bool framesGiven = false;
};

long long number(std::string_view option, const char* text, long long low, long long high) {
    long long value = 0;
    const char* end = text + std::strlen(text);
    const auto [stop, error] = std::from_chars(text, end, value);
    if (error != std::errc() || stop != end || *text == '\0' || value < low || value > high)
        throw UsageError(std::string(option) + " takes a whole number from " + std::to_string(low) +
                         " to " + std::to_string(high) + ", not \"" + text + '"');
    return value;
}

Command parse(int argc, char* argv[]) {
    Command command;
    bool previewOption = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        const bool takesValue =
            word == "--preview" || word == "--frames" || word == "--first" || word == "--scale";
        if (takesValue && i + 1 == argc)
            throw UsageError(std::string(word) + " needs a value");
        if (word == "--help" || word == "--version")
            throw UsageError(std::string(word) + " goes alone");
        if (word == "--preview") {
            command.preview = argv[++i];
        } else if (word == "--frames") {
            command.frames.count = static_cast<int>(number(word, argv[++i], 1, MaxPreviewFrames));
            command.framesGiven = true;
        } else if (word == "--first") {
            command.frames.first =
                static_cast<std::int32_t>(number(word, argv[++i], INT32_MIN, INT32_MAX));
        } else if (word == "--scale") {
            command.frames.scale = static_cast<int>(number(word, argv[++i], 1, MaxPreviewScale));
        } else if (word.starts_with("--") || command.folder) {
            throw UsageError("unexpected \"" + std::string(word) + '"');
        } else {
            command.folder = word;
        }
        previewOption = previewOption || (takesValue && word != "--preview");
    }
    if (previewOption && !command.preview)
        throw UsageError("--frames, --first and --scale go with --preview");
    return command;
}

bool endsWith(const std::string& text, std::string_view suffix) {
    return text.size() > suffix.size() && std::string_view(text).ends_with(suffix);
}

void checkPreviewName(const Command& command) {
    if (!command.preview)
        return;
    const std::string& file = *command.preview;
    if (!endsWith(file, ".gif") && !endsWith(file, ".png"))
        throw UsageError("the preview file must end in .gif or .png: \"" + file + '"');
    if (endsWith(file, ".png") && command.framesGiven)
        throw UsageError("--frames goes with a .gif preview; a .png holds the frame --first");
}

void writePreview(const TableState& state, const Command& command) {
    const std::filesystem::path file = *command.preview;
    if (endsWith(*command.preview, ".gif"))
        writePreviewGif(state.inversion, state.palette, command.frames, file);
    else
        writePreviewPng(state.inversion, state.palette, command.frames.first, command.frames.scale,
                        file);
}

int run(const Command& command) {
    auto state = std::make_unique<TableState>();
    try {
        const std::filesystem::path folder =
            command.folder ? tablesFolder(*command.folder) : std::filesystem::path();
        state->credits = loadCreditsImage(folder);
        buildTables(*state, folder);
        if (command.preview)
            writePreview(*state, command);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "invmap-tables: %s\n", error.what());
        return 1;
    }
    return 0;
}

// --help and --version fail like any other write when their output cannot be written.
int print(const char* text) {
    if (std::fputs(text, stdout) < 0 || std::fflush(stdout) != 0) {
        std::fprintf(stderr, "invmap-tables: cannot write to standard output: %s\n",
                     std::strerror(errno));
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    // A file-size limit makes an over-long write fail with "File too large", reported like any
    // other write failure, instead of killing the program.
    std::signal(SIGXFSZ, SIG_IGN);
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0)
        return print(Usage);
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0)
        return print("invmap-tables " INVMAP_VERSION "\n");
    try {
        const Command command = parse(argc, argv);
        checkPreviewName(command);
        return run(command);
    } catch (const UsageError& error) {
        std::fprintf(stderr, "invmap-tables: %s\n%s", error.what(), Usage);
        return 2;
    }
}
