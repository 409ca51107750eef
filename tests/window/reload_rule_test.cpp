// Reload on save's rule on real files and a clock the test moves: a save is read once it has
// been quiet for the quiet time, a changed file only, however it was saved, and never while off.
#include "reload_rule.h"
#include "support.h"

#include <cerrno>
#include <gtest/gtest.h>

using namespace testing_support;
using namespace std::chrono_literals;

namespace {

constexpr ReloadRule::Time T0 = 1h;

// A rule watching `image`, the image there already, taken as read.
struct Watched {
    Watched() {
        writeBytes(image(), std::string("first save"));
        rule.watch(image());
    }
    std::filesystem::path image() const { return dir / "art.png"; }
    // The file saved again, its time moved on so that any file system tells the change.
    void saveInPlace(const std::string& bytes) {
        const auto before = std::filesystem::last_write_time(image());
        writeBytes(image(), bytes);
        std::filesystem::last_write_time(image(), before + 1s);
    }
    ScratchDir dir;
    ReloadRule rule;
};

} // namespace

// A save in several writes is read once, a quiet time after its last write, not before.
TEST(ReloadRule, ASaveIsReadOnceQuietForTheQuietTime) {
    EXPECT_EQ(ReloadRule::QuietTime, 300ms);
    Watched w;
    std::string saved = "second save";
    for (const auto at : {0ms, 75ms, 150ms, 225ms}) {
        w.saveInPlace(saved += ", longer");
        EXPECT_TRUE(w.rule.changed(T0 + at));
    }
    EXPECT_EQ(w.rule.quietEnds(), T0 + 225ms + ReloadRule::QuietTime);
    EXPECT_FALSE(w.rule.settled(T0 + 300ms)) << "300 ms after the first write, 75 after the last";
    EXPECT_FALSE(w.rule.settled(T0 + 524ms));
    EXPECT_TRUE(w.rule.settled(T0 + 525ms));
    EXPECT_FALSE(w.rule.quietEnds());
    w.rule.takeAsRead(); // the front-end reads it
    EXPECT_FALSE(w.rule.settled(T0 + 2s)) << "read once";
}

// The quiet time is the image's own: neighbours that change all the time, as a build or an
// emulator's screenshots do, start it again only when the image itself changed.
TEST(ReloadRule, NeighboursDoNotDelayASave) {
    Watched w;
    w.saveInPlace("saved once");
    EXPECT_TRUE(w.rule.changed(T0));
    for (auto at = 50ms; at < 2s; at += 50ms) {
        writeBytes(w.dir / "screenshot.png", std::string("frame"));
        EXPECT_FALSE(w.rule.changed(T0 + at)) << at.count();
        if (at == 300ms) {
            EXPECT_TRUE(w.rule.settled(T0 + at)) << "read amid the noise";
        }
    }
}

// What counts as a new save: a save in place of the same size, a file renamed over the image,
// an image where there was none; not the tables written beside it, nor a file left as it was.
TEST(ReloadRule, OnlyAChangedImageIsASave) {
    {
        Watched w;
        w.saveInPlace("first savf"); // a few texels changed: the size kept
        w.rule.changed(T0);
        EXPECT_TRUE(w.rule.settled(T0 + ReloadRule::QuietTime));
    }
    {
        Watched w;
        writeBytes(w.dir / "art.png.new", std::string("first save"));
        std::filesystem::rename(w.dir / "art.png.new", w.image());
        w.rule.changed(T0);
        EXPECT_TRUE(w.rule.settled(T0 + ReloadRule::QuietTime)) << "another file holds the name";
    }
    {
        Watched w;
        for (const char* table : {"map", "mapodd", "tex", "notes.txt"})
            writeBytes(w.dir / table, std::string("beside it"));
        w.rule.changed(T0);
        EXPECT_FALSE(w.rule.settled(T0 + 1s));
    }
    {
        ScratchDir dir;
        ReloadRule rule;
        rule.watch(dir / "credits3.bmp"); // not there yet
        rule.changed(T0);
        EXPECT_FALSE(rule.settled(T0 + 1s));
        writeBytes(dir / "credits3.bmp", std::string("at last"));
        rule.changed(T0 + 2s);
        EXPECT_TRUE(rule.settled(T0 + 3s));
    }
}

// Off, changes start no quiet time and nothing is read; turned on, a save made meanwhile is.
TEST(ReloadRule, OffReadsNothingAndOnPicksUpWhatWasMissed) {
    Watched w;
    EXPECT_FALSE(w.rule.setEnabled(false));
    w.saveInPlace("saved while off");
    w.rule.changed(T0);
    EXPECT_FALSE(w.rule.quietEnds());
    EXPECT_FALSE(w.rule.settled(T0 + 1s));
    EXPECT_TRUE(w.rule.setEnabled(true));
    w.rule.takeAsRead();
    EXPECT_FALSE(w.rule.setEnabled(false));
    EXPECT_FALSE(w.rule.setEnabled(true)) << "nothing saved meanwhile";
}

