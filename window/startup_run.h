#pragma once
// The start-up as the window runs it, and what it came to, as data for any front-end: the files
// written or the step that failed and why, the texture check, and the ways on that the error
// report offers. The texts are UTF-8.

#include "generator.h"
#include "startup.h"

#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

struct StartUpOutcome {
    bool imageRead = false;         // the credits image was read, and Image2 shows it
    std::string failure;            // the failed step's error; empty: the three files written
    bool tablesNeedAFolder = false; // another folder for the tables mends the failure
    bool inSampleFolder = false;    // the tables were not written: the folder is the sample's
    std::string textureCheck;       // what the texture check found, in short; empty: no texture
    std::vector<std::string> textureNotes; // what it found in full, one sentence each
    bool succeeded() const { return failure.empty(); }
};

// Whether `folder` (empty: the working directory) is the one the installed sample `sample`
// lies in, which is invmap's, not the user's: no tables are written there.
bool isSampleFolder(const std::filesystem::path& folder, const std::filesystem::path& sample);

// The start-up sequence from a zero state, as at the program's start: the credits image of
// `place` read (or `loaded`, where it has been read already), the tables computed and the frame
// tables derived from them, then the three files written into the place's folder, unless that
// is the folder of the installed sample `sample` (empty: none). Never throws.
StartUpOutcome runStartUp(GeneratorState& state, const CreditsPlace& place,
                          const std::filesystem::path& sample,
                          std::optional<Bitmap> loaded = std::nullopt);

// Reload on save: the saved image is read first; where it does not read, nothing changes and
// `changed` is false, the outcome's failure saying why ("Saved image not read, nothing changed:
// ..."). Otherwise the start-up runs on it, keeping the frame counter and drawing the frame shown
// (if any) again at its counter with the new texture.
struct SavedImageRun {
    bool changed = false;
    StartUpOutcome outcome;
};
SavedImageRun runStartUpOnSave(GeneratorState& state, const CreditsPlace& place,
                               const std::filesystem::path& sample);

// The texture check in short, for the status bar: "All 64 texels are target colours", or
// "4 of the 64 texels code 0" and, where alpha was dropped, "alpha dropped at 64 sample points";
// the first cause before it, where the check sees one: "image too small: 29 of the 64 texels code
// 0", "16-bit file: ...", "blocks mixed: all 64 texels are target colours".
std::string textureSummary(const TextureSamples& samples);

// The file that New credits image... offers: the name the next start-up reads, in the folder of
// the image worked on.
std::filesystem::path newCreditsImageOffer(const CreditsPlace& place);

// A path as the window shows it: UTF-8 on every system.
std::string shownPath(const std::filesystem::path& path);
// The status bar's parts, each on one line (a control character in a name shown as "\n" or
// "\x01"): the image's absolute path and, where the tables go elsewhere, ", tables in FOLDER";
// "map, mapodd and tex written" or the failure, without the image's folder, which the place
// shows, so that the reason fits the bar.
std::string placeText(const CreditsPlace& place);
std::string outcomeText(const StartUpOutcome& outcome, const CreditsPlace& place);
// The same on a page, which writes nothing on the user's disk but offers the tables as downloads:
// "map, mapodd and tex ready to download", or the failure as above.
std::string downloadOutcomeText(const StartUpOutcome& outcome, const CreditsPlace& place);

// The ways on that an error report offers.
enum class WayOn { None, Open, NewImage, Sample, TablesFolder };
struct WayOnButton {
    std::string label; // with its mnemonic, "&Open..."
    WayOn way;
};
struct ErrorReport {
    std::string text;        // the error's own text
    std::string informative; // what the user can do; empty for a plain report
    std::vector<WayOnButton> ways;
};
// Where settling the start-up's place failed before anything was read (a command line invmap
// does not take, an operand that names nothing that can be): the image shown, if any, stays.
StartUpOutcome placeNotSettled(const GeneratorState& state, const std::exception& error);

// The report a failed start-up gets: where no credits image was read, "Open...", "New credits
// image..." and, where a sample is installed, "Start from the sample..."; where another folder
// mends the failure, "Choose a folder for the tables...", after "Start from the sample..." where
// the folder is the installed sample's own; otherwise the plain report. None for a success.
// `downloads`: the front-end offers its files to download (a page), which has no F5 and no
// folder of the user's to copy the sample into: what the ways on do is told as it does them.
std::optional<ErrorReport> errorReportFor(const StartUpOutcome& outcome, const CreditsPlace& place,
                                          bool sampleInstalled, bool downloads = false);
