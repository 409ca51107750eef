// Every window at its monitor's DPI, driven under Wine: a monitor of another DPI is given to a
// window as Windows tells it (WM_DPICHANGED), since Wine's screen stays at 96. Each window then
// takes the true factor in its size, the message font at that DPI for its text, and no two of
// its controls overlap; the main window fits a work area too small for it and scrolls.
#include "CompareDialog.h"
#include "Player.h"
#include "PlayerLine.h"
#include "PreviewExport.h"
#include "Text.h"
#include "TextureView.h"
#include "Unit1.h"
#include "form_fixture.h"
#include "layout.h"

#include <atomic>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace win32_fixture;

namespace {

constexpr int Dpis[] = {96, 144, 192};

// Tells `window` it is now on a monitor of `dpi`, at the place it has.
void moveToDpi(HWND window, int dpi) {
    RECT r;
    GetWindowRect(window, &r);
    SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&r));
}

LOGFONTW messageFontAt(int dpi) {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0,
                               static_cast<UINT>(dpi));
    return metrics.lfMessageFont;
}

SIZE clientSize(HWND window) {
    RECT r;
    GetClientRect(window, &r);
    return {r.right, r.bottom};
}

RECT placeIn(HWND parent, HWND control) {
    RECT r;
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

std::string told(const RECT& r) {
    std::string text(1, '(');
    return text.append(std::to_string(r.left))
        .append(", ")
        .append(std::to_string(r.top))
        .append(")-(")
        .append(std::to_string(r.right))
        .append(", ")
        .append(std::to_string(r.bottom))
        .append(")");
}

// The font `control` draws with is the message font at `dpi`; the text of a label fits it, on
// one line or wrapped as the label wraps it.
::testing::AssertionResult drawsInMessageFont(HWND control, int dpi) {
    const auto font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
    if (!font)
        return ::testing::AssertionFailure() << "no font set: the System font";
    LOGFONTW face{};
    GetObjectW(font, sizeof face, &face);
    const LOGFONTW expected = messageFontAt(dpi);
    if (face.lfHeight != expected.lfHeight || std::wstring(face.lfFaceName) != expected.lfFaceName)
        return ::testing::AssertionFailure()
               << utf8(face.lfFaceName) << " " << face.lfHeight << ", not the message font "
               << utf8(expected.lfFaceName) << " " << expected.lfHeight;
    wchar_t kind[16] = {};
    GetClassNameW(control, kind, 16);
    if (std::wstring(kind) == L"Static") {
        const std::wstring text = textOf(control);
        const SIZE room = clientSize(control);
        const bool wraps =
            (GetWindowLongPtrW(control, GWL_STYLE) & SS_TYPEMASK) != SS_LEFTNOWORDWRAP;
        RECT needed{0, 0, room.cx, 0};
        HDC dc = GetDC(control);
        const HGDIOBJ old = SelectObject(dc, font);
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &needed,
                  DT_CALCRECT | (wraps ? DT_WORDBREAK : DT_SINGLELINE));
        SelectObject(dc, old);
        ReleaseDC(control, dc);
        if (!text.empty() && (needed.right > room.cx || needed.bottom > room.cy))
            return ::testing::AssertionFailure()
                   << "\"" << utf8(text) << "\" needs " << needed.right << " x " << needed.bottom
                   << " pixels, has " << room.cx << " x " << room.cy;
    }
    return ::testing::AssertionSuccess();
}

// `window` laid out at `dpi`: its client area `designed` (its size at 96 DPI) by the true
// factor, each control inside it in the message font at that DPI, no two overlapping.
void expectLaidOutAt(HWND window, int dpi, SIZE designed) {
    SCOPED_TRACE(std::to_string(dpi) + " DPI");
    const SIZE client = clientSize(window);
    EXPECT_EQ(client.cx, MulDiv(designed.cx, dpi, 96));
    EXPECT_EQ(client.cy, MulDiv(designed.cy, dpi, 96));
    std::vector<RECT> places;
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        const std::string name = utf8(textOf(child));
        const RECT r = placeIn(window, child);
        EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= client.cx && r.bottom <= client.cy)
            << "\"" << name << "\" at " << told(r) << " outside the client area";
        EXPECT_TRUE(drawsInMessageFont(child, dpi)) << "\"" << name << "\"";
        for (const RECT& other : places) {
            RECT both;
            EXPECT_FALSE(IntersectRect(&both, &r, &other))
                << "\"" << name << "\" at " << told(r) << " overlaps " << told(other);
        }
        places.push_back(r);
    }
    EXPECT_GE(places.size(), 3u);
}

