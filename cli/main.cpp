// invmap-tables: invmap's start-up table steps without a window, for build scripts and
// machines without a display. Reads "credits3.bmp" and writes "map", "mapodd" and "tex" into
// the working directory or DIR, and on request the preview's frames into a GIF or PNG file and
// the offsets lines of frames, or where a pixel comes from, to standard output; asked for the
// offsets alone, it reads and writes nothing, for they depend on the counter alone. Exit status 0
// on success, 1 when the work fails, 2 for a command line it does not take; with --compare, as
// cmp, 0 for a frame that matches exactly, 1 for one that differs or none found, 2 for trouble.

#include "compare.h"
#include "credits_template.h"
#include "frame.h"
#include "loop.h"
#include "options.h"
#include "platform.h"
#include "png_preview.h"
#include "preview_writer.h"
#include "startup.h"
#include "target_palette.h"
#include "terminal.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

namespace {

void writePreview(const TableState& state, const Command& command, const CreditsPlace& place) {
    const PreviewRequest request{platform::pathFromUtf8(*command.preview),
                                 command.first.value_or(0), command.frames.value_or(0),
                                 command.scale.value_or(1), place.image};
    const Palette texture =
        command.targetColours ? targetColours(state.palette, CodeZeroColour) : state.palette;
    if (command.kind != PreviewKind::Gif) {
        writePreviewFile(state.inversion, texture, request);
        return;
    }
    ProgressLine progress(Program, previewFramesOf(request).count);
    writePreviewFile(state.inversion, texture, request,
                     [&progress](int written) { progress.show(written); });
}

// What was printed fails like any other write when it cannot be written.
int finishStandardOutput() {
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        printMessage(Program, std::string("cannot write to standard output: ") +
                                  systemReason(errno ? errno : EIO));
        return 1;
    }
    return 0;
}

int print(const char* text) {
    std::fputs(text, stdout);
    return finishStandardOutput();
}

// The offsets lines of the frames from the first counter, as "Generate" logs them.
void printOffsets(const Command& command) {
    std::int32_t counter = command.first.value_or(0);
    for (int i = 0; i < *command.offsets; ++i, counter = nextFrameCounter(counter))
        std::printf("%s\n", offsetsLine(frameOffsets(counter)).c_str());
}

// Where the pixel asked about comes from in each frame from the first counter, with the
// texture's colour and code: "counter 24: pixel (12, 30): map (38, 13) = 20, ...".
void printExplained(const TableState& state, const Command& command) {
    static FrameTables tables;
    deriveFrameTables(state.inversion, tables);
    std::int32_t counter = command.first.value_or(0);
    for (int i = 0; i < command.frames.value_or(1); ++i, counter = nextFrameCounter(counter)) {
        const PixelSource source =
            pixelSource(tables, counter, command.explain->x, command.explain->y);
        std::printf("counter %d: %s\n", static_cast<int>(counter),
                    pixelLine(source, state.palette).c_str());
    }
}

// The frame found in the screenshot, and how it differs: 0 where it matches exactly, 1 where it
// differs or none is found.
int printComparison(const TableState& state, const Command& command, const CreditsPlace& place) {
    const std::filesystem::path shotFile = platform::pathFromUtf8(*command.compare);
    static FrameTables tables;
    deriveFrameTables(state.inversion, tables);
    const CompareRange range{command.first.value_or(0), command.frames.value_or(0)};
    const Comparison comparison = compareScreenshotFile(shotFile, tables, state.codes, range);
    const std::vector<std::string> lines =
        comparisonLines(comparison, range, displayName(shotFile));
    if (!comparison.found()) {
        for (const std::string& line : lines)
            std::printf("%s\n", line.c_str());
        return 1;
    }
    const FrameMatch& match = *comparison.best;
    if (command.diff) {
        const std::filesystem::path diff = platform::pathFromUtf8(*command.diff);
        refuseCreditsImage(diff, place.image);
        std::error_code unknown;
        if (std::filesystem::equivalent(diff, shotFile, unknown))
            throw FileError(diff, "Is the screenshot itself");
        writeFramePng(differenceFrame(tables, state.palette, match), match.zoom, diff);
    }
    for (const std::string& line : lines)
        std::printf("%s\n", line.c_str());
    if (match.differing.empty())
        return 0;
    constexpr std::size_t Listed = 10;
    for (std::size_t i = 0; i < match.differing.size() && i < Listed; ++i) {
        const DifferingPixel& d = match.differing[i];
        std::printf("  (%d, %d): code %d expected, %d found\n", d.x, d.y, d.expected, d.found);
    }
    if (match.differing.size() > Listed)
        std::printf("  and %zu more\n", match.differing.size() - Listed);
    return 1;
}

// The offsets alone: from the counters, with no credits image read and nothing written.
int printOffsetsAlone(const Command& command) {
    printOffsets(command);
    return finishStandardOutput();
}

// The five target colours as a palette file, the credits image in the working directory never
// written over.
int writePalette(const Command& command) {
    try {
        const std::filesystem::path file = platform::pathFromUtf8(*command.palette);
        refuseCreditsImage(file, CreditsFileName);
        writeTargetPalette(file);
    } catch (const std::exception& error) {
        printMessage(Program, error.what());
        return 1;
    }
    return 0;
}

// A credits image to draw in, never over a file that is there.
int writeNewImage(const Command& command) {
    try {
        writeCreditsTemplate(platform::pathFromUtf8(*command.newImage), false);
    } catch (const std::exception& error) {
        printMessage(Program, error.what());
        return 1;
    }
    return 0;
}

int run(const Command& command) {
    if (command.palette)
        return writePalette(command);
    if (command.newImage)
        return writeNewImage(command);
    if (command.offsets && !command.preview && !command.folder)
        return printOffsetsAlone(command);
    // Static storage starts zero without being written: the tables' pages are first touched
    // when they are computed, and nothing is allocated for them.
    static TableState state;
    // With --compare, 1 means the frame differs, as with cmp: trouble is 2.
    const int trouble = command.compare ? 2 : 1;
    CreditsPlace place;
    try {
        if (command.folder)
            place = creditsPlace(platform::pathFromUtf8(*command.folder));
        state.credits = loadCreditsFile(place.image);
        buildTables(state, place.folder, place.image);
        // Texels that code 0 are not an error: the tables are as asked, and the artist is told.
        for (const std::string& note : textureNotes(textureSamples(state.credits)))
            printMessage(Program, "note: " + note);
        if (command.preview)
            writePreview(state, command, place);
    } catch (const std::exception& error) {
        printMessage(Program, error.what());
        return trouble;
    }
    if (command.offsets)
        printOffsets(command);
    if (command.explain)
        printExplained(state, command);
    int status = 0;
    if (command.compare) {
        try {
            status = printComparison(state, command, place);
        } catch (const std::exception& error) {
            printMessage(Program, error.what());
            return trouble;
        }
    }
    if (command.offsets || command.explain || command.compare)
        return finishStandardOutput() != 0 ? trouble : status;
    return 0;
}

int usageError(const char* problem) {
    printMessage(Program, problem);
    platform::printError(std::string("Try '") + Program + " --help' for more information.\n");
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
        const Command command = parseCommand(static_cast<int>(arguments.size()), words.data());
        return command.print ? print(command.print) : run(command);
    } catch (const UsageError& error) {
        return usageError(error.what());
    }
}
