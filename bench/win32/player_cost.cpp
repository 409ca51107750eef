// The Windows player's cost, one measurement: invmap.exe's player (the Player of win32/, on the
// tables of credits3.bmp in the working folder) or a bare window that a 20 ms timer has copy
// one DIB of the player's picture size onto the window as it is: through the window's own DC at
// once (bare), the least a Win32 window that shows 50 frames a second can do, or invalidating
// the window for WM_PAINT to copy it (bare-painted), the textbook way. It shows the window, lets
// half a second pass (showing a window costs once what fonts, layout and a first paint cost),
// prints "start", plays for SECONDS, prints "end" and the paints of the picture a second, and exits
// once a line comes on its input, so that whoever measures it reads its CPU time, the Wine server's
// and the X server's at both marks (bench/win32_player_cost.sh). usage: win32_player_cost
// player|bare|bare-painted ZOOM SECONDS
#include "FrameView.h"
#include "Player.h"
#include "generator.h"
#include "startup.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include <windows.h>

namespace {

long paints = 0; // the bare window's
HWND playerFrame = nullptr;

long paintsSoFar() {
    return playerFrame ? framesPainted(playerFrame) : paints;
}

// The bare window: its client area the picture's size, a DC of its own, drawn whole from one
// DIB.
struct Bare {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    bool painted = false; // drawn in WM_PAINT at each tick, not through its DC at once
};

// Copies the DIB onto the window at (0, 0), pixel for pixel.
void blit(HDC dc, const Bare& bare) {
    BITMAPINFO info{};
    info.bmiHeader = {
        sizeof info.bmiHeader, bare.width, -bare.height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    SetDIBitsToDevice(dc, 0, 0, static_cast<DWORD>(bare.width), static_cast<DWORD>(bare.height), 0,
                      0, 0, static_cast<UINT>(bare.height), bare.pixels.data(), &info,
                      DIB_RGB_COLORS);
}

// At each tick the DIB is copied onto the window through its own DC, as the player copies its
// frame, or, painted, the window is invalidated and WM_PAINT copies it; WM_PAINT paints what was
// covered.
LRESULT CALLBACK bareProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* bare = reinterpret_cast<Bare*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
    case WM_TIMER: {
        if (bare->painted) {
            InvalidateRect(window, nullptr, FALSE);
            return 0;
        }
        HDC dc = GetDC(window);
        blit(dc, *bare);
        ReleaseDC(window, dc);
        ++paints;
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        blit(dc, *bare);
        EndPaint(window, &ps);
        paints += bare->painted;
        return 0;
    }
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

HWND showBare(Bare& bare, int zoom) {
    bare.width = FrameWidth * zoom;
    bare.height = FrameHeight * zoom;
    bare.pixels.assign(static_cast<std::size_t>(bare.width) * bare.height, 0xFF800080u);
    WNDCLASSW type{};
    type.style = CS_OWNDC;
    type.lpfnWndProc = bareProc;
    type.hInstance = GetModuleHandleW(nullptr);
    type.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    type.lpszClassName = L"bare";
    RegisterClassW(&type);
    RECT frame{0, 0, bare.width, bare.height};
    AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
    HWND window = CreateWindowExW(0, L"bare", L"bare", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                  CW_USEDEFAULT, frame.right - frame.left, frame.bottom - frame.top,
                                  nullptr, nullptr, type.hInstance, nullptr);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&bare));
    ShowWindow(window, SW_SHOWNORMAL);
    SetTimer(window, 1, 20, nullptr);
    return window;
}

// Runs the message loop for `ms`.
void runFor(DWORD ms) {
    const ULONGLONG end = GetTickCount64() + ms;
    for (;;) {
        const ULONGLONG now = GetTickCount64();
        if (now >= end)
            return;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(end - now), QS_ALLINPUT);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
}

void measure(int seconds) {
    runFor(500);
    const long before = paintsSoFar();
    std::printf("start\n");
    std::fflush(stdout);
    runFor(static_cast<DWORD>(seconds) * 1000);
    std::printf("end %.1f\n", static_cast<double>(paintsSoFar() - before) / seconds);
    std::fflush(stdout);
    char line[8];
    if (!std::fgets(line, sizeof line, stdin))
        return;
}

} // namespace

int main(int argc, char* argv[]) {
    const std::string what = argc == 4 ? argv[1] : "";
    if (what != "player" && what != "bare" && what != "bare-painted") {
        std::fprintf(stderr, "usage: win32_player_cost player|bare|bare-painted ZOOM SECONDS\n");
        return 2;
    }
    const int zoom = std::atoi(argv[2]), seconds = std::atoi(argv[3]);
    if (what != "player") {
        Bare bare;
        bare.painted = what == "bare-painted";
        showBare(bare, zoom);
        measure(seconds);
        return 0;
    }
    const auto state = std::make_unique<GeneratorState>();
    state->tables.credits = loadCreditsFile("credits3.bmp");
    computeTables(state->tables);
    deriveFrameTables(state->tables.inversion, state->frameTables);
    Player player(state->frameTables, state->tables.palette, 0, nullptr);
    for (int i = 0; i < MaxPlayerZoom && player.state().zoom != zoom; ++i)
        player.press(player.state().zoom < zoom ? PlayerKey::Plus : PlayerKey::Minus);
    if (player.state().zoom != zoom) {
        std::fprintf(stderr, "the player does not take zoom %d\n", zoom);
        return 1;
    }
    playerFrame = player.frameArea();
    ShowWindow(player.Handle, SW_SHOWNORMAL);
    measure(seconds);
    return 0;
}
