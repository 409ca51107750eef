// Where invmap.exe's windows open, and what their title bars show: each window centred on the
// form within the work area, the player and the texture window where they were last, and every
// window with the program's icon at its DPI and a title of one form.
#include "CompareDialog.h"
#include "Icon.h"
#include "KeyTable.h"
#include "Player.h"
#include "PreviewExport.h"
#include "TextureView.h"
#include "Unit1.h"
#include "form_fixture.h"
#include "support.h"

#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace testing_support;
using namespace win32_fixture;

namespace {

Rect rectOf(const RECT& r) {
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

Rect placeOf(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return rectOf(r);
}

Rect workAreaOf(HWND window) {
    MONITORINFO monitor{sizeof monitor, {}, {}, 0};
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
    return rectOf(monitor.rcWork);
}

// The icon `window` shows of `kind` (ICON_BIG, ICON_SMALL): there, of the size Windows gives that
// kind at the window's DPI, and the program's drawing at that size, pixel for pixel.
::testing::AssertionResult showsTheProgramsIcon(HWND window, WPARAM kind, int metric) {
    const auto icon = reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, kind, 0));
    if (!icon)
        return ::testing::AssertionFailure() << "no icon";
    const UINT dpi = GetDpiForWindow(window);
    const int size = GetSystemMetricsForDpi(metric, dpi ? dpi : 96);
    ICONINFO info{};
    if (!GetIconInfo(icon, &info))
        return ::testing::AssertionFailure() << "not an icon";
    BITMAP colour{};
    GetObjectW(info.hbmColor, sizeof colour, &colour);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size) * size);
    BITMAPINFO header{};
    header.bmiHeader = {sizeof header.bmiHeader, size, -size, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    HDC screen = GetDC(nullptr);
    const int rows = colour.bmWidth == size && colour.bmHeight == size
                         ? GetDIBits(screen, info.hbmColor, 0, static_cast<UINT>(size),
                                     pixels.data(), &header, DIB_RGB_COLORS)
                         : 0;
    ReleaseDC(nullptr, screen);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    if (colour.bmWidth != size || colour.bmHeight != size)
        return ::testing::AssertionFailure() << colour.bmWidth << " x " << colour.bmHeight
                                             << " where " << size << " x " << size << " is due";
    if (rows != size)
        return ::testing::AssertionFailure() << "its pixels cannot be read";
    const std::vector<std::uint32_t> drawn = drawIcon(readBytes(INVMAP_ICON_SVG), size);
    std::size_t differing = 0;
    for (std::size_t i = 0; i < drawn.size(); ++i)
        differing += drawn[i] >> 24 == 0xFF && (pixels[i] & 0xFFFFFF) != (drawn[i] & 0xFFFFFF);
    if (differing)
        return ::testing::AssertionFailure() << differing << " pixels differ from the drawing";
    return ::testing::AssertionSuccess() << size << " x " << size;
}

// What a window showed while it was open.
struct Seen {
    Rect place;
    std::wstring title;
    ::testing::AssertionResult big = ::testing::AssertionFailure() << "not seen";
    ::testing::AssertionResult small = ::testing::AssertionFailure() << "not seen";
};

Seen look(HWND window) {
    return {placeOf(window), textOf(window), showsTheProgramsIcon(window, ICON_BIG, SM_CXICON),
            showsTheProgramsIcon(window, ICON_SMALL, SM_CXSMICON)};
}

// A search that runs until it is cancelled (or, were no Cancel to come, for 20 seconds).
struct UntilCancelled : BackgroundWork {
    std::string progressText() const override { return "Comparing with \"shot.bmp\": 50 %"; }
    int permille() const override { return 500; }
    bool ended() const override { return cancelled || GetTickCount64() - started > 20000; }
    void cancel() override { cancelled = true; }
    std::atomic<bool> cancelled{false};
    ULONGLONG started = GetTickCount64();
};

// Each window of the program, opened over the form as a user opens it, looked at while it is
// open, and closed.
struct Opening {
    const char* name;
    const wchar_t* title;
    std::function<Seen(Shown&, const ScratchDir&)> open;
};

Seen openPlayer(Shown& shown, const ScratchDir&) {
    shown.form->Play();
    shown.pump();
    HWND player = shown.form->player()->Handle;
    Seen seen = look(player);
    SendMessageW(player, WM_CLOSE, 0, 0);
    return seen;
}

