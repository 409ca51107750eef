// The page's view of the windows' actions: file dialogs answered by the browser (a name asked
// for a file to download, the browser's file chooser for one to open), the error report as a
// dialog whose ways on come back later, and reload on save on the file the browser keeps open.

#include "page_view.h"

#include "file_error.h"
#include "page_compare.h"
#include "page_files.h"
#include "page_state.h"
#include "platform.h"
#include "player.h"
#include "reload_rule.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <emscripten/emscripten.h>
#include <memory>
#include <optional>

// What the page's script answers and shows (files.js's part of invmapView).
EM_JS(void, jsAskToOpen, (const char* filters), { invmapView.askToOpen(UTF8ToString(filters)); });
EM_JS(char*, jsAskName, (const char* title, const char* offered),
      { return invmapView.askName(UTF8ToString(title), UTF8ToString(offered)); });
EM_JS(int, jsAskYesNo, (const char* title, const char* question),
      { return confirm(UTF8ToString(title) + '\n\n' + UTF8ToString(question)) ? 1 : 0; });
EM_JS(void, jsShowReport, (const char* text, const char* informative, const char* ways), {
    invmapView.showReport(UTF8ToString(text), UTF8ToString(informative), UTF8ToString(ways));
});
EM_JS(void, jsSetReloadOnSave, (int on), { invmapView.setReloadOnSave(on > 0); });
EM_JS(void, jsKeepOpened, (int kept), { invmapView.keepOpened(kept > 0); });

