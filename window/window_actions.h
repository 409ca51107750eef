#pragma once
// What each of the window's buttons and menu items does, for every front-end: the flow of each
// action and the words it tells, written once. A front-end runs them from its controls and
// menu and shows what they ask through its WindowView.

#include "command_line.h"
#include "generator.h"
#include "menu_table.h"
#include "startup_run.h"
#include "window_view.h"

#include <filesystem>

// The file kinds of the window's file dialogs.
extern const std::vector<FileFilter> CreditsImageFilters; // to open: both kinds, then each
extern const std::vector<FileFilter> NewImageFilters;     // Bitmaps, PNG images
extern const std::vector<FileFilter> ScreenshotFilters;
extern const std::vector<FileFilter> PaletteFilters;
extern const std::vector<FileFilter> PreviewFilters; // GIF animations, PNG images

// A new credits image's name: one without an ending gets that of the kind chosen in the dialog
// (`filter`, from 1, of NewImageFilters).
std::filesystem::path withTemplateEnding(std::filesystem::path name, int filter);

class WindowActions {
public:
    // Runs nothing yet: startUp() is the program's start.
    WindowActions(GeneratorState& state, StartFolder start, WindowView& view);

    void startUp();          // the start-up in the folder the command line gave
    void generate();         // "Generate": the offsets line appended and the frame shown
    void test();             // "Test": the counter advanced alone
    void newCreditsImage();  // a credits image to draw in, then the start-up on it
    void openCreditsImage(); // a credits image asked for, then the start-up on it
    void open(const std::filesystem::path& image); // one given (dropped on the window)
    // One the front-end could not hand over (a page whose browser could not read the file):
    // reported as a start-up whose place did not settle.
    void openFailed(const std::exception& error);
    void reload();                // F5: the start-up again, on the same place
    void startFromSample();       // the sample copied into a folder the user chooses, started there
    void chooseTablesFolder();    // the tables written elsewhere, the image read where it is
    void reloadSavedImage();      // the image saved again: F5, but only once the new file reads
    void play();                  // the player from the window's counter
    void showTexture();           // the texture view, with the last start-up's texture
    void exportPreview();         // the preview file asked for, shaped and written
    void compareWithScreenshot(); // the screenshot's frame found off the window's thread, shown
                                  // in the player
    void saveTargetPalette();     // the five target colours as a paint program's palette
    void showPlace();             // the place part again: the poll alone sees saves, or not

    // The menu item of `command` chosen; `on`: whether an item that is on or off now is.
    void run(MenuCommand command, bool on = false);

    // The way on chosen in an error report.
    void takeWayOn(WayOn way);
    // Runs `action`; whatever it throws is reported, so that nothing crosses an event loop.
    template <typename Action> void guarded(Action action) noexcept;

    const CreditsPlace& place() const { return place_; }
    const StartUpOutcome& lastStartUp() const { return lastStartUp_; }

private:
    template <typename Settle> void startUpAfter(Settle settle);
    void showStartUp(const StartUpOutcome& outcome);
    std::filesystem::path sampleKept() const;
    void reportFailure(const StartUpOutcome& outcome);
    void reportError(const std::string& text);
    void showOutcome(const std::string& text);
    std::string told(const StartUpOutcome& outcome) const;
    void showTextureSamples();

    GeneratorState& state_;
    const StartFolder start_;
    WindowView& view_;
    CreditsPlace place_;
    StartUpOutcome lastStartUp_; // what the texture view shows
    bool comparing_ = false;     // a comparison's search runs while the window answers
};

template <typename Action> void WindowActions::guarded(Action action) noexcept {
    try {
        try {
            action();
        } catch (const std::exception& error) {
            reportError(error.what());
        } catch (...) {
            reportError("Unknown error");
        }
    } catch (...) {
        // The report itself failed (no memory for its box): nothing more can be told.
    }
}
