#pragma once
// What the window's actions (window_actions.h) ask of a window and show in it: each front-end
// answers with its toolkit's dialogs and controls, and tests with a fake. Texts are UTF-8.

#include "background_work.h"
#include "compare.h"
#include "compare_request.h"
#include "export_request.h"
#include "frame.h"
#include "menu_table.h"
#include "preview_writer.h"
#include "startup_run.h"
#include "texture.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// One kind of file a file dialog offers: "Bitmaps" with its patterns, "*.bmp".
struct FileFilter {
    std::string name;
    std::vector<std::string> patterns;
};

// What a file dialog asks: its title, the kinds it offers, where it starts (a folder, or a file
// whose name is offered), and whether it saves (asking before a file of the name is replaced)
// or opens one that is there.
struct FileQuestion {
    std::string title;
    std::vector<FileFilter> filters;
    std::filesystem::path start;
    bool save = false;
};
struct FileAnswer {
    std::filesystem::path file;
    int filter = 1; // which of the kinds was chosen, from 1
};

// The status bar's three parts.
enum class StatusPart { Place, Outcome, TextureCheck };

class WindowView {
public:
    virtual ~WindowView() = default;

    // None where cancelled.
    virtual std::optional<FileAnswer> askForFile(const FileQuestion& question) = 0;
    // A folder, the picker opened in `start`; none where cancelled.
    virtual std::optional<std::filesystem::path>
    askForFolder(const std::string& title, const std::filesystem::path& start) = 0;
    // The user's own folder, and the documents folder where the system names one (Windows'
    // Documents; empty elsewhere).
    struct UserFolders {
        std::filesystem::path home, documents;
    };
    virtual UserFolders userFolders() const = 0;
    // Yes or No, No the default.
    virtual bool askYesNo(const std::string& title, const std::string& question) = 0;
    // An error report in a box, with its ways on beside the close button: the way chosen, or
    // WayOn::None.
    virtual WayOn report(const ErrorReport& report) = 0;
    // The export's options, from `offered`, the file's size told as they change; none where
    // cancelled.
    virtual std::optional<ExportChoice> askExportOptions(const TableState& tables,
                                                         const ExportChoice& offered) = 0;
    // Long work of `steps` steps, told as `text`, its progress shown and a Cancel that makes
    // the progress throw ExportCancelled; what the work returns.
    using Work = std::function<std::string(const FrameProgress& progress)>;
    virtual std::string withProgress(const std::string& text, int steps, const Work& work) = 0;
    // The comparison's options, from `offered`: every counter or a range; none where cancelled.
    virtual std::optional<CompareChoice> askCompareOptions(const CompareChoice& offered) = 0;
    // Waits for `work`, running on a thread of its own, while the window answers: its progress
    // shown, and a Cancel that cancels it. Returns once the work has ended.
    virtual void awaitWork(BackgroundWork& work) = 0;

    // A status part, and its text in full where the part cannot show it all (its tip).
    virtual void showStatus(StatusPart part, const std::string& text, const std::string& full) = 0;
    virtual void showCredits(const Bitmap* credits) = 0;  // Image2; null: none
    virtual void showFrame(const Frame* frame) = 0;       // Image3; null: cleared
    virtual void appendLine(const std::string& line) = 0; // Memo1, no edit of the user's

    // The player's state while it is shown on the screen (open, not minimized); null otherwise.
    virtual const PlayerState* shownPlayer() const = 0;
    // Opens the player, or plays it again, from `first`, in front.
    virtual void openPlayer(std::int32_t first) = 0;
    // Where the player is open: it reads the clock and the tables again.
    virtual void refreshPlayer() = 0;
    // In the open player: paused at the counter found, the differing pixels marked, `told`.
    virtual void showComparison(const FrameMatch& match, const std::string& told) = 0;
    // Opens the texture view, in front.
    virtual void openTextureView() = 0;
    // Where the texture view is open: the texture read (`read` false: none) and the notes.
    virtual void showTextureSamples(const TextureSamples& samples, bool read,
                                    const std::vector<std::string>& notes) = 0;

    // Help > Keyboard shortcuts and Help > About invmap, in a box each.
    virtual void showKeys(const std::vector<KeyRow>& rows) = 0;
    virtual void showAbout(const std::vector<std::string>& paragraphs) = 0;
    // File > Quit: the window closes, and the program ends.
    virtual void quit() = 0;

    // Reload on save turned on or off, its item checked or not.
    virtual void setReloadOnSave(bool on) = 0;
    // Reload on save: watches `image` from now on, its present file taken as read.
    virtual void watch(const std::filesystem::path& image) = 0;
    // Whether the system can watch no more files, so that the poll alone sees saves.
    virtual bool pollsAlone() const = 0;
    // The sample installed with invmap; empty where there is none.
    virtual std::filesystem::path installedSample() const = 0;
    // The folder the program lies in, where a sample may lie beside it (a zip unpacked); empty
    // where the front-end installs its sample apart from the program.
    virtual std::filesystem::path programFolder() const { return {}; }

    // Whether the files written for the user are offered to download (a page, whose files never
    // reach the user's disk by themselves) rather than left where they were written.
    virtual bool offersDownloads() const { return false; }
    // A file written for the user (the tables, a palette, a new credits image), where the
    // front-end offers it to download.
    virtual void offer(const std::filesystem::path& /*file*/) {}
    // What the place in the status bar adds about reload on save besides the poll's note (a page
    // that cannot keep the image open); empty: nothing.
    virtual std::string placeNote() const { return {}; }
};
