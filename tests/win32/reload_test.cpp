// invmap.exe's reload on save as the window's messages drive it: turned off and on again, a
// quiet time's tick that comes early, a file renamed over the image, and a save read by itself.
// The once-a-second look at the image is stopped where a test shows what another way sees.
#include "CreditsWatch.h"
#include "Unit1.h"
#include "form_fixture.h"
#include "support.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

using namespace testing_support;
using namespace win32_fixture;

namespace {

std::string whiteCredits() {
    return bitmapBytes({64, 64, std::vector<Rgb32>(64 * 64, 0xFFFFFFFF)});
}

std::string blackCredits() {
    return bitmapBytes({64, 64, std::vector<Rgb32>(64 * 64, 0xFF000000)});
}

// Runs the window's messages for `ms` milliseconds.
void pumpFor(const Shown& shown, int ms) {
    for (int waited = 0; waited < ms; waited += 10) {
        shown.pump();
        Sleep(10);
    }
}

void stopThePoll(const Shown& shown) {
    KillTimer(shown.form->Handle, CreditsWatch::PollTimer);
}

// The image's change as the folder's watch tells it, handled at once.
void tellChanged(const Shown& shown) {
    SendMessageW(shown.form->Handle, CreditsWatch::ChangedMessage, 0, 0);
}

} // namespace

// A save made while reload on save is off is read once it is on again, also one seen just before
// it was turned off, its quiet time cut short: turning it on reads what differs from the last
// image read.
TEST(Win32Reload, TurnedOnAgainItReadsTheSaveMadeMeanwhile) {
    for (const bool seenBefore : {false, true}) {
        SCOPED_TRACE(seenBefore ? "seen before it was turned off" : "made while off");
        WorkingDir here;
        Shown shown;
        stopThePoll(shown);
        if (seenBefore) {
            writeBytes(here.dir / "credits3.bmp", whiteCredits());
            tellChanged(shown); // its quiet time begins
        }
        shown.form->ReloadOnSave(false);
        if (!seenBefore)
            writeBytes(here.dir / "credits3.bmp", whiteCredits());
        pumpFor(shown, 600);
        EXPECT_EQ(shown.state->tables.palette, paletteOf(asymmetricCredits(448, 320)))
            << "nothing read while off";
        shown.form->ReloadOnSave(true);
        EXPECT_TRUE(
            pumpUntil(shown, [&] { return shown.state->tables.palette == whitePalette(); }));
        EXPECT_TRUE(readBytes(here.dir / "tex") == std::string(128 * 256, 45));
    }
}

// The quiet time's timer may tick before the quiet time is over: it is set again for what is
// left, and the save is read then.
TEST(Win32Reload, AQuietTickThatComesEarlyIsSetAgain) {
    WorkingDir here;
    Shown shown;
    stopThePoll(shown);
    writeBytes(here.dir / "credits3.bmp", whiteCredits());
    tellChanged(shown);
    SendMessageW(shown.form->Handle, WM_TIMER, CreditsWatch::QuietTimer, 0); // early
    EXPECT_NE(shown.state->tables.palette, whitePalette()) << "not read before the quiet time";
    EXPECT_TRUE(pumpUntil(shown, [&] { return shown.state->tables.palette == whitePalette(); }));
}

// A new file renamed over the image, as editors save, is read, and the name stays watched: a
// save in place of the new file is read too, seen by the folder's watch alone.
TEST(Win32Reload, AFileRenamedOverTheImageStaysWatchedUnderItsName) {
    WorkingDir here;
    Shown shown;
    stopThePoll(shown);
    writeBytes(here.dir / "saved.tmp", whiteCredits());
    std::filesystem::rename(here.dir / "saved.tmp", here.dir / "credits3.bmp");
    ASSERT_TRUE(pumpUntil(shown, [&] { return shown.state->tables.palette == whitePalette(); }));
    writeBytes(here.dir / "credits3.bmp", blackCredits()); // in place, the size kept
    EXPECT_TRUE(pumpUntil(shown, [&] { return shown.state->tables.palette == Palette{}; }));
    EXPECT_TRUE(readBytes(here.dir / "tex") == std::string(128 * 256, 9));
}

// A save read by itself is taken as read: turning reload on save off and on again, or later
// events in the folder, read it no second time (which would write the tables again).
TEST(Win32Reload, ASaveReadByItselfIsTakenAsRead) {
    WorkingDir here;
    Shown shown;
    writeBytes(here.dir / "credits3.bmp", whiteCredits());
    ASSERT_TRUE(pumpUntil(shown, [&] { return shown.state->tables.palette == whitePalette(); }));
    std::filesystem::remove(here.dir / "tex");
    shown.form->ReloadOnSave(false);
    shown.form->ReloadOnSave(true);
    writeBytes(here.dir / "notes.txt", std::string("beside it"));
    tellChanged(shown);
    pumpFor(shown, 1500); // past the quiet time and a look at the image
    EXPECT_FALSE(std::filesystem::exists(here.dir / "tex")) << "read a second time";
}
