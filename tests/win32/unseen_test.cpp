// invmap.exe's player as the window drives it: at rest while nobody sees it, its speed keys, and
// what the window takes from it once it is closed or opened again.
#include "FrameView.h"
#include "Player.h"
#include "PreviewExport.h"
#include "Text.h"
#include "Unit1.h"
#include "form_fixture.h"
#include "loop.h"
#include "player_clock.h"
#include "support.h"

#include <chrono>
#include <gtest/gtest.h>
#include <string>

using namespace testing_support;
using namespace win32_fixture;

namespace {

// Runs the messages of `ms` milliseconds as the message loop would; the frame timer's ticks
// that reached `player` among them.
int timerTicksWithin(const Shown& shown, const Player& player, int ms) {
    int ticks = 0;
    const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(ms);
    while (GetTickCount64() < end) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.hwnd == player.Handle && message.message == WM_TIMER &&
                message.wParam == Player::FrameTimer)
                ++ticks;
            if (!shown.form->takeKey(message)) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
        }
    }
    return ticks;
}

// What the window's export writes from `counter` at `zoom`, the loop's first frame alone.
std::string ownPreview(const Shown& shown, const std::filesystem::path& file, std::int32_t counter,
                       int zoom) {
    writePreviewFile(shown.state->tables.inversion, shown.state->tables.palette,
                     {file, counter, 0, zoom, {}});
    return readBytes(file);
}

} // namespace

// Minimized, the player keeps no timer and draws nothing; restored, both again. The clock
// stands still 1 ms after a frame's time, so that each wait is the same.
TEST(Win32Unseen, AMinimizedPlayerKeepsNoTimerAndDrawsNothing) {
    WorkingDir here;
    Shown shown;
    Player player(shown.state->frameTables, shown.state->tables.palette, 0, shown.form->Handle,
                  [] { return std::chrono::nanoseconds(std::chrono::milliseconds(1)); });
    ShowWindow(player.Handle, SW_SHOWNORMAL);
    EXPECT_GT(timerTicksWithin(shown, player, 300), 5) << "seen: a tick a frame";
    for (const int away : {SW_MINIMIZE, SW_HIDE}) {
        SCOPED_TRACE(away);
        ShowWindow(player.Handle, away);
        timerTicksWithin(shown, player, 50); // a tick already due
        const long painted = framesPainted(player.frameArea());
        EXPECT_EQ(timerTicksWithin(shown, player, 300), 0) << "no wake-ups while unseen";
        EXPECT_EQ(framesPainted(player.frameArea()), painted) << "nothing drawn";
        EXPECT_FALSE(player.isSeen());
        ShowWindow(player.Handle, SW_RESTORE);
        EXPECT_TRUE(player.isSeen());
        EXPECT_GT(timerTicksWithin(shown, player, 300), 5) << "seen again";
        EXPECT_GT(framesPainted(player.frameArea()), painted);
    }
}

// [ and ] as the player's key table says: slower or faster, through ¼, ½, 1 and 2 times and no
// further, the frames as many as the speed makes of the time.
TEST(Win32Unseen, TheBracketKeysChangeTheSpeedAsTheKeyTableSays) {
    WorkingDir here;
    Shown shown;
    ClockedPlayer clocked(shown, 0);
    Player& player = clocked.player;
    std::chrono::nanoseconds& now = clocked.now;
    shown.pump();
    const struct {
        WPARAM key;
        const wchar_t* speed; // as the counter line names it; none at 1 ×
        std::int32_t framesInFourSeconds;
    } presses[] = {
        {VK_OEM_4, L"Speed \u00bd\u00d7", 100},
        {VK_OEM_4, L"Speed \u00bc\u00d7", 50},
        {VK_OEM_4, L"Speed \u00bc\u00d7", 50},
        {VK_OEM_6, L"Speed \u00bd\u00d7", 100},
        {VK_OEM_6, nullptr, 200},
        {VK_OEM_6, L"Speed 2\u00d7", 400},
        {VK_OEM_6, L"Speed 2\u00d7", 400},
    };
    for (const auto& press : presses) {
        SCOPED_TRACE(press.framesInFourSeconds);
        const std::int32_t from = player.state().shown;
        SendMessageW(player.Handle, WM_KEYDOWN, press.key, 0);
        now += std::chrono::seconds(4);
        player.refresh();
        EXPECT_EQ(player.state().shown, from + press.framesInFourSeconds);
        const std::wstring line = player.frameLine();
        if (press.speed)
            EXPECT_NE(line.find(press.speed), std::wstring::npos) << utf8(line);
        else
            EXPECT_EQ(line.find(L"Speed"), std::wstring::npos) << utf8(line);
    }
}

// Once the player is closed, the export is from the window's counter at 1:1, not from the
// counter and zoom the player was left at; opened again by Ctrl+P, it plays from the window's
// counter.
TEST(Win32Unseen, AClosedPlayerLeavesTheWindowsCounterToTheExport) {
    WorkingDir here;
    Shown shown;
    for (int i = 0; i < 3; ++i)
        SendMessageW(shown.form->Button2, BM_CLICK, 0, 0);
    shown.form->Play();
    Player* player = shown.form->player();
    ASSERT_NE(player, nullptr);
    player->press(PlayerKey::Space);
    for (int i = 0; i < 4; ++i)
        player->press(PlayerKey::Right);
    player->press(player->state().zoom < MaxPlayerZoom ? PlayerKey::Plus : PlayerKey::Minus);
    ASSERT_NE(player->state().shown, 3);
    ASSERT_NE(player->state().zoom, 1);
    SendMessageW(player->Handle, WM_CLOSE, 0, 0);
    shown.pump();
    shown.form->files = {{here.dir / "closed.png", 1}};
    shown.form->ExportPreview();
    EXPECT_EQ(readBytes(here.dir / "closed.png"), ownPreview(shown, here.dir / "own.png", 3, 1));

    SendMessageW(shown.form->Button2, BM_CLICK, 0, 0);
    shown.form->Play();
    EXPECT_EQ(shown.form->player(), player) << "the same player, shown again";
    EXPECT_EQ(player->state().shown, 4) << "from the window's counter";
    EXPECT_TRUE(player->state().playing);
    // Open and paused at the window's counter: Ctrl+P plays on from there.
    player->press(PlayerKey::Space);
    player->press(PlayerKey::Right);
    SendMessageW(shown.form->Button2, BM_CLICK, 0, 0);
    shown.form->Play();
    EXPECT_EQ(player->state().shown, 5);
    EXPECT_TRUE(player->state().playing);
}