// Moves `window` through each DPI and back, and checks it at each.
void expectScalesWithEveryDpi(HWND window) {
    ASSERT_GT(-messageFontAt(192).lfHeight, -messageFontAt(96).lfHeight)
        << "the message font told at each DPI";
    const SIZE designed = clientSize(window);
    for (const int dpi : Dpis) {
        moveToDpi(window, dpi);
        expectLaidOutAt(window, dpi, designed);
    }
    moveToDpi(window, 96);
    expectLaidOutAt(window, 96, designed);
}

} // namespace

// The export's options, for a GIF and for a PNG (whose frame field names the counter, the
// longest label), at 96, 144 and 192 DPI.
TEST(Win32Dpi, TheExportOptionsScaleWithTheMonitor) {
    WorkingDir here;
    Shown shown;
    for (const char* name : {"p.gif", "p.png"}) {
        SCOPED_TRACE(name);
        bool seen = false;
        handOnceShown(ExportOptionsClass, nullptr, [&seen](HWND options) {
            expectScalesWithEveryDpi(options);
            seen = true;
            SendMessageW(options, WM_COMMAND, IDCANCEL, 0);
        });
        const ExportChoice offered{{here.dir / name, 5, 0, 1, {}}, false};
        EXPECT_FALSE(::askExportOptions(shown.form->Handle, shown.state->tables, offered));
        EXPECT_TRUE(seen);
    }
}

// The export's progress window, while the work runs.
TEST(Win32Dpi, TheExportProgressScalesWithTheMonitor) {
    WorkingDir here;
    Shown shown;
    bool seen = false;
    showingProgress(shown.form->Handle, L"Writing p.gif\u2026", 4,
                    [&seen](const FrameProgress& progress) {
                        progress(1);
                        HWND window = FindWindowW(ExportProgressClass, nullptr);
                        EXPECT_NE(window, nullptr);
                        if (window)
                            expectScalesWithEveryDpi(window);
                        seen = true;
                        return std::string();
                    });
    EXPECT_TRUE(seen);
}