Seen openTexture(Shown& shown, const ScratchDir&) {
    shown.form->ShowTexture();
    shown.pump();
    HWND view = shown.form->textureView()->Handle;
    Seen seen = look(view);
    SendMessageW(view, WM_CLOSE, 0, 0);
    return seen;
}

// A dialog looked at from its own message loop, as a user's hand would, then cancelled.
Seen openExportOptions(Shown& shown, const ScratchDir& dir) {
    static Seen seen;
    seen = {};
    shown.form->files = {{dir / "placed.gif", 1}};
    shown.form->options = [](HWND dialog) {
        seen = look(dialog);
        SendMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    };
    shown.form->ExportPreview();
    return seen;
}

Seen openExportProgress(Shown& shown, const ScratchDir&) {
    Seen seen;
    showingProgress(shown.form->Handle, L"Writing placed.gif\u2026", 10,
                    [&seen](const FrameProgress& progress) {
                        progress(1); // shown, its messages taken
                        seen = look(FindWindowW(ExportProgressClass, nullptr));
                        return std::string();
                    });
    return seen;
}

Seen openCompareOptions(Shown& shown, const ScratchDir& dir) {
    static Seen seen;
    seen = {};
    shown.form->files = {{dir / "shot.bmp", 1}};
    shown.form->compareHand = [](HWND dialog) {
        seen = look(dialog);
        SendMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    };
    shown.form->CompareWithScreenshot();
    return seen;
}

Seen openCompareProgress(Shown& shown, const ScratchDir&) {
    static Seen seen;
    seen = {};
    UntilCancelled work;
    handOnceShown(CompareProgressClass, nullptr, [](HWND progress) {
        seen = look(progress);
        PostMessageW(progress, WM_COMMAND, CompareOption::Cancel, 0);
    });
    shown.form->awaitWork(work);
    return seen;
}

Seen openKeyTable(Shown& shown, const ScratchDir&) {
    static Seen seen;
    seen = {};
    handOnceShown(KeyTableClass, nullptr, [](HWND table) {
        seen = look(table);
        SendMessageW(table, WM_COMMAND, IDOK, 0);
    });
    MSG f1{shown.form->Handle, WM_KEYDOWN, VK_F1, 0, 0, {}};
    shown.form->takeKey(f1);
    return seen;
}

const Opening Openings[] = {
    {"the player", L"Play \u2013 invmap", openPlayer},
    {"the texture window", L"Texture \u2013 invmap", openTexture},
    {"the export's options", L"Export preview \u2013 invmap", openExportOptions},
    {"the export's progress", L"Export preview \u2013 invmap", openExportProgress},
    {"the comparison's options", L"Compare with a screenshot \u2013 invmap", openCompareOptions},
    {"the comparison's progress", L"Compare with a screenshot \u2013 invmap", openCompareProgress},
    {"the keyboard shortcuts", L"Keyboard shortcuts \u2013 invmap", openKeyTable},
};

// Where a window of `size` lies on one axis over an owner at `owner` (`extent` long), within a
// work area from `low`, `length` long: centred on the owner where it fits there, else pushed
// just inside the work area.
::testing::AssertionResult liesOverOwner(int at, int size, int owner, int extent, int low,
                                         int length) {
    if (at < low || at + size > low + length)
        return ::testing::AssertionFailure() << "at " << at << ", " << size << " long, off the "
                                             << "work area from " << low << ", " << length;
    const int offCentre = 2 * at + size - (2 * owner + extent); // twice, so that it is whole
    const bool pushed =
        (offCentre > 1 && at == low) || (offCentre < -1 && at + size == low + length);
    if (std::abs(offCentre) > 1 && !pushed)
        return ::testing::AssertionFailure()
               << "at " << at << ", " << size << " long, off the owner's centre by "
               << offCentre / 2 << " where the work area leaves room";
    return ::testing::AssertionSuccess();
}

} // namespace

