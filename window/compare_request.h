#pragma once
// File > Compare with a screenshot...: what the windows search, tell and run, toolkit-free, so
// that both windows search alike, say the same words and never wait for the search on the
// window's thread.

#include "background_work.h"
#include "compare.h"
#include "generator.h"
#include "player_clock.h"

#include <atomic>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

// What the comparison dialog asks: the screenshot, and every counter or a range of them.
struct CompareChoice {
    std::filesystem::path screenshot;
    CompareRange range;
};

// The range the dialog offers first: every counter, the one named nearest the counter the player
// shows while it is shown (`player` not null), the window's otherwise.
CompareRange defaultCompareRange(const PlayerState* player, std::int32_t windowCounter);
// The range as the user gives it: every counter (nearest `first`), or `frames` counters from
// `first`, 1 to 2^32.
CompareRange compareRange(bool everyCounter, std::int32_t first, std::int64_t frames);

// The counters the dialog shows for a range: those of `range`, or for every counter the seamless
// loop from its first.
std::int64_t compareFramesShown(const CompareRange& range);

// The dialog's words.
constexpr const char* CompareTitle = "Compare with a screenshot";
constexpr const char* CompareScreenshotLabel = "Screenshot:";
constexpr const char* CompareFirstLabel = "&First counter:";
constexpr const char* CompareFramesLabel = "How &many:";
constexpr const char* CompareButtonText = "&Compare";
constexpr const char* CompareEveryCounterText = "Every counter, the one nearest the counter named";
constexpr const char* CompareRangeText = "Only the counters from the first, as many as given";
constexpr const char* CompareCancelledText = "Comparison cancelled";
constexpr const char* CompareCancelText = "Cancel"; // the dialogs' button that drops the search
// "Comparing with "shot.png": 42 %", as a progress dialog's text.
std::string compareProgressText(const CompareChoice& choice, int permille);

struct CompareOutcome {
    Comparison comparison;
    std::string told; // the status bar's line: the comparison's lines joined by "; "
};

// The comparison as a task that holds its own copies of the tables, so that it may run on
// another thread while the window reads the credits image again; run() throws FileError
// naming the screenshot, and CompareCancelled.
class CompareTask {
public:
    CompareTask(const GeneratorState& state, CompareChoice choice);
    CompareOutcome run(const CompareJob& job = {}) const;
    const CompareChoice& choice() const { return choice_; }

private:
    std::shared_ptr<const FrameTables> tables_;
    ColourCodes codes_;
    CompareChoice choice_;
};

// A comparison on a thread of its own from its start, so that the window answers meanwhile:
// the window reads its progress, may cancel it, and takes its outcome once it has ended. Where
// no thread can start, the search runs to its end as it is made.
class CompareRun : public BackgroundWork {
public:
    explicit CompareRun(CompareTask task);
    ~CompareRun() override; // cancels the search and waits for its end
    CompareRun(const CompareRun&) = delete;
    CompareRun& operator=(const CompareRun&) = delete;

    std::string progressText() const override;
    int permille() const override { return permille_; }
    bool ended() const override { return ended_; }
    void cancel() override { cancel_ = true; }

    // Waits for the end, once: the outcome, or what the search threw (FileError naming the
    // screenshot). CompareCancelled once cancelled, even where the search had ended: the user
    // who pressed Cancel sees nothing change.
    CompareOutcome outcome();

private:
    void search() noexcept;

    CompareTask task_;
    std::atomic<int> permille_{0};
    std::atomic<bool> cancel_{false}, ended_{false};
    std::optional<CompareOutcome> outcome_;
    std::exception_ptr failure_;
    std::thread thread_; // started once the rest is made
};
