/*
 * Carries a screenshot comparison from the dialog's range to the status bar's line. CompareTask
 * holds the tables it needs and does the search, and CompareRun runs that task on a thread of its
 * own. While it runs, the two threads share progress, cancel and end through atomics; the outcome
 * or the failure is handed over by joining the thread, which is why outcome() joins before it
 * reads either.
 */
#include "compare_request.h"

#include "file_error.h"
#include "loop.h"

#include <algorithm>
#include <system_error>
#include <utility>

CompareRange defaultCompareRange(const PlayerState* player, std::int32_t windowCounter) {
    return {player ? player->shown : windowCounter, 0};
}

CompareRange compareRange(bool everyCounter, std::int32_t first, std::int64_t frames) {
    // 0 frames stands for every counter, so a count given as 0 is raised to 1 rather than widening
    // the search to all of them.
    return {first, everyCounter ? 0 : std::clamp<std::int64_t>(frames, 1, std::int64_t{1} << 32)};
}

std::int64_t compareFramesShown(const CompareRange& range) {
    return range.frames != 0 ? range.frames : seamlessLoopFrames(range.first);
}

std::string compareProgressText(const CompareChoice& choice, int permille) {
    return "Comparing with \"" + displayName(choice.screenshot.filename()) +
           "\": " + std::to_string(permille / 10) + " %";
}

CompareTask::CompareTask(const GeneratorState& state, CompareChoice choice)
    : tables_(std::make_shared<const FrameTables>(state.frameTables)), codes_(state.tables.codes),
      choice_(std::move(choice)) {}

CompareOutcome CompareTask::run(const CompareJob& job) const {
    CompareOutcome outcome{
        compareScreenshotFile(choice_.screenshot, *tables_, codes_, choice_.range, job), {}};
    for (const std::string& line :
         comparisonLines(outcome.comparison, choice_.range, displayName(choice_.screenshot))) {
        if (!outcome.told.empty())
            outcome.told += "; ";
        outcome.told += line;
    }
    return outcome;
}

CompareRun::CompareRun(CompareTask task) : task_(std::move(task)) {
    try {
        thread_ = std::thread([this] { search(); });
    } catch (const std::system_error&) {
        search(); // no thread to be had (a page built without threads): the search runs here
    }
}

CompareRun::~CompareRun() {
    // Set before the join, so that the destructor does not sit through the rest of the search.
    cancel_ = true;
    if (thread_.joinable())
        thread_.join();
}

std::string CompareRun::progressText() const {
    return compareProgressText(task_.choice(), permille_);
}

// Whatever the search throws is kept for the window's thread: nothing leaves the thread.
void CompareRun::search() noexcept {
    try {
        outcome_ = task_.run({[this](int done) { permille_ = done; }, &cancel_});
    } catch (...) {
        failure_ = std::current_exception();
    }
    // Set last, after success and failure alike, so that whoever sees it finds the result already
    // stored.
    ended_ = true;
}

CompareOutcome CompareRun::outcome() {
    if (thread_.joinable())
        thread_.join();
    // Tested before the failure, so a cancelled run reports the cancellation even where the search
    // threw something else.
    if (cancel_)
        throw CompareCancelled{};
    if (failure_)
        std::rethrow_exception(failure_);
    return *outcome_;
}
