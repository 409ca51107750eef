#include "window_actions.h"

#include "credits_template.h"
#include "file_error.h"
#include "loop.h"
#include "mapfiles.h"
#include "platform.h"
#include "reload_rule.h"
#include "sample_copy.h"
#include "target_palette.h"

#include <utility>

const std::vector<FileFilter> CreditsImageFilters = {
    {"Credits images", {"*.bmp", "*.png"}}, {"Bitmaps", {"*.bmp"}}, {"PNG images", {"*.png"}}};
const std::vector<FileFilter> NewImageFilters = {{"Bitmaps", {"*.bmp"}}, {"PNG images", {"*.png"}}};
const std::vector<FileFilter> ScreenshotFilters = {
    {"Screenshots", {"*.bmp", "*.png"}}, {"Bitmaps", {"*.bmp"}}, {"PNG images", {"*.png"}}};
const std::vector<FileFilter> PaletteFilters = {
    {"GIMP, Krita, Inkscape and Aseprite palettes", {"*.gpl"}},
    {"JASC palettes", {"*.pal"}},
    {"Photoshop colour tables", {"*.act"}}};
const std::vector<FileFilter> PreviewFilters = {{"GIF animations", {"*.gif"}},
                                                {"PNG images", {"*.png"}}};

std::filesystem::path withTemplateEnding(std::filesystem::path name, int filter) {
    if (templateFormatOf(name) == TemplateFormat::None)
        name += filter == 2 ? ".png" : ".bmp";
    return name;
}

namespace {

bool somethingAt(const std::filesystem::path& file) {
    int error = 0;
    return platform::kindOf(file, error) != platform::FileKind::None;
}

} // namespace

WindowActions::WindowActions(GeneratorState& state, StartFolder start, WindowView& view)
    : state_(state), start_(std::move(start)), view_(view) {}

// The sample whose folder takes no tables: none where it lies in a zip the user unpacked.
std::filesystem::path WindowActions::sampleKept() const {
    return sampleKeptFromTables(view_.installedSample(), view_.programFolder(),
                                view_.userFolders().home);
}

// The start-up sequence after `settle`, which settles where it reads and writes. Its failure is
// shown in the status bar and reported in a box with the ways on.
template <typename Settle> void WindowActions::startUpAfter(Settle settle) {
    try {
        settle();
    } catch (const std::exception& error) {
        reportFailure(placeNotSettled(state_, error));
        return;
    }
    view_.watch(place_.image); // before reading: a save from now on is seen
    const StartUpOutcome outcome = runStartUp(state_, place_, sampleKept());
    showStartUp(outcome);
    if (!outcome.succeeded())
        reportFailure(outcome);
}

// What a start-up run came to: the pictures, the status bar, the texture view, and the player,
// which goes on at its counter with the texture and tables just read.
void WindowActions::showStartUp(const StartUpOutcome& outcome) {
    view_.showCredits(outcome.imageRead ? &state_.tables.credits : nullptr);
    view_.showFrame(state_.framePicture.get());
    showPlace();
    showOutcome(told(outcome));
    if (outcome.succeeded())
        for (const char* name : {MapFileName, OddMapFileName, PixelPairFileName})
            view_.offer(place_.folder / name);
    std::string notes;
    for (const std::string& note : outcome.textureNotes)
        notes += (notes.empty() ? "" : "\n") + note;
    view_.showStatus(StatusPart::TextureCheck, outcome.textureCheck,
                     notes.empty() ? outcome.textureCheck : notes);
    lastStartUp_ = outcome;
    showTextureSamples();
    view_.refreshPlayer();
}

void WindowActions::reportFailure(const StartUpOutcome& outcome) {
    showOutcome(told(outcome));
    if (const std::optional<ErrorReport> report = errorReportFor(
            outcome, place_, !view_.installedSample().empty(), view_.offersDownloads()))
        takeWayOn(view_.report(*report));
}

void WindowActions::reportError(const std::string& text) {
    view_.report({text, {}, {}});
}

// The outcome part is read in full: its tip holds what the part may cut.
void WindowActions::showOutcome(const std::string& text) {
    view_.showStatus(StatusPart::Outcome, text, text);
}

// What a start-up came to, as the status bar tells it: the tables written, or offered to download.
std::string WindowActions::told(const StartUpOutcome& outcome) const {
    return view_.offersDownloads() ? downloadOutcomeText(outcome, place_)
                                   : outcomeText(outcome, place_);
}

