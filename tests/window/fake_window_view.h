/*
 * Lets window actions run in a test without a screen: the test fills in the answers, calls an
 * action, then reads back what the action asked and showed. Questions about files, folders, yes or
 * no and reports draw on queues, while the two options dialogs give the same set answer however
 * often they are asked. Questions are recorded before their answers are taken, so a cancelled one
 * still leaves its trace. Work is run or waited for inside the call itself, so its results are
 * there when the action returns.
 */
#pragma once
// A window without a toolkit for the window's actions: it answers each question as the test
// says, and keeps every question, report and part it was shown, in order.

#include "window_view.h"

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

struct FakeWindowView : WindowView {
    // Answers, taken in order; none left: cancelled, No, WayOn::None.
    std::deque<std::optional<FileAnswer>> files;
    std::deque<std::optional<std::filesystem::path>> folders;
    std::deque<bool> yesNo;
    std::deque<WayOn> ways;
    std::optional<ExportChoice> shaped; // the options dialog's answer; none: as offered
    bool cancelOptions = false;
    // Compared for equality with the count the work reports, so a count the work skips cancels
    // nothing.
    int cancelAtStep = -1; // the progress's Cancel pressed once this many steps are done
    // The comparison dialog's answer: none: as offered; and whether it is cancelled.
    std::optional<CompareRange> compareRange;
    bool cancelCompareOptions = false;
    bool cancelWork = false;            // the background work's Cancel pressed as soon as it shows
    std::function<void()> whileWaiting; // what the user does while the work runs
    std::filesystem::path sample;
    std::filesystem::path program; // the program's folder
    bool polling = false;
    std::optional<PlayerState> player; // shown on the screen

    // What the window was asked and shown, in order: "file: TITLE", "report: TEXT", ...
    std::vector<std::string> events;
    std::vector<FileQuestion> fileQuestions;
    std::vector<std::filesystem::path> folderStarts;
    UserFolders users;
    std::vector<ErrorReport> reports;
    // Holds the latest short and full text of a part; an earlier text is overwritten and leaves no
    // entry in events.
    std::map<StatusPart, std::pair<std::string, std::string>> status;
    std::vector<std::string> lines;
    std::string progressText;
    int progressSteps = 0;
    std::optional<CompareChoice> compareOffered;
    std::string workText; // the background work's progress text, as it first showed
    // This and frame are borrowed addresses: what they point at belongs to the caller and must
    // still be alive when a test reads it.
    const Bitmap* credits = nullptr;
    const Frame* frame = nullptr;
    // Empty until the player is opened, which tells "never opened" from "opened at 0".
    std::optional<std::int32_t> playerOpenedAt;
    std::optional<FrameMatch> comparison;
    bool textureOpen = false;
    std::optional<TextureSamples> textureShown;