namespace {

// The bundled sample, in the page's own file system. The page's memory holds no folder of the
// user's: every folder asked for is the sample's, where the page starts, and a saved file lies
// in a folder of its own, never over another.
constexpr const char* BundledSample = "/sample/credits3.bmp";
constexpr const char* SavedFolder = "/saved";

ReloadRule::Time now() {
    return std::chrono::steady_clock::now().time_since_epoch();
}

// Which of `filters` (from 1) names `file`'s ending, in any case; 1 where none does.
int filterOf(const std::filesystem::path& file, const std::vector<FileFilter>& filters) {
    std::string ending = file.extension().string();
    std::transform(ending.begin(), ending.end(), ending.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (std::size_t i = 0; i < filters.size(); ++i)
        for (const std::string& pattern : filters[i].patterns)
            if (pattern == "*" + ending)
                return static_cast<int>(i) + 1;
    return 1;
}

class PageView final : public WindowView {
public:
    std::optional<FileAnswer> askForFile(const FileQuestion& question) override {
        if (!question.save) {
            // The browser's chooser answers later, through the page's script: nothing now.
            std::string filters;
            for (const FileFilter& filter : question.filters) {
                filters += filter.name;
                for (const std::string& pattern : filter.patterns)
                    filters += "\t" + pattern;
                filters += "\n";
            }
            jsAskToOpen(filters.c_str());
            return std::nullopt;
        }
        const std::unique_ptr<char, decltype(&std::free)> answer(
            jsAskName(question.title.c_str(), shownPath(question.start.filename()).c_str()),
            &std::free);
        if (!answer)
            return std::nullopt;
        const std::filesystem::path name = platform::pathFromUtf8(answer.get()).filename();
        if (name.empty())
            return std::nullopt;
        const std::filesystem::path folder =
            std::filesystem::path(SavedFolder) / std::to_string(++saved_);
        std::filesystem::create_directories(folder);
        return FileAnswer{folder / name, filterOf(name, question.filters)};
    }
    std::optional<std::filesystem::path> askForFolder(const std::string&,
                                                      const std::filesystem::path&) override {
        return std::filesystem::path(BundledSample).parent_path();
    }
    UserFolders userFolders() const override { return {"/", {}}; }
    bool askYesNo(const std::string& title, const std::string& question) override {
        return jsAskYesNo(title.c_str(), question.c_str()) != 0;
    }
    // The dialog's way on comes back through invmapWayOn, once the user chooses it.
    WayOn report(const ErrorReport& report) override {
        std::string ways;
        for (const WayOnButton& button : report.ways)
            ways += button.label + "\t" + std::to_string(static_cast<int>(button.way)) + "\n";
        jsShowReport(report.text.c_str(), report.informative.c_str(), ways.c_str());
        return WayOn::None;
    }
    std::optional<ExportChoice> askExportOptions(const TableState&,
                                                 const ExportChoice& offered) override {
        return offered;
    }
    std::string withProgress(const std::string&, int, const Work& work) override {
        return work({});
    }
    std::optional<CompareChoice> askCompareOptions(const CompareChoice&) override {
        return std::nullopt;
    }
    void awaitWork(BackgroundWork&) override {}

    void showStatus(StatusPart part, const std::string& text, const std::string& full) override {
        page::setStatusPart(part, text, full);
    }
    void showCredits(const Bitmap* credits) override { page::showCreditsImage(credits); }
    void showFrame(const Frame* frame) override { page::showFrame(frame); }
    void appendLine(const std::string& line) override { page::appendLine(line); }

    const PlayerState* shownPlayer() const override { return shownPagePlayer(); }
    void openPlayer(std::int32_t first) override { openPagePlayer(first); }
    void refreshPlayer() override { refreshPagePlayer(); }
    void showComparison(const FrameMatch& match, const std::string& told) override {
        showPagePlayerComparison(match, told);
    }
    void openTextureView() override {}
    void showTextureSamples(const TextureSamples&, bool, const std::vector<std::string>&) override {
        page::textureChanged();
    }
    void showKeys(const std::vector<KeyRow>&) override {}
    void showAbout(const std::vector<std::string>&) override {}
    void quit() override {}

    void setReloadOnSave(bool on) override;
    // A start-up begins: what was offered was the earlier image's, and the file the browser
    // keeps open, if any, is the one now read.
    void watch(const std::filesystem::path& image) override {
        page::withdrawDownloads();
        forgetComparison(); // its match is of the tables read before
        kept_ = keepNext_;
        keepNext_ = false;
        jsKeepOpened(kept_ ? 1 : 0);
        rule_.watch(image);
    }
    bool pollsAlone() const override { return false; }
    std::filesystem::path installedSample() const override { return BundledSample; }
    std::filesystem::path programFolder() const override {
        return std::filesystem::path(BundledSample).parent_path();
    }
    bool offersDownloads() const override { return true; }
    void offer(const std::filesystem::path& file) override { page::offerDownload(file); }
    std::string placeNote() const override {
        const std::filesystem::path& image = rule_.image();
        return rule_.isEnabled() && !kept_ && !image.empty() && image != BundledSample ? UnkeptNote
                                                                                       : "";
    }

    void keepNext(bool kept) { keepNext_ = kept; }
    ReloadRule& rule() { return rule_; }

private:
    ReloadRule rule_;
    bool kept_ = false;     // the browser keeps the image worked on open
    bool keepNext_ = false; // and will keep the one the next start-up reads
    unsigned saved_ = 0;    // the folders of saved files so far
};

PageView view;
WindowActions actions(pageState(), {}, view);

// The saved image read again, as the windows do once a save has settled.
void reloadSavedImage() {
    view.rule().takeAsRead();
    forgetComparison(); // its match may be of the tables read before
    actions.guarded([] { actions.reloadSavedImage(); });
}

void PageView::setReloadOnSave(bool on) {
    jsSetReloadOnSave(on ? 1 : 0);
    const bool due = rule_.setEnabled(on);
    actions.showPlace();
    if (due)
        reloadSavedImage(); // a save made while it was off
}

int waitOf(const std::optional<std::chrono::milliseconds>& wait) {
    return wait ? static_cast<int>(wait->count()) : -1;
}

// A save's bytes laid over the image, as an editor renames its new file over the old one.
void laySave(const std::filesystem::path& image, const std::uint8_t* bytes, std::size_t size) {
    std::filesystem::path saving = image;
    saving += ".saving";
    layBytes(saving, bytes, size, image.filename());
    std::filesystem::rename(saving, image);
}

} // namespace

WindowActions& pageActions() {
    return actions;
}

void openLaid(const std::filesystem::path& image, bool kept) {
    view.keepNext(kept);
    actions.open(image);
    view.keepNext(false); // a place that did not settle started nothing that keeps the file
}

extern "C" {

// How often the page's script looks at the file the browser keeps open, in milliseconds: well
// within the quiet time, so that a save still being written delays its reading.
EMSCRIPTEN_KEEPALIVE int invmapLookTime() {
    return static_cast<int>(ReloadRule::QuietTime.count() / 3);
}

// Whether reload on save is on.
EMSCRIPTEN_KEEPALIVE int invmapReloadOnSave() {
    return view.rule().isEnabled() ? 1 : 0;
}

// The kept file changed: its `size` bytes at `bytes` (null: no memory for them) as it is now.
// How many milliseconds until invmapSettle is worth calling; -1: no quiet time runs.
EMSCRIPTEN_KEEPALIVE int invmapSaveSeen(const std::uint8_t* bytes, std::size_t size) {
    const bool laid = guardedStep(
        [bytes, size] {
            laySave(view.rule().image(), bytes, size);
            return true;
        },
        [](const std::exception& error) {
            page::setStatusPart(StatusPart::Outcome, failureText(error));
        });
    if (!laid)
        return -1;
    const ReloadRule::Time at = now();
    return view.rule().changed(at) ? waitOf(view.rule().quietWait(at)) : -1;
}

// The quiet time's end: the save read once it has settled, or what it waits for told. As
// invmapSaveSeen, when to call again.
EMSCRIPTEN_KEEPALIVE int invmapSettle() {
    ReloadRule& rule = view.rule();
    const ReloadRule::Time at = now();
    if (rule.settled(at)) {
        reloadSavedImage();
        return -1;
    }
    if (!rule.waitNote().empty())
        page::setStatusPart(StatusPart::Outcome, rule.waitNote(), rule.waitNote());
    return waitOf(rule.quietWait(at));
}

// The way on the user chose in the error report (a WayOn's number).
EMSCRIPTEN_KEEPALIVE void invmapWayOn(int way) {
    actions.guarded([way] { actions.takeWayOn(static_cast<WayOn>(way)); });
}

} // extern "C"