// Watching another image forgets the old one's quiet time and takes the new one as read.
TEST(ReloadRule, WatchingAnotherImageStartsAfresh) {
    Watched w;
    w.saveInPlace("second");
    w.rule.changed(T0);
    writeBytes(w.dir / "other.bmp", std::string("other"));
    w.rule.watch(w.dir / "other.bmp");
    EXPECT_FALSE(w.rule.quietEnds());
    EXPECT_FALSE(w.rule.settled(T0 + 1s));
    EXPECT_EQ(w.rule.image(), w.dir / "other.bmp");
}

// A save that another program holds open when it is due (a virus scanner or an indexer right
// after the save; on Windows one that shares it with nobody) is tried again every RetryTime,
// the status bar's note saying why, until it opens; then it is read, and the note is gone. A
// reason that does not pass, or an image gone, is left to the reading to tell.
TEST(ReloadRule, ASaveHeldByAnotherProgramIsTriedUntilItOpens) {
    EXPECT_EQ(ReloadRule::RetryTime, 250ms);
    const struct {
        int error;
        bool waited;
        const char* reason;
    } cases[] = {
        {EBUSY, true, "Device or resource busy"},
        {EACCES, true, "Permission denied"},
        {EAGAIN, true, "Resource temporarily unavailable"},
        {ENOENT, false, ""},
        {EISDIR, false, ""},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.error);
        Watched w;
        w.saveInPlace("saved while a scanner looks");
        EXPECT_TRUE(w.rule.changed(T0));
        ReloadRule::Time at = T0 + ReloadRule::QuietTime;
        // Held for four tries, then let go.
        for (int tries = 0; tries < (k.waited ? 4 : 1); ++tries, at += ReloadRule::RetryTime) {
            const InjectedFault held(platform::Call::OpenForReading, k.error);
            if (!k.waited) {
                EXPECT_TRUE(w.rule.settled(at)) << "read, to tell what is wrong";
                break;
            }
            EXPECT_FALSE(w.rule.settled(at)) << "try " << tries;
            EXPECT_EQ(w.rule.quietEnds(), at + ReloadRule::RetryTime);
            EXPECT_EQ(w.rule.waitNote(),
                      std::string("Waiting to read the saved image: \"art.png\": ") + k.reason);
            EXPECT_FALSE(w.rule.settled(at + ReloadRule::RetryTime - 1ms)) << "not before";
        }
        if (k.waited) {
            EXPECT_TRUE(w.rule.settled(at)) << "read once it opens";
        }
        EXPECT_EQ(w.rule.waitNote(), "");
        EXPECT_FALSE(w.rule.quietEnds());
    }
}

// Turned off while a save is waited for, the rule waits no more and the note goes.
TEST(ReloadRule, TurnedOffItWaitsNoMore) {
    Watched w;
    w.saveInPlace("saved, held");
    EXPECT_TRUE(w.rule.changed(T0));
    {
        const InjectedFault held(platform::Call::OpenForReading, EBUSY);
        EXPECT_FALSE(w.rule.settled(T0 + ReloadRule::QuietTime));
    }
    EXPECT_NE(w.rule.waitNote(), "");
    EXPECT_FALSE(w.rule.setEnabled(false));
    EXPECT_EQ(w.rule.waitNote(), "");
    EXPECT_FALSE(w.rule.quietEnds());
    EXPECT_FALSE(w.rule.settled(T0 + 2s));
}

// Both windows' timers wait for the end of the quiet time in whole milliseconds, rounded up so
// that none fires before it, and at least one; none while no quiet time runs.
TEST(ReloadRule, TheQuietTimersWaitRoundsUp) {
    Watched w;
    EXPECT_FALSE(w.rule.quietWait(T0));
    w.saveInPlace("second save");
    ASSERT_TRUE(w.rule.changed(T0));
    struct Case {
        std::chrono::nanoseconds at;
        std::chrono::milliseconds wait;
    };
    for (const Case& c :
         {Case{0ns, 300ms}, Case{1ns, 300ms}, Case{999'999ns, 300ms}, Case{1ms, 299ms},
          Case{299'000'001ns, 1ms}, Case{300ms, 1ms}, Case{5s, 1ms}})
        EXPECT_EQ(w.rule.quietWait(T0 + c.at), c.wait) << c.at.count() << " ns";
    EXPECT_EQ(ReloadRule::PollTime, 1s);
}