// Each window opens over the form, centred on it where the work area leaves room, whole on the
// work area: with the form at its designed place, and partly off the screen to the right and
// below. Each shows the program's icon, large and small, at its DPI, and a title of one form:
// what it shows, then the program's name; the form keeps its designed caption.
TEST(Win32Placement, EachWindowOpensOverTheFormWithTheProgramsIconAndTitle) {
    WorkingDir here;
    for (const POINT at : {POINT{DesignedFrame.x, DesignedFrame.y}, POINT{900, 700}}) {
        SCOPED_TRACE("the form at " + std::to_string(at.x) + ", " + std::to_string(at.y));
        Shown shown;
        SetWindowPos(shown.form->Handle, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        shown.pump();
        const Rect form = placeOf(shown.form->Handle), work = workAreaOf(shown.form->Handle);
        for (const Opening& opening : Openings) {
            SCOPED_TRACE(opening.name);
            const Seen seen = opening.open(shown, here.dir);
            const Rect& r = seen.place;
            ASSERT_GT(r.width, 0) << "not seen";
            EXPECT_TRUE(liesOverOwner(r.x, r.width, form.x, form.width, work.x, work.width));
            EXPECT_TRUE(liesOverOwner(r.y, r.height, form.y, form.height, work.y, work.height));
            EXPECT_EQ(seen.title, opening.title);
            EXPECT_TRUE(seen.big);
            EXPECT_TRUE(seen.small);
        }
        const Seen seen = look(shown.form->Handle);
        EXPECT_EQ(seen.title, L"Form1");
        EXPECT_TRUE(seen.big);
        EXPECT_TRUE(seen.small);
    }
}

// Moved to monitors of 144 and 192 DPI, the form's icons are of the sizes Windows gives there
// (48 and 24, 64 and 32), drawn afresh at that size, not a whole factor of the 96-DPI ones.
TEST(Win32Placement, TheFormsIconsFollowItsDpi) {
    WorkingDir here;
    Shown shown;
    for (const int dpi : {144, 192, 96}) {
        SCOPED_TRACE(dpi);
        RECT r;
        GetWindowRect(shown.form->Handle, &r);
        SendMessageW(shown.form->Handle, WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                     reinterpret_cast<LPARAM>(&r));
        shown.pump();
        for (const auto& [kind, metric] :
             {std::pair{ICON_BIG, SM_CXICON}, std::pair{ICON_SMALL, SM_CXSMICON}}) {
            const auto icon =
                reinterpret_cast<HICON>(SendMessageW(shown.form->Handle, WM_GETICON, kind, 0));
            ASSERT_NE(icon, nullptr);
            ICONINFO info{};
            ASSERT_TRUE(GetIconInfo(icon, &info));
            BITMAP colour{};
            GetObjectW(info.hbmColor, sizeof colour, &colour);
            DeleteObject(info.hbmColor);
            DeleteObject(info.hbmMask);
            EXPECT_EQ(colour.bmWidth, GetSystemMetricsForDpi(metric, static_cast<UINT>(dpi)));
        }
    }
}

// Closed and opened again, the player is where it was last, and as it was (maximised); where
// that place lies on no monitor now, it opens over the form again, as the texture window does.
TEST(Win32Placement, ThePlayerOpensWhereItWasLast) {
    WorkingDir here;
    Shown shown;
    TForm1& form = *shown.form;
    const auto reopened = [&](HWND window, const std::function<void()>& open) {
        SendMessageW(window, WM_CLOSE, 0, 0);
        EXPECT_FALSE(IsWindowVisible(window));
        open();
        shown.pump();
        EXPECT_TRUE(IsWindowVisible(window));
        return placeOf(window);
    };
    const auto play = [&] { form.Play(); };
    play();
    shown.pump();
    HWND player = form.player()->Handle;
    const Rect first = placeOf(player);
    SetWindowPos(player, nullptr, 40, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_EQ(reopened(player, play), (Rect{40, 30, first.width, first.height}));
    SetWindowPos(player, nullptr, -5000, -4000, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_EQ(reopened(player, play), first) << "on no monitor: over the form again";
    ShowWindow(player, SW_MAXIMIZE);
    const Rect maximised = placeOf(player);
    EXPECT_EQ(reopened(player, play), maximised);
    EXPECT_TRUE(IsZoomed(player));
    ShowWindow(player, SW_RESTORE);
    EXPECT_EQ(placeOf(player), first);
    SendMessageW(player, WM_CLOSE, 0, 0);

    const auto texture = [&] { form.ShowTexture(); };
    texture();
    shown.pump();
    HWND view = form.textureView()->Handle;
    const Rect opened = placeOf(view);
    SetWindowPos(view, nullptr, -5000, -4000, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_EQ(reopened(view, texture), opened) << "on no monitor: over the form again";
    SendMessageW(view, WM_CLOSE, 0, 0);
}