void WindowActions::showPlace() {
    const std::string text =
        placeText(place_) + (view_.pollsAlone() ? PollingNote : "") + view_.placeNote();
    view_.showStatus(StatusPart::Place, text, text);
}

void WindowActions::showTextureSamples() {
    const bool read = lastStartUp_.imageRead;
    view_.showTextureSamples(read ? textureSamples(state_.tables.credits) : TextureSamples{}, read,
                             lastStartUp_.textureNotes);
}

void WindowActions::takeWayOn(WayOn way) {
    switch (way) {
    case WayOn::Open:
        openCreditsImage();
        break;
    case WayOn::NewImage:
        newCreditsImage();
        break;
    case WayOn::Sample:
        startFromSample();
        break;
    case WayOn::TablesFolder:
        chooseTablesFolder();
        break;
    case WayOn::None:
        break;
    }
}

void WindowActions::run(MenuCommand command, bool on) {
    switch (command) {
    case MenuCommand::NewImage:
        return newCreditsImage();
    case MenuCommand::Open:
        return openCreditsImage();
    case MenuCommand::StartSample:
        return startFromSample();
    case MenuCommand::Reload:
        return reload();
    case MenuCommand::ExportPreview:
        return exportPreview();
    case MenuCommand::Compare:
        return compareWithScreenshot();
    case MenuCommand::SavePalette:
        return saveTargetPalette();
    case MenuCommand::Quit:
        return view_.quit();
    case MenuCommand::ReloadOnSave:
        return view_.setReloadOnSave(on);
    case MenuCommand::Play:
        return play();
    case MenuCommand::Texture:
        return showTexture();
    case MenuCommand::Shortcuts:
        return view_.showKeys(keyboardShortcuts());
    case MenuCommand::About:
        return view_.showAbout(aboutParagraphs());
    }
}

void WindowActions::startUp() {
    startUpAfter([this] { place_ = placeToWorkIn(start_); });
}

void WindowActions::generate() {
    view_.appendLine(generateFrame(state_));
    view_.showFrame(state_.framePicture.get());
}

void WindowActions::test() {
    advanceFrameCounter(state_);
}

// A credits image to draw in, beside the one worked on by default; invmap then works on it. The
// dialog asks before a file of the name is replaced; a name without an ending gets the chosen
// kind's, and replaces nothing.
void WindowActions::newCreditsImage() {
    const std::optional<FileAnswer> chosen = view_.askForFile(
        {"New credits image", NewImageFilters, newCreditsImageOffer(place_), true});
    if (!chosen)
        return;
    const bool asked = templateFormatOf(chosen->file) != TemplateFormat::None;
    const std::filesystem::path file = withTemplateEnding(chosen->file, chosen->filter);
    try {
        writeCreditsTemplate(file, asked);
    } catch (const std::exception& error) {
        reportError(error.what());
        return;
    }
    startUpAfter([this, &file] { place_ = creditsPlace(file); });
    view_.offer(file); // after the start-up, which offers the tables of the image it reads
}

void WindowActions::openCreditsImage() {
    const std::optional<FileAnswer> chosen = view_.askForFile(
        {"Open credits image", CreditsImageFilters, absoluteFolder(place_.folder)});
    if (chosen) // cancelled: nothing changes
        open(chosen->file);
}

void WindowActions::open(const std::filesystem::path& image) {
    startUpAfter([this, &image] { place_ = creditsPlace(image); });
}

void WindowActions::openFailed(const std::exception& error) {
    reportFailure(placeNotSettled(state_, error));
}

void WindowActions::reload() {
    startUpAfter([] {});
}

// invmap writes into no folder the user did not choose: the sample is copied into one, asking
// before replacing a credits3.bmp there; the sample's own folder holds the sample itself, and
// nothing is copied.
void WindowActions::startFromSample() {
    const std::filesystem::path sample = view_.installedSample();
    if (sample.empty()) {
        reportError(FileError(CreditsFileName, "No sample is installed with invmap").what());
        return;
    }
    // First offered: the folder worked in, where it is the user's; else the user's documents.
    const WindowView::UserFolders users = view_.userFolders();
    const std::optional<std::filesystem::path> folder = view_.askForFolder(
        "Choose a folder for the sample",
        sampleFolderOffered(absoluteFolder(place_.folder), users.home, users.documents, sample));
    if (!folder)
        return;
    const std::filesystem::path copy = sampleCopyIn(*folder);
    const bool itself = platform::leadsTo(copy, platform::identityOf(sample));
    if (!itself && somethingAt(copy) &&
        !view_.askYesNo("Replace credits3.bmp?",
                        shownPath(*folder) +
                            " already holds a credits3.bmp. Replace it with the sample?"))
        return;
    try {
        copySample(sample, copy);
    } catch (const std::exception& error) {
        reportError(error.what());
        return;
    }
    startUpAfter([this, &copy] { place_ = creditsPlace(copy); });
}

