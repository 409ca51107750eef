/*
 * Runs the start-up on a credits image and turns its result into status lines and an error report.
 * runStartUp() clears the state, reads, computes and then writes, catching a failure into a
 * StartUpOutcome; an empty failure text there means success, and the text functions and
 * errorReportFor() branch on it. runStartUpOnSave() wraps the same run, reading the image first
 * and carrying the frame shown across the clearing. The outcome's flags choose which ways on are
 * offered.
 */
#include "startup_run.h"

#include "file_error.h"
#include "mapfiles.h"
#include "platform.h"
#include "texture_check.h"

#include <algorithm>
#include <cerrno>
#include <exception>

namespace {

// The tables are not written into the folder of the installed sample, which is invmap's.
struct SampleFolderRefused {};

// Whether the tables go elsewhere than beside their image: into a folder the user chose.
bool tablesElsewhere(const CreditsPlace& place) {
    return absoluteFolder(place.folder) != absoluteFolder(place.image.parent_path());
}

// Failures that another folder for the tables mends: no permission, a read-only file system, and
// any failure in a folder the user chose for them, which another choice may mend.
bool tablesNeedAFolder(int error, const CreditsPlace& place) {
    // A full disk shows the difference: beside the image, ENOSPC brings no offer of a folder; in a
    // folder chosen for the tables it does.
    return error == EACCES || error == EPERM || error == EROFS || tablesElsewhere(place);
}

// The steps after reading: the computing ones first, so that the frame tables and the texture
// check follow the tables whether or not a write fails.
void computeAndWrite(GeneratorState& state, StartUpOutcome& outcome, const CreditsPlace& place,
                     const std::filesystem::path& sample) {
    computeTables(state.tables);
    deriveFrameTables(state.tables.inversion, state.frameTables);
    const TextureSamples samples = textureSamples(state.tables.credits);
    outcome.textureCheck = textureSummary(samples);
    outcome.textureNotes = textureNotes(samples);
    // Refused only now, with the texture check already stored in `outcome`, which belongs to the
    // caller and so survives the throw.
    if (isSampleFolder(place.folder, sample))
        throw SampleFolderRefused();
    writeTables(state.tables, place.folder, place.image);
}

} // namespace

StartUpOutcome placeNotSettled(const GeneratorState& state, const std::exception& error) {
    StartUpOutcome outcome;
    // The state is left alone, so an image from an earlier run still counts as read; as
    // tablesNeedAFolder stays false, the report is then a plain one.
    outcome.imageRead = !state.tables.credits.empty();
    outcome.failure = error.what();
    return outcome;
}

std::string textureSummary(const TextureSamples& samples) {
    const auto count = [&samples](auto is) {
        return std::count_if(samples.points.begin(), samples.points.end(), is);
    };
    const auto codeZero = count([](const SamplePoint& point) { return point.code == 0; });
    const auto notOpaque = count([](const SamplePoint& point) { return point.alpha != 255; });
    const std::string cause = textureCause(samples);
    std::string summary = codeZero == 0 ? "All 64 texels are target colours"
                                        : std::to_string(codeZero) + " of the 64 texels code 0";
    // After a cause the sentence goes on in lower case; a summary that begins with a number needs
    // no change.
    if (!cause.empty())
        summary = cause + ": " + (codeZero == 0 ? "all 64 texels are target colours" : summary);
    if (notOpaque > 0)
        summary += ", alpha dropped at " + std::to_string(notOpaque) + " sample point" +
                   (notOpaque == 1 ? "" : "s");
    return summary;
}

bool isSampleFolder(const std::filesystem::path& folder, const std::filesystem::path& sample) {
    // Compared by identity, not by spelling, so "." and the absolute path of the same folder
    // agree. An empty path names no file, hence the ".".
    return !sample.empty() && platform::leadsTo(folder.empty() ? "." : folder,
                                                platform::identityOf(sample.parent_path()));
}

StartUpOutcome runStartUp(GeneratorState& state, const CreditsPlace& place,
                          const std::filesystem::path& sample, std::optional<Bitmap> loaded) {
    StartUpOutcome outcome;
    clearGeneratorState(state);
    try {
        state.tables.credits = loaded ? std::move(*loaded) : loadCreditsFile(place.image);
        // Set between reading and computing: the handler below uses it to tell a failed read,
        // which no folder mends, from a failed write.
        outcome.imageRead = true;
        computeAndWrite(state, outcome, place, sample);
    } catch (const FileError& error) {
        outcome.failure = error.what();
        outcome.tablesNeedAFolder = outcome.imageRead && tablesNeedAFolder(error.error(), place);
    } catch (const SampleFolderRefused&) {
        outcome.failure =
            '"' + std::string(MapFileName) + "\": Not written in the folder of invmap's sample";
        outcome.tablesNeedAFolder = true;
        outcome.inSampleFolder = true;
    } catch (const std::exception& error) {
        outcome.failure = error.what();
    } catch (...) {
        // Some text is needed here, as an empty failure would count as success.
        outcome.failure = "Unknown error";
    }
    return outcome;
}

