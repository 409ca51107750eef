// The player on Windows' own controls under Wine: the frames it shows at every zoom, its clock,
// its keys and its counter line.
#include "CompareDialog.h"
#include "FileDialogs.h"
#include "FrameView.h"
#include "Icon.h"
#include "KeyTable.h"
#include "Player.h"
#include "PlayerLine.h"
#include "PreviewExport.h"
#include "TImage.h"
#include "Text.h"
#include "TextureView.h"
#include "Unit1.h"
#include "compare.h"
#include "credits_template.h"
#include "file_error.h"
#include "form_fixture.h"
#include "layout.h"
#include "loop.h"
#include "menu_table.h"
#include "sample_copy.h"
#include "screenshot_fixture.h"
#include "support.h"
#include "target_palette.h"
#include "texture_view.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <ostream>

using namespace testing_support;
using namespace win32_fixture;

// The player: the frame shown t seconds on is the first counter plus floor(50 t), drawn exactly
// at its zoom; its keys are the window logic's.
TEST(Win32Player, TheFramesFollowTheClockExactly) {
    WorkingDir here;
    Shown shown;
    ClockedPlayer clocked(shown, 24);
    Player& player = clocked.player;
    std::chrono::nanoseconds& now = clocked.now;
    shown.pump();
    const auto expectShows = [&](std::int32_t counter, bool target) {
        EXPECT_EQ(player.state().shown, counter);
        const int zoom = player.state().zoom;
        const Palette texture = target ? targetColours(shown.state->tables.palette, 0xFF00FF)
                                       : shown.state->tables.palette;
        EXPECT_TRUE(paintsFrame(player.frameArea(),
                                renderFrame(shown.state->frameTables, texture, counter), zoom))
            << "counter " << counter;
        EXPECT_NE(player.frameLine().find(wide(offsetsLine(frameOffsets(counter)))),
                  std::wstring::npos);
    };
    expectShows(24, false);
    now = std::chrono::milliseconds(1010);
    player.refresh();
    expectShows(74, false);
    player.press(PlayerKey::Space);
    player.press(PlayerKey::Right);
    now += std::chrono::seconds(3);
    player.refresh();
    expectShows(75, false);
    const int zoom = player.state().zoom;
    player.press(zoom < MaxPlayerZoom ? PlayerKey::Plus : PlayerKey::Minus);
    EXPECT_NE(player.state().zoom, zoom);
    player.press(PlayerKey::T);
    expectShows(75, true);
    SendMessageW(player.Handle, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_FALSE(IsWindowVisible(player.Handle));
}

// The player's counter field (Ctrl+G, Enter; Escape back), its pixel inspector, a right click
// pinning the pixel, and F11's full screen.
TEST(Win32Player, GoesToACounterExplainsAPixelAndFillsTheScreen) {
    WorkingDir here;
    Shown shown;
    ClockedPlayer clocked(shown, 0);
    Player& player = clocked.player;
    shown.pump();
    player.press(PlayerKey::Space);
    SendMessageW(player.Handle, WM_KEYDOWN, 'G', 0); // without Ctrl: nothing
    SetWindowTextW(player.counterField(), L" -2147483648 ");
    SendMessageW(player.counterField(), WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(player.state().shown, std::numeric_limits<std::int32_t>::min());
    SetWindowTextW(player.counterField(), L"12x");
    SendMessageW(player.counterField(), WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(player.state().shown, std::numeric_limits<std::int32_t>::min()) << "no counter";
    EXPECT_EQ(player.pixelExplanation(),
              L"A counter is a whole number from \u22122147483648 to 2147483647.");
    player.playFrom(24);
    player.press(PlayerKey::Space);
    const auto explained = [&](std::int32_t counter, int x, int y) {
        return wide(pixelLine(pixelSource(shown.state->frameTables, counter, x, y),
                              shown.state->tables.palette));
    };
    player.point(POINT{37, 11});
    EXPECT_EQ(player.pixelExplanation(), explained(24, 37, 11));
    player.pin(POINT{37, 11});
    EXPECT_EQ(player.pixelExplanation(), L"Pinned " + explained(24, 37, 11))
        << "pointed at, the pinned pixel is told as pinned";
    player.point(POINT{2, 40});
    EXPECT_EQ(player.pixelExplanation(), explained(24, 2, 40)) << "another pointed at";
    player.point(std::nullopt);
    player.press(PlayerKey::Right);
    EXPECT_EQ(player.pixelExplanation(), L"Pinned " + explained(25, 37, 11));
    player.pin(POINT{37, 11});
    EXPECT_EQ(player.pixelExplanation().rfind(L"Point at a pixel", 0), 0u);
    RECT before, full, after;
    GetWindowRect(player.Handle, &before);
    SendMessageW(player.Handle, WM_KEYDOWN, VK_F11, 0);
    GetWindowRect(player.Handle, &full);
    MONITORINFO monitor{sizeof monitor, {}, {}, 0};
    GetMonitorInfoW(MonitorFromWindow(player.Handle, MONITOR_DEFAULTTONEAREST), &monitor);
    EXPECT_TRUE(EqualRect(&full, &monitor.rcMonitor)) << "the whole monitor";
    EXPECT_EQ(GetWindowLongW(player.Handle, GWL_STYLE) & WS_CAPTION, 0) << "without a frame";
    SendMessageW(player.Handle, WM_KEYDOWN, VK_F11, 0);
    GetWindowRect(player.Handle, &after);
    EXPECT_TRUE(EqualRect(&before, &after)) << "back where it was";
    EXPECT_FALSE(player.isFullScreen());
}

// At every zoom the player's frame area paints the frame exactly, each pixel a zoom x zoom
// block, and shows on the screen what it paints: a band of rows enlarged at a time, each copied
// where it belongs, the part the window shows of it; the next frame is on the screen at once.
TEST(Win32Player, EveryZoomShowsTheExactFrame) {
    WorkingDir here;
    Shown shown;
    ClockedPlayer clocked(shown, 37);
    Player& player = clocked.player;
    player.press(PlayerKey::Space);
    while (player.state().zoom > 1)
        player.press(PlayerKey::Minus);
    for (int zoom = 1; zoom <= MaxPlayerZoom; ++zoom) {
        SCOPED_TRACE("zoom " + std::to_string(zoom));
        Frame frame = renderFrame(shown.state->frameTables, shown.state->tables.palette,
                                  player.state().shown);
        ASSERT_EQ(player.state().zoom, zoom);
        shown.pump();
        EXPECT_TRUE(paintsFrame(player.frameArea(), frame, zoom));
        // The visible part of the area, in its client coordinates.
        HDC dc = GetDC(player.frameArea());
        RECT seen;
        const int region = GetClipBox(dc, &seen);
        ReleaseDC(player.frameArea(), dc);
        ASSERT_NE(region, NULLREGION);
        seen.right = std::min<LONG>(seen.right, FrameWidth * zoom);
        seen.bottom = std::min<LONG>(seen.bottom, FrameHeight * zoom);
        if (zoom == 1) {
            EXPECT_TRUE((seen.right == FrameWidth && seen.bottom == FrameHeight)) << "seen whole";
        }
        const auto differingIn = [&](const RECT& r) {
            const std::vector<std::uint32_t> onScreen = shownPixels(player.frameArea(), r);
            int differing = 0;
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x)
                    differing += onScreen[static_cast<std::size_t>(y - r.top) * (r.right - r.left) +
                                          (x - r.left)] != packed(frame.at(x / zoom, y / zoom));
            return differing;
        };
        EXPECT_EQ(differingIn(seen), 0);
        // Blacked out, then a part across the first two bands shown again: painted there.
        HDC area = GetDC(player.frameArea());
        FillRect(area, &seen, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        ReleaseDC(player.frameArea(), area);
        const RECT part{seen.left, std::min<LONG>(seen.bottom, 10 * zoom), seen.right,
                        std::min<LONG>(seen.bottom, 20 * zoom)};
        InvalidateRect(player.frameArea(), &part, FALSE);
        UpdateWindow(player.frameArea());
        EXPECT_EQ(differingIn(part), 0) << "a part shown again";
        player.press(PlayerKey::Right); // the next frame, drawn without a paint message
        frame = renderFrame(shown.state->frameTables, shown.state->tables.palette,
                            player.state().shown);
        EXPECT_EQ(differingIn(seen), 0) << "the next frame";
        player.press(PlayerKey::Plus);
    }
}

// The player's counter line holds the text it is given and shows it on the screen as GDI draws
// that text at once, after any run of changes; what does not fit is cut off.
TEST(Win32Player, TheCounterLineShowsItsTextAsGdiDrawsIt) {
    registerPlayerLine();
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    HWND owner = CreateWindowExW(0, L"STATIC", L"line", WS_POPUP | WS_VISIBLE, 0, 0, 400, 40,
                                 nullptr, nullptr, instance, nullptr);
    HWND line = CreateWindowExW(0, PlayerLineClass, L"first", WS_CHILD | WS_VISIBLE, 0, 0, 300, 20,
                                owner, nullptr, instance, nullptr);
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    HFONT font = CreateFontIndirectW(&metrics.lfMessageFont);
    SendMessageW(line, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    UpdateWindow(owner);
    // The text drawn whole with the same font and colours, as GDI draws a line of text.
    const auto drawnAtOnce = [&](const std::wstring& text) {
        return drawnPixels(300, 20, [&](HDC dc) {
            HGDIOBJ oldFont = SelectObject(dc, font);
            SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
            SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
            const RECT all{0, 0, 300, 20};
            ExtTextOutW(dc, 0, 0, ETO_OPAQUE | ETO_CLIPPED, &all, text.c_str(),
                        static_cast<UINT>(text.size()), nullptr);
            SelectObject(dc, oldFont);
        });
    };
    const RECT all{0, 0, 300, 20};
    const std::wstring texts[] = {
        L"counter 24    v10=8, u10=1, v20=72, u20=160    Zoom 4\u00d7",
        L"counter 25    v10=9, u10=1, v20=73, u20=160    Zoom 4\u00d7",
        L"counter 1000    v10=71, u10=62, v20=135, u20=221    Zoom 8\u00d7    Speed \u00bd\u00d7   "
        L" "
        L"paused, and much more than the line can hold",
        L"",
        L"counter -2147483648",
    };
    for (const std::wstring& text : texts) {
        SCOPED_TRACE(utf8(text));
        SetWindowTextW(line, text.c_str());
        {
            MSG message;
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageW(&message);
        }
        EXPECT_EQ(textOf(line), text);
        const std::vector<std::uint32_t> expected = drawnAtOnce(text);
        EXPECT_EQ(paintedPixels(line, 300, 20), expected);
        EXPECT_EQ(shownPixels(line, all), expected);
    }
    DestroyWindow(owner);
    DeleteObject(font);
}

// Playing, the player draws on its own timer, also after it was hidden and shown again and
// after a pause, and hidden it draws nothing. The clock stands still 1 ms after a frame's time,
// so that the timer's wait is the same each time it is set.
TEST(Win32Player, ItsTimerRunsWhileItIsSeen) {
    WorkingDir here;
    Shown shown;
    Player player(shown.state->frameTables, shown.state->tables.palette, 0, shown.form->Handle,
                  [] { return std::chrono::nanoseconds(std::chrono::milliseconds(1)); });
    const auto playFor = [&](int ms) {
        const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(ms);
        while (GetTickCount64() < end) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
            shown.pump();
        }
    };
    const auto drawnWhilePlaying = [&] {
        const long before = framesPainted(player.frameArea());
        playFor(300);
        return framesPainted(player.frameArea()) - before;
    };
    ShowWindow(player.Handle, SW_SHOWNORMAL);
    EXPECT_GT(drawnWhilePlaying(), 5);
    ShowWindow(player.Handle, SW_HIDE);
    EXPECT_EQ(drawnWhilePlaying(), 0) << "hidden";
    ShowWindow(player.Handle, SW_SHOWNORMAL);
    EXPECT_GT(drawnWhilePlaying(), 5) << "shown again";
    player.press(PlayerKey::Space);
    EXPECT_LE(drawnWhilePlaying(), 1) << "paused";
    player.press(PlayerKey::Space);
    EXPECT_GT(drawnWhilePlaying(), 5) << "after a pause";
}

// F11 and back again: the whole client area on the screen shows the frame where the frame is
// and, elsewhere, what the window paints afresh: no pixels of the frame at its earlier place or
// size left over the lines and the counter field.
TEST(Win32Player, FullScreenLeavesNoFramePixelsBehind) {
    WorkingDir here;
    Shown shown;
    ClockedPlayer clocked(shown, 37);
    Player& player = clocked.player;
    player.press(PlayerKey::Space); // paused: the same frame throughout
    const Frame frame =
        renderFrame(shown.state->frameTables, shown.state->tables.palette, player.state().shown);
    const auto onScreen = [&] {
        RECT client;
        GetClientRect(player.Handle, &client);
        MapWindowPoints(player.Handle, nullptr, reinterpret_cast<POINT*>(&client), 2);
        return std::pair(client, shownPixels(nullptr, client));
    };
    const auto expectOnlyTheFrame = [&](const char* when) {
        SCOPED_TRACE(when);
        shown.pump();
        const auto [client, seen] = onScreen();
        RedrawWindow(player.Handle, nullptr, nullptr,
                     RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        shown.pump();
        const auto [again, fresh] = onScreen();
        ASSERT_TRUE(EqualRect(&client, &again));
        RECT area;
        GetWindowRect(player.frameArea(), &area);
        const int zoom = player.state().zoom, width = client.right - client.left;
        int stale = 0, wrong = 0;
        for (int y = client.top; y < client.bottom; ++y)
            for (int x = client.left; x < client.right; ++x) {
                const std::size_t i =
                    static_cast<std::size_t>(y - client.top) * width + (x - client.left);
                const POINT p{x, y};
                if (PtInRect(&area, p))
                    wrong +=
                        seen[i] != packed(frame.at((x - area.left) / zoom, (y - area.top) / zoom));
                else
                    stale += seen[i] != fresh[i];
            }
        EXPECT_EQ(wrong, 0) << "pixels of the frame not the frame's";
        EXPECT_EQ(stale, 0) << "pixels beside the frame not as the window paints them";
    };
    expectOnlyTheFrame("shown");
    SendMessageW(player.Handle, WM_KEYDOWN, VK_F11, 0);
    ASSERT_TRUE(player.isFullScreen());
    expectOnlyTheFrame("full screen");
    SendMessageW(player.Handle, WM_KEYDOWN, VK_F11, 0);
    expectOnlyTheFrame("back from full screen");
    while (player.state().zoom < MaxPlayerZoom) // larger than the window, over the lines
        player.press(PlayerKey::Plus);
    expectOnlyTheFrame("zoomed in");
    while (player.state().zoom > 1)
        player.press(PlayerKey::Minus);
    expectOnlyTheFrame("zoomed out");
}