void WindowActions::chooseTablesFolder() {
    const WindowView::UserFolders users = view_.userFolders();
    if (const std::optional<std::filesystem::path> folder =
            view_.askForFolder("Choose a folder for map, mapodd and tex",
                               users.documents.empty() ? users.home : users.documents))
        startUpAfter([this, &folder] { place_.folder = *folder; });
}

// Never a box: the save may be half done, and the next one is picked up by itself. A file that
// does not read changes nothing.
void WindowActions::reloadSavedImage() {
    const SavedImageRun run = runStartUpOnSave(state_, place_, sampleKept());
    if (run.changed)
        showStartUp(run.outcome);
    else
        showOutcome(told(run.outcome));
}

void WindowActions::play() {
    view_.openPlayer(state_.frameCounter);
}

void WindowActions::showTexture() {
    view_.openTextureView();
    showTextureSamples();
}

// From the frame the player shows, at its zoom and in its colours, or from the counter at 1:1;
// the options dialog lets them be changed. A long GIF shows its progress, and Cancel leaves no
// file.
void WindowActions::exportPreview() {
    ExportChoice choice =
        exportChoice(suggestedExportName(place_), view_.shownPlayer(), state_.frameCounter, place_);
    const std::optional<FileAnswer> chosen =
        view_.askForFile({"Export preview", PreviewFilters, choice.request.file, true});
    if (!chosen || chosen->file.empty())
        return;
    choice.request.file = withPreviewEnding(chosen->file, chosen->filter == 2);
    const std::optional<ExportChoice> shaped = view_.askExportOptions(state_.tables, choice);
    if (!shaped)
        return;
    const TableState& tables = state_.tables;
    const std::string told =
        previewKindOf(shaped->request.file) != PreviewKind::Gif
            ? writeExport(tables, *shaped)
            : view_.withProgress("Writing " + shownPath(shaped->request.file.filename()) + "\u2026",
                                 previewFramesOf(shaped->request).count,
                                 [&tables, &shaped](const FrameProgress& progress) {
                                     return writeExport(tables, *shaped, progress);
                                 });
    showOutcome(told);
}

// The screenshot's frame among every counter, nearest the counter the player shows (or the
// window's), or among the range the user gives, searched off the window's thread: told in the
// status bar, and shown in the player at the counter found, its differing pixels marked.
// Cancel leaves everything as it was.
void WindowActions::compareWithScreenshot() {
    if (comparing_)
        return; // one search at a time: the window answers while it runs
    const std::optional<FileAnswer> chosen =
        view_.askForFile({CompareTitle, ScreenshotFilters, absoluteFolder(place_.folder)});
    if (!chosen)
        return;
    const std::optional<CompareChoice> choice = view_.askCompareOptions(
        {chosen->file, defaultCompareRange(view_.shownPlayer(), state_.frameCounter)});
    if (!choice)
        return;
    comparing_ = true;
    struct Done {
        bool& comparing;
        ~Done() { comparing = false; }
    } done{comparing_};
    CompareRun run(CompareTask(state_, *choice));
    view_.awaitWork(run);
    CompareOutcome outcome;
    try {
        outcome = run.outcome();
    } catch (const CompareCancelled&) {
        showOutcome(CompareCancelledText);
        return;
    }
    showOutcome(outcome.told);
    if (!outcome.comparison.found())
        return;
    play();
    view_.showComparison(*outcome.comparison.best, outcome.told);
}

// The five target colours for the artist's paint program, beside the credits image by default.
void WindowActions::saveTargetPalette() {
    const std::optional<FileAnswer> chosen =
        view_.askForFile({"Save the target palette", PaletteFilters,
                          absoluteFolder(place_.folder) / "invmap-target.gpl", true});
    if (!chosen)
        return;
    refuseCreditsImage(chosen->file, place_.image);
    writeTargetPalette(chosen->file);
    view_.offer(chosen->file);
    const bool offered = view_.offersDownloads(); // its name alone: no folder the user sees
    showOutcome(std::string("The five target colours ") +
                (offered ? "ready to download as" : "written to") + " \"" +
                displayName(offered ? chosen->file.filename() : chosen->file) + "\"");
}