SavedImageRun runStartUpOnSave(GeneratorState& state, const CreditsPlace& place,
                               const std::filesystem::path& sample) {
    std::optional<Bitmap> saved;
    try {
        // Read before runStartUp(), which clears the state first thing: an unreadable save must
        // not cost the image and tables in hand.
        saved = loadCreditsFile(place.image);
    } catch (const std::exception& error) {
        SavedImageRun run;
        run.outcome.failure = std::string("Saved image not read, nothing changed: ") + error.what();
        return run;
    }
    // The artist's place in the loop stays: the counter, and the frame shown, drawn again.
    const std::int32_t counter = state.frameCounter, shownAt = state.framePictureCounter;
    // Taken out of the state before runStartUp() clears it.
    std::unique_ptr<Frame> shown = std::move(state.framePicture);
    // `changed` is true even where the tables then fail to be written, since the state has been
    // replaced by then.
    SavedImageRun run{true, runStartUp(state, place, sample, std::move(saved))};
    state.frameCounter = counter;
    state.framePictureCounter = shownAt;
    state.framePicture = std::move(shown);
    // Comes last, once the counter and the picture are back in the state it is given.
    redrawFramePicture(state);
    return run;
}

std::filesystem::path newCreditsImageOffer(const CreditsPlace& place) {
    return absoluteFolder(place.image.parent_path()) / CreditsFileName;
}

std::string shownPath(const std::filesystem::path& path) {
    // u8string() yields char8_t, so the bytes are copied unchanged into a plain string.
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

namespace {

// A path on one line: control characters shown as C shows them in a string ("\n", "\x01").
std::string oneLine(const std::string& text) {
    std::string line;
    for (const char c : text) {
        // The unsigned cast below matters where char is signed: UTF-8 bytes from 0x80 up would be
        // negative there, pass for control characters and be escaped.
        if (c == '\n')
            line += "\\n";
        else if (c == '\t')
            line += "\\t";
        else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            static constexpr char Hex[] = "0123456789abcdef";
            // 0x1B splits into 1 and 0xB and is shown as "\x1b".
            line += {'\\', 'x', Hex[(c >> 4) & 0xF], Hex[c & 0xF]};
        } else
            line += c;
    }
    return line;
}

} // namespace

std::string placeText(const CreditsPlace& place) {
    // Built from the absolute folder, so that its parent compares directly with the tables'
    // folder.
    const std::filesystem::path image =
        absoluteFolder(place.image.parent_path()) / place.image.filename();
    const std::filesystem::path folder = absoluteFolder(place.folder);
    std::string text = shownPath(image);
    if (folder != image.parent_path())
        text += ", tables in " + shownPath(folder);
    return oneLine(text);
}

std::string outcomeText(const StartUpOutcome& outcome, const CreditsPlace& place) {
    if (outcome.succeeded())
        return "map, mapodd and tex written";
    // Matched on the raw text, before oneLine() escapes anything. With the image in /art, "X (in
    // /art)" becomes "X"; a failure in another tables folder keeps its folder.
    const std::string folder = " (in " + shownPath(absoluteFolder(place.image.parent_path())) + ")";
    const std::string& failure = outcome.failure;
    return oneLine(failure.ends_with(folder) ? failure.substr(0, failure.size() - folder.size())
                                             : failure);
}

std::string downloadOutcomeText(const StartUpOutcome& outcome, const CreditsPlace& place) {
    return outcome.succeeded() ? "map, mapodd and tex ready to download"
                               : outcomeText(outcome, place);
}

std::optional<ErrorReport> errorReportFor(const StartUpOutcome& outcome, const CreditsPlace& place,
                                          bool sampleInstalled, bool downloads) {
    if (outcome.succeeded())
        return std::nullopt;
    // The full failure text, its folder included, unlike the status bar's.
    ErrorReport report{outcome.failure, {}, {}};
    if (!outcome.imageRead) {
        report.informative = downloads ? "Open\u2026 (Ctrl+O) reads another bitmap or PNG, and so "
                                         "does one dropped here."
                                       : "invmap reads " + shownPath(place.image.filename()) +
                                             " again once it is saved there, as F5 does; "
                                             "Open\u2026 (Ctrl+O) reads another bitmap or PNG.";
        report.ways.push_back({"&Open\u2026", WayOn::Open});
        report.informative += " New credits image\u2026 (Ctrl+N) writes one to draw the texture in";
        report.informative += downloads ? ", to download." : ".";
        report.ways.push_back({"&New credits image\u2026", WayOn::NewImage});
        if (sampleInstalled) {
            report.informative +=
                downloads ? " Start from the sample\u2026 starts on invmap's sample again."
                          : " Start from the sample\u2026 copies invmap's sample into a folder of "
                            "yours.";
            report.ways.push_back({"Start from the &sample\u2026", WayOn::Sample});
        }
    } else if (outcome.tablesNeedAFolder) {
        // The shared end of two sentences: both branches below finish with it.
        const std::string tables = "map, mapodd and tex: invmap goes on reading the credits "
                                   "image from where it is, and F5 writes the tables there.";
        if (outcome.inSampleFolder && sampleInstalled) {
            report.informative = "Start from the sample\u2026 copies invmap's sample into a folder "
                                 "of yours and works there; or choose a folder for " +
                                 tables;
            report.ways.push_back({"Start from the &sample\u2026", WayOn::Sample});
        } else {
            report.informative = "Choose a folder for " + tables;
        }
        report.ways.push_back({"&Choose a folder for the tables\u2026", WayOn::TablesFolder});
    }
    // A failure after reading that no folder mends arrives here with no advice and no buttons.
    return report;
}