// The comparison's options and its progress window, hidden or shown.
TEST(Win32Dpi, TheComparisonsWindowsScaleWithTheMonitor) {
    WorkingDir here;
    Shown shown;
    bool seen = false;
    handOnceShown(CompareOptionsClass, nullptr, [&seen](HWND options) {
        expectScalesWithEveryDpi(options);
        seen = true;
        SendMessageW(options, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_FALSE(::askCompareOptions(shown.form->Handle, {here.dir / "shot.bmp", {0, 0}}));
    EXPECT_TRUE(seen);

    struct Waiting : BackgroundWork {
        std::string progressText() const override { return "Comparing"; }
        int permille() const override { return 0; }
        bool ended() const override { return cancelled; }
        void cancel() override { cancelled = true; }
        std::atomic<bool> cancelled{false};
    } work;
    static Waiting* held;
    static bool progressSeen;
    held = &work;
    progressSeen = false;
    SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR timer, DWORD) {
        KillTimer(nullptr, timer);
        if (HWND progress = FindWindowW(CompareProgressClass, nullptr)) {
            expectScalesWithEveryDpi(progress);
            progressSeen = true;
        }
        held->cancel();
    });
    awaitingWork(shown.form->Handle, L"Compare", work);
    EXPECT_TRUE(progressSeen);
}

// The player's lines at the true factor in the message font, tall enough for it, at 144 DPI
// (the text's factor 1.5, the picture's whole factor 1) and 192.
TEST(Win32Dpi, ThePlayersLinesHoldTheirText) {
    WorkingDir here;
    Shown shown;
    shown.form->Play();
    Player* player = shown.form->player();
    ASSERT_NE(player, nullptr);
    for (const int dpi : Dpis) {
        SCOPED_TRACE(std::to_string(dpi) + " DPI");
        moveToDpi(player->Handle, dpi);
        shown.pump();
        EXPECT_TRUE(drawsInMessageFont(player->counterField(), dpi));
        int statics = 0;
        for (HWND child = GetWindow(player->Handle, GW_CHILD); child;
             child = GetWindow(child, GW_HWNDNEXT)) {
            wchar_t kind[32] = {};
            GetClassNameW(child, kind, 32);
            // The counter and inspector lines draw themselves, the label and legend are
            // Windows' own.
            if (std::wstring(kind) != L"Static" && std::wstring(kind) != PlayerLineClass)
                continue;
            ++statics;
            EXPECT_TRUE(drawsInMessageFont(child, dpi)) << utf8(textOf(child));
        }
        EXPECT_GE(statics, 4);
        const RECT frame = placeIn(player->Handle, player->frameArea());
        EXPECT_EQ((frame.right - frame.left) % (dpi / 96), 0) << "whole device pixels a pixel";
    }
}

// The texture window: its texels by a whole factor, the DPI's where the work area holds them
// (at 192 DPI Wine's screen of 1024 lines does not: 1), its text by the true one, in the
// message font, nothing overlapping, within the work area.
TEST(Win32Dpi, TheTextureWindowScalesWithTheMonitor) {
    WorkingDir here;
    Shown shown;
    shown.form->ShowTexture();
    const TextureView* view = shown.form->textureView();
    ASSERT_NE(view, nullptr);
    const SIZE designed = clientSize(view->Handle);
    MONITORINFO monitor{sizeof monitor, {}, {}, 0};
    GetMonitorInfoW(MonitorFromWindow(view->Handle, MONITOR_DEFAULTTONEAREST), &monitor);
    ASSERT_EQ(monitor.rcWork.bottom - monitor.rcWork.top, 1024) << "Wine's screen on Xvfb";
    for (const int dpi : Dpis) {
        SCOPED_TRACE(std::to_string(dpi) + " DPI");
        moveToDpi(view->Handle, dpi);
        const SIZE client = clientSize(view->Handle), grid = clientSize(view->grid());
        EXPECT_EQ(grid.cx, 8 * 40 * (dpi == 192 ? 1 : dpi / 96)) << "each texel whole pixels";
        RECT outer;
        GetWindowRect(view->Handle, &outer);
        EXPECT_LE(outer.bottom - outer.top, 1024);
        EXPECT_NEAR(client.cy - grid.cy, MulDiv(designed.cy - 320, dpi, 96), 1);
        std::vector<RECT> places;
        for (HWND child = GetWindow(view->Handle, GW_CHILD); child;
             child = GetWindow(child, GW_HWNDNEXT)) {
            const RECT r = placeIn(view->Handle, child);
            EXPECT_TRUE(r.right <= client.cx && r.bottom <= client.cy) << told(r);
            if (child != view->grid()) {
                const auto font = reinterpret_cast<HFONT>(SendMessageW(child, WM_GETFONT, 0, 0));
                LOGFONTW face{};
                GetObjectW(font, sizeof face, &face);
                EXPECT_EQ(face.lfHeight, messageFontAt(dpi).lfHeight);
            }
            for (const RECT& other : places) {
                RECT both;
                EXPECT_FALSE(IntersectRect(&both, &r, &other)) << told(r) << " " << told(other);
            }
            places.push_back(r);
        }
    }
    moveToDpi(view->Handle, 96);
    EXPECT_EQ(clientSize(view->Handle).cy, designed.cy);
}

// Given a work area smaller than the window, the window fits it and its client area scrolls:
// every control is reached, CheckBox1 too, at its designed place within the scrolled area; Tab
// brings the control it reaches into view; where the area is large enough, no scroll bars.
TEST(Win32Dpi, TheWindowFitsASmallWorkAreaAndScrolls) {
    WorkingDir here;
    Shown shown;
    TForm1& form = *shown.form;
    const RECT work{0, 0, 640, 480};
    form.fitInto(work);
    shown.pump();
    RECT outer;
    GetWindowRect(form.Handle, &outer);
    RECT inside;
    EXPECT_TRUE(IntersectRect(&inside, &outer, &work) && EqualRect(&inside, &outer))
        << told(outer) << " outside the work area";
    const auto style = [&form] { return GetWindowLongPtrW(form.Handle, GWL_STYLE); };
    ASSERT_TRUE(style() & WS_VSCROLL);
    ASSERT_TRUE(style() & WS_HSCROLL);
    RECT status;
    GetWindowRect(form.StatusBar, &status);
    const auto shownArea = [&] {
        RECT client;
        GetClientRect(form.Handle, &client);
        client.bottom -= status.bottom - status.top;
        return client;
    };
    const auto inView = [&](HWND control) {
        const RECT r = placeIn(form.Handle, control), area = shownArea();
        return r.left >= 0 && r.top >= 0 && r.right <= area.right && r.bottom <= area.bottom;
    };
    EXPECT_FALSE(inView(form.CheckBox1));
    SendMessageW(form.Handle, WM_VSCROLL, SB_BOTTOM, 0);
    EXPECT_TRUE(inView(form.CheckBox1)) << told(placeIn(form.Handle, form.CheckBox1));
    SendMessageW(form.Handle, WM_HSCROLL, SB_BOTTOM, 0);
    EXPECT_TRUE(inView(form.Image3)) << "the bottom-right corner reached";
    // The designed places, moved together by the distance scrolled.
    const RECT image1 = placeIn(form.Handle, form.Image1);
    for (const ControlPlace& designed : Controls) {
        const RECT r = placeIn(form.Handle, form.control(designed.name));
        EXPECT_EQ(r.left - image1.left, designed.place.x - Controls[0].place.x) << designed.name;
        EXPECT_EQ(r.top - image1.top, designed.place.y - Controls[0].place.y) << designed.name;
    }
    SendMessageW(form.Handle, WM_VSCROLL, SB_TOP, 0);
    SendMessageW(form.Handle, WM_HSCROLL, SB_TOP, 0);
    EXPECT_FALSE(inView(form.CheckBox1));
    SetFocus(form.MaskEdit1);
    pressKey(VK_TAB);
    shown.pump();
    EXPECT_EQ(GetFocus(), form.CheckBox1);
    EXPECT_TRUE(inView(form.CheckBox1)) << "Tab brings it into view";

    ShowWindow(form.Handle, SW_MAXIMIZE);
    shown.pump();
    EXPECT_FALSE(style() & (WS_VSCROLL | WS_HSCROLL)) << "the screen holds the designed area";
    for (const ControlPlace& designed : Controls) {
        const RECT r = placeIn(form.Handle, form.control(designed.name));
        EXPECT_EQ(r.left, designed.place.x) << designed.name;
        EXPECT_EQ(r.top, designed.place.y) << designed.name;
    }
}

// Moved to a monitor of twice the DPI, the window is no larger than that monitor's work area
// (Wine's screen of 1280 x 1024 cannot hold twice the designed area) and scrolls to CheckBox1.
TEST(Win32Dpi, AtTwiceTheDpiTheWindowFitsTheScreen) {
    WorkingDir here;
    Shown shown;
    TForm1& form = *shown.form;
    RECT r;
    GetWindowRect(form.Handle, &r);
    RECT suggested{r.left, r.top, r.left + 2 * (r.right - r.left), r.top + 2 * (r.bottom - r.top)};
    SendMessageW(form.Handle, WM_DPICHANGED, MAKEWPARAM(192, 192),
                 reinterpret_cast<LPARAM>(&suggested));
    shown.pump();
    MONITORINFO monitor{sizeof monitor, {}, {}, 0};
    GetMonitorInfoW(MonitorFromWindow(form.Handle, MONITOR_DEFAULTTONEAREST), &monitor);
    GetWindowRect(form.Handle, &r);
    EXPECT_LE(r.right - r.left, monitor.rcWork.right - monitor.rcWork.left);
    EXPECT_LE(r.bottom - r.top, monitor.rcWork.bottom - monitor.rcWork.top);
    SCROLLINFO info{sizeof info, SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(form.Handle, SB_VERT, &info));
    EXPECT_EQ(info.nMax + 1, 2 * ClientHeight);
    EXPECT_LT(static_cast<int>(info.nPage), 2 * ClientHeight);
    SendMessageW(form.Handle, WM_VSCROLL, SB_BOTTOM, 0);
    RECT client, box, status;
    GetClientRect(form.Handle, &client);
    GetWindowRect(form.StatusBar, &status);
    box = placeIn(form.Handle, form.CheckBox1);
    EXPECT_LE(box.bottom, client.bottom - (status.bottom - status.top)) << told(box);
    EXPECT_GE(box.top, 0);
}
