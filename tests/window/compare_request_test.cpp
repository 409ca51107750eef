// File > Compare with a screenshot... as the windows ask for it: every counter by default,
// named nearest the player's counter while it is shown, the window's otherwise; a range when
// the user gives one; run as a task from copies of the tables, with progress and a cancel.
#include "compare_request.h"
#include "file_error.h"
#include "loop.h"
#include "png_preview.h"
#include "support.h"

#include <gtest/gtest.h>
#include <memory>
#include <thread>

using namespace testing_support;

namespace {

// A window's state after a start-up on the asymmetric credits image.
std::unique_ptr<GeneratorState> startedState() {
    auto state = std::make_unique<GeneratorState>();
    state->tables.credits = bitmapOf(asymmetricCredits(448, 320));
    computeTables(state->tables);
    deriveColourCodes(state->tables.palette, state->tables.codes);
    deriveFrameTables(state->tables.inversion, state->frameTables);
    return state;
}

} // namespace

TEST(CompareRequest, EveryCounterFromThePlayersOrTheWindowsCounter) {
    PlayerState player;
    player.shown = 7;
    const CompareRange playing = defaultCompareRange(&player, 12);
    EXPECT_EQ(std::pair(playing.first, playing.frames), std::pair(7, std::int64_t{0}));
    const CompareRange closed = defaultCompareRange(nullptr, 12);
    EXPECT_EQ(std::pair(closed.first, closed.frames), std::pair(12, std::int64_t{0}));
    const struct {
        bool every;
        std::int64_t frames, expected;
    } ranges[] = {{true, 50, 0},
                  {false, 50, 50},
                  {false, 0, 1},
                  {false, std::int64_t{1} << 40, std::int64_t{1} << 32}};
    for (const auto& k : ranges)
        EXPECT_EQ(compareRange(k.every, -3, k.frames).frames, k.expected) << k.frames;
    EXPECT_EQ(compareRange(false, -3, 9).first, -3);
    EXPECT_EQ(compareFramesShown({5, 0}), seamlessLoopFrames(5)) << "every counter: the loop";
    EXPECT_EQ(compareFramesShown({5, 9}), 9);
}

// The task finds the frame from its own copies: a start-up meanwhile changes nothing in it. It
// tells its progress in words, and its outcome in one line.
TEST(CompareRequest, RunsFromItsOwnCopiesAndTellsTheOutcome) {
    ScratchDir dir;
    auto state = startedState();
    writeFramePng(renderFrame(state->frameTables, targetColours(state->tables.palette, 0), 3000), 2,
                  dir / "shot.png");
    const CompareTask task(*state, {dir / "shot.png", defaultCompareRange(nullptr, 2990)});
    clearGeneratorState(*state);
    std::vector<int> told;
    const CompareOutcome outcome = task.run({[&](int permille) { told.push_back(permille); }});
    ASSERT_TRUE(outcome.comparison.found()) << outcome.told;
    EXPECT_EQ(outcome.comparison.best->counter, 3000);
    EXPECT_EQ(outcome.told,
              matchLine(*outcome.comparison.best) + "; " + sameFrameLine(*outcome.comparison.best));
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.back(), 1000);
    EXPECT_EQ(compareProgressText(task.choice(), 425), "Comparing with \"shot.png\": 42 %");

    const CompareTask narrow(*startedState(), {dir / "shot.png", compareRange(false, 0, 8)});
    const CompareOutcome none = narrow.run();
    EXPECT_FALSE(none.comparison.found());
    EXPECT_TRUE(none.told.starts_with("no frame of the counters 0 to 7 is found in \"" +
                                      displayName(dir / "shot.png") + '"'))
        << none.told;

    std::atomic<bool> cancel{true};
    EXPECT_THROW(task.run({{}, &cancel}), CompareCancelled);
    const CompareTask gone(*startedState(), {dir / "gone.png", {}});
    EXPECT_THROW(gone.run(), FileError);
}

// The task run on a thread of its own: the same outcome as run where it is asked; what it
// throws taken on the window's thread; once cancelled, cancelled even where it had ended.
TEST(CompareRequest, RunsOnAThreadOfItsOwn) {
    ScratchDir dir;
    auto state = startedState();
    writeFramePng(renderFrame(state->frameTables, targetColours(state->tables.palette, 0), 40), 2,
                  dir / "shot.png");
    const CompareTask task(*state, {dir / "shot.png", defaultCompareRange(nullptr, 0)});
    const auto awaited = [](CompareRun& run) {
        while (!run.ended())
            std::this_thread::yield();
    };
    {
        CompareRun run(task);
        awaited(run);
        EXPECT_EQ(run.permille(), 1000);
        EXPECT_EQ(run.progressText(), "Comparing with \"shot.png\": 100 %");
        EXPECT_EQ(run.outcome().told, task.run().told);
    }
    {
        CompareRun run(task);
        awaited(run);
        run.cancel();
        EXPECT_THROW(run.outcome(), CompareCancelled);
    }
    {
        CompareRun run(CompareTask(*state, {dir / "gone.png", {}}));
        EXPECT_THROW(run.outcome(), FileError);
    }
    CompareRun left(task); // cancelled and waited for as it goes
}