    std::optional<FileAnswer> askForFile(const FileQuestion& question) override {
        fileQuestions.push_back(question);
        events.push_back("file: " + question.title);
        return take(files, std::optional<FileAnswer>());
    }
    std::optional<std::filesystem::path> askForFolder(const std::string& title,
                                                      const std::filesystem::path& start) override {
        events.push_back("folder: " + title);
        folderStarts.push_back(start);
        return take(folders, std::optional<std::filesystem::path>());
    }
    bool askYesNo(const std::string& title, const std::string& question) override {
        events.push_back("yes or no: " + title + " " + question);
        return take(yesNo, false);
    }
    WayOn report(const ErrorReport& report) override {
        reports.push_back(report);
        events.push_back("report: " + report.text);
        return take(ways, WayOn::None);
    }
    std::optional<ExportChoice> askExportOptions(const TableState&,
                                                 const ExportChoice& offered) override {
        // The file name alone is logged, so expected events don't depend on the test's scratch
        // folder.
        events.push_back("export options: " + offered.request.file.filename().string());
        if (cancelOptions)
            return std::nullopt;
        return shaped ? shaped : offered;
    }
    // Runs the work on the calling thread and returns its text. With cancelAtStep at 3, reports of
    // 1 and 2 return normally and 3 throws ExportCancelled through the work; it is not caught
    // here, so the work or the caller must handle it.
    std::string withProgress(const std::string& text, int steps, const Work& work) override {
        progressText = text;
        progressSteps = steps;
        return work([this](int done) {
            if (done == cancelAtStep)
                throw ExportCancelled{};
        });
    }
    std::optional<CompareChoice> askCompareOptions(const CompareChoice& offered) override {
        events.push_back("compare options: " + offered.screenshot.filename().string());
        compareOffered = offered;
        if (cancelCompareOptions)
            return std::nullopt;
        // Only the range can differ from the offer; the rest of the choice goes back as it came.
        CompareChoice chosen = offered;
        if (compareRange)
            chosen.range = *compareRange;
        return chosen;
    }
    // The text is read before whileWaiting runs, so changes made there can't alter it.
    // whileWaiting finishes before any cancel, and even cancelled work is waited for until ended()
    // is true; there is no time limit, so the work has to end by itself or on cancel.
    void awaitWork(BackgroundWork& work) override {
        events.emplace_back("work awaited");
        workText = work.progressText();
        if (whileWaiting)
            whileWaiting();
        if (cancelWork)
            work.cancel();
        while (!work.ended())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void showStatus(StatusPart part, const std::string& text, const std::string& full) override {
        status[part] = {text, full};
    }
    void showCredits(const Bitmap* shown) override {
        events.emplace_back(shown ? "credits shown" : "credits cleared");
        credits = shown;
    }
    void showFrame(const Frame* shown) override { frame = shown; }
    void appendLine(const std::string& line) override { lines.push_back(line); }
    // Points into the player member, so it holds only while that member keeps a value. openPlayer
    // leaves player alone: a test that wants a shown player sets it itself.
    const PlayerState* shownPlayer() const override { return player ? &*player : nullptr; }
    void openPlayer(std::int32_t first) override {
        events.emplace_back("player opened");
        playerOpenedAt = first;
    }
    void refreshPlayer() override {}
    void showComparison(const FrameMatch& match, const std::string&) override {
        comparison = match;
    }
    void openTextureView() override { textureOpen = true; }
    // Samples sent before openTextureView are dropped. Once open, a call with read false empties
    // textureShown, so an old reading doesn't linger.
    void showTextureSamples(const TextureSamples& samples, bool read,
                            const std::vector<std::string>&) override {
        if (textureOpen)
            textureShown = read ? std::optional(samples) : std::nullopt;
    }
    void showKeys(const std::vector<KeyRow>& rows) override {
        events.push_back("keys: " + std::to_string(rows.size()) + " rows");
    }
    // Needs at least one paragraph: at(0) throws std::out_of_range on an empty list.
    void showAbout(const std::vector<std::string>& paragraphs) override {
        events.push_back("about: " + paragraphs.at(0));
    }
    void quit() override { events.emplace_back("quit"); }
    void setReloadOnSave(bool on) override {
        events.push_back(std::string("reload on save ") + (on ? "on" : "off"));
    }
    void watch(const std::filesystem::path& image) override {
        events.push_back("watch: " + image.filename().string());
    }
    bool pollsAlone() const override { return polling; }
    UserFolders userFolders() const override { return users; }
    std::filesystem::path installedSample() const override { return sample; }
    std::filesystem::path programFolder() const override { return program; }

    // Gives an empty string for a part not shown yet, the same as for one shown with empty text.
    std::string part(StatusPart which) const {
        const auto found = status.find(which);
        return found == status.end() ? std::string() : found->second.first;
    }

private:
    // Uses up one answer per call: with yesNo holding just true, the first question gets true and
    // the next the fallback false. The answer is moved out before pop_front, which destroys the
    // element that front() refers to.
    template <typename T, typename Default> static T take(std::deque<T>& answers, Default none) {
        if (answers.empty())
            return none;
        T answer = std::move(answers.front());
        answers.pop_front();
        return answer;
    }
};
