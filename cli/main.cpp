// invmap-tables: invmap's start-up table steps without a window, for build scripts and
// machines without a display. Reads "credits3.bmp" and writes "map", "mapodd" and "tex" into
// the working directory or DIR, and on request the preview's frames into a GIF or PNG file.
// Exit status 0 on success, 1 when the work fails, 2 for a command line it does not take.

#include "export.h"
#include "platform.h"
#include "startup.h"
#include "terminal.h"

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <getopt.h>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr const char* Program = "invmap-tables";
constexpr int MaxPreviewFrames = 100000;

constexpr const char* Help =
    "Usage: invmap-tables [OPTION]... [DIR]\n"
    "Write the lookup tables of invmap's texture effect, and on request a preview of it,\n"
    "without a window.\n"
    "\n"
    "Reads credits3.bmp from DIR (default: the working directory; DIR may also name the\n"
    "credits3.bmp itself) and writes the effect's tables there: map (144 x 224 bytes),\n"
    "mapodd (144 x 112 bytes) and tex (128 x 256 bytes).\n"
    "\n"
    "      --preview=FILE  then write the preview: FILE.gif, an animated GIF at 50 frames\n"
    "                        a second, looping; FILE.png, the single frame C\n"
    "      --frames=N      frames in the GIF, 1 to 100000; by default the shortest loop\n"
    "                        from C that closes without a jump: the fewest frames, a\n"
    "                        multiple of 8 and at most 2000, whose last frame is no\n"
    "                        farther from the first than neighbouring frames are from\n"
    "                        each other (384 from 0)\n"
    "      --first=C       frame counter of the first frame, a 32-bit signed integer\n"
    "                        (default 0)\n"
    "      --scale=K       each pixel drawn as K x K, 1 to 8 (default 1)\n"
    "      --help          display this help and exit\n"
    "      --version       output version information and exit\n"
    "\n"
    "Exit status is 0 on success, 1 if the work fails, 2 for a command line it does not take.\n";

constexpr const char* Version = "invmap-tables (invmap) " INVMAP_VERSION "\n"
                                "Copyright 2026 the invmap developers\n"
                                "License: MIT <https://opensource.org/license/mit>\n";

struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Command {
    std::optional<std::string> folder;
    std::optional<std::string> preview;
    PreviewFrames frames{0, 0, 1};
    bool framesGiven = false;
    bool frameOption = false; // --frames, --first or --scale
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

enum Option {
    PreviewOption = 1,
    FramesOption,
    FirstOption,
    ScaleOption,
    HelpOption,
    VersionOption
};

constexpr option LongOptions[] = {
    {"preview", required_argument, nullptr, PreviewOption},
    {"frames", required_argument, nullptr, FramesOption},
    {"first", required_argument, nullptr, FirstOption},
    {"scale", required_argument, nullptr, ScaleOption},
    {"help", no_argument, nullptr, HelpOption},
    {"version", no_argument, nullptr, VersionOption},
    {nullptr, 0, nullptr, 0},
};

// What an option other than --help and --version does to the command.
void take(Command& command, int option, const char* value) {
    switch (option) {
    case PreviewOption:
        command.preview = value;
        return;
    case FramesOption:
        command.frames.count = static_cast<int>(number("--frames", value, 1, MaxPreviewFrames));
        command.framesGiven = true;
        break;
    case FirstOption:
        command.frames.first =
            static_cast<std::int32_t>(number("--first", value, INT32_MIN, INT32_MAX));
        break;
    case ScaleOption:
        command.frames.scale = static_cast<int>(number("--scale", value, 1, MaxPreviewScale));
        break;
    default:
        throw UsageError(""); // getopt_long has said what is wrong
    }
    command.frameOption = true;
}

bool endsWith(const std::string& text, std::string_view suffix) {
    return text.size() > suffix.size() && std::string_view(text).ends_with(suffix);
}

void checkPreview(const Command& command) {
    if (command.frameOption && !command.preview)
        throw UsageError("--frames, --first and --scale go with --preview");
    if (!command.preview)
        return;
    const std::string& file = *command.preview;
    if (!endsWith(file, ".gif") && !endsWith(file, ".png"))
        throw UsageError("the preview file must end in .gif or .png: \"" + file + '"');
    if (endsWith(file, ".png") && command.framesGiven)
        throw UsageError("--frames goes with a .gif preview; a .png holds the frame --first");
}

// Either the command, or what to print and exit with: --help and --version.
struct Parsed {
    Command command;
    const char* print = nullptr;
};

Parsed parse(int argc, char* argv[]) {
    Parsed parsed;
    ::optind = 1;
    for (int option; (option = ::getopt_long(argc, argv, "", LongOptions, nullptr)) != -1;) {
        if (option == HelpOption || option == VersionOption) {
            parsed.print = option == HelpOption ? Help : Version;
            return parsed;
        }
        take(parsed.command, option, ::optarg);
    }
    if (::optind < argc)
        parsed.command.folder = argv[::optind++];
    if (::optind < argc)
        throw UsageError(std::string("extra operand '") + argv[::optind] + '\'');
    checkPreview(parsed.command);
    if (!parsed.command.framesGiven)
        parsed.command.frames.count = seamlessLoopFrames(parsed.command.frames.first);
    return parsed;
}

void writePreview(const TableState& state, const Command& command) {
    const std::filesystem::path file = platform::pathFromUtf8(*command.preview);
    if (endsWith(*command.preview, ".gif")) {
        ProgressLine progress(Program, command.frames.count);
        writePreviewGif(state.inversion, state.palette, command.frames, file,
                        [&progress](int written) { progress.show(written); });
    } else {
        writePreviewPng(state.inversion, state.palette, command.frames.first, command.frames.scale,
                        file);
    }
}

int run(const Command& command) {
    // Static storage starts zero without being written: the tables' pages are first touched
    // when they are computed, and nothing is allocated for them.
    static TableState state;
    try {
        const std::filesystem::path folder =
            command.folder ? tablesFolder(platform::pathFromUtf8(*command.folder))
                           : std::filesystem::path();
        state.credits = loadCreditsImage(folder);
        buildTables(state, folder);
        if (command.preview)
            writePreview(state, command);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", Program, inLocaleCharset(error.what()).c_str());
        return 1;
    }
    return 0;
}

// --help and --version fail like any other write when their output cannot be written.
int print(const char* text) {
    if (std::fputs(text, stdout) < 0 || std::fflush(stdout) != 0) {
        std::fprintf(stderr, "%s: cannot write to standard output: %s\n", Program,
                     std::strerror(errno));
        return 1;
    }
    return 0;
}

int usageError(const char* problem) {
    if (*problem)
        std::fprintf(stderr, "%s: %s\n", Program, inLocaleCharset(problem).c_str());
    std::fprintf(stderr, "Try '%s --help' for more information.\n", Program);
    return 2;
}

} // namespace

int main(int argc, char* argv[]) {
    std::vector<std::string> arguments = platform::commandLine(argc, argv);
    platform::reportFileSizeLimitAsError();
    // getopt_long names the program as its first argument does: as the program calls itself.
    arguments.front() = Program;
    std::vector<char*> words;
    words.reserve(arguments.size() + 1);
    for (std::string& argument : arguments)
        words.push_back(argument.data());
    words.push_back(nullptr);
    try {
        const Parsed parsed = parse(static_cast<int>(arguments.size()), words.data());
        if (parsed.print)
            return print(parsed.print);
        return run(parsed.command);
    } catch (const UsageError& error) {
        return usageError(error.what());
    }
}
