// The window on Windows' own controls as the tests drive it under Wine: a working folder of
// its own, the form with its dialogs answered as a test says, and what the screen shows read
// back.
#pragma once

#include "CompareDialog.h"
#include "Player.h"
#include "PreviewExport.h"
#include "Unit1.h"
#include "frame.h"
#include "layout.h"
#include "support.h"
#include "target_palette.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

// A place as GoogleTest tells it where one differs: its numbers, not its bytes.
void PrintTo(const Rect& place, std::ostream* out);

namespace win32_fixture {

using namespace testing_support;

// The working directory for one test, with or without a credits image in it.
struct WorkingDir {
    explicit WorkingDir(bool credits = true) {
        before = std::filesystem::current_path();
        std::filesystem::current_path(dir.path());
        if (credits)
            writeBytes(dir / "credits3.bmp", bitmapBytes(asymmetricCredits(448, 320)));
    }
    ~WorkingDir() { std::filesystem::current_path(before); }
    ScratchDir dir;
    std::filesystem::path before;
};

// The window, its questions answered as the test says: each file dialog with the next of
// `files` (none left: cancelled), the options dialog handed to `options` as a user's hand
// (none: as offered), every report kept and closed.
using DialogHand = std::function<void(HWND dialog)>;
struct AnsweredForm : TForm1 {
    using TForm1::TForm1;
    std::optional<FileAnswer> askForFile(const FileQuestion& question) override {
        asked.push_back(question);
        if (files.empty())
            return std::nullopt;
        FileAnswer answer = files.front();
        files.erase(files.begin());
        return answer;
    }
    WayOn report(const ErrorReport& report) override {
        reports.push_back(report);
        return WayOn::None;
    }
    std::optional<ExportChoice> askExportOptions(const TableState& tables,
                                                 const ExportChoice& offered) override {
        if (!options)
            return offered;
        // Handed over once it is shown, from the dialog's own message loop, as a user's hand.
        static const DialogHand* hand;
        hand = &options;
        SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR timer, DWORD) {
            HWND dialog = FindWindowW(ExportOptionsClass, nullptr);
            if (!dialog || !IsWindowVisible(dialog))
                return;
            KillTimer(nullptr, timer);
            (*hand)(dialog);
        });
        return ::askExportOptions(Handle, tables, offered);
    }
    std::filesystem::path programFolder() const override {
        return program.empty() ? TForm1::programFolder() : program;
    }
    // The comparison's dialog handed to `compareHand` as a user's hand (none: as offered).
    std::optional<CompareChoice> askCompareOptions(const CompareChoice& offered) override {
        if (!compareHand)
            return offered;
        static const DialogHand* hand;
        hand = &compareHand;
        SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR timer, DWORD) {
            HWND dialog = FindWindowW(CompareOptionsClass, nullptr);
            if (!dialog || !IsWindowVisible(dialog))
                return;
            KillTimer(nullptr, timer);
            (*hand)(dialog);
        });
        return ::askCompareOptions(Handle, offered);
    }
    using TForm1::awaitWork;
    std::vector<FileAnswer> files;
    std::filesystem::path program; // where the program lies; empty: the tests' own folder
    DialogHand options, compareHand;
    std::vector<FileQuestion> asked;
    std::vector<ErrorReport> reports;
};

// A form on its own state, started and shown, every report it makes kept.
struct Shown {
    explicit Shown(StartFolder start = {}, std::filesystem::path program = {}) {
        // The pointer in the screen's far corner, off the windows that open over the form, so
        // that none explains a pixel it happens to lie over.
        SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
        form = std::make_unique<AnsweredForm>(*state, std::move(start), GetModuleHandleW(nullptr));
        form->program = std::move(program);
        form->FormCreate(nullptr);
        ShowWindow(form->Handle, SW_SHOWNORMAL);
        UpdateWindow(form->Handle);
        pump();
    }
    // Runs the messages that are waiting, as the message loop would.
    void pump() const {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            if (!form->takeKey(message)) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
    }
    std::unique_ptr<GeneratorState> state = std::make_unique<GeneratorState>();
    std::unique_ptr<AnsweredForm> form;
    std::vector<ErrorReport>& reports() const { return form->reports; }
};

// A player over the shown form from counter `first`, on a clock the test sets, shown.
struct ClockedPlayer {
    ClockedPlayer(const Shown& shown, std::int32_t first)
        : player(shown.state->frameTables, shown.state->tables.palette, first, shown.form->Handle,
                 [this] { return now; }) {
        ShowWindow(player.Handle, SW_SHOWNORMAL);
    }
    std::chrono::nanoseconds now{0};
    Player player;
};

std::wstring textOf(HWND control);
// What `draw` draws into a 32-bit bitmap of `width` x `height`, as 0x00RRGGBB words.
std::vector<std::uint32_t> drawnPixels(int width, int height, const std::function<void(HDC)>& draw);
// What `area` paints, read back through WM_PRINTCLIENT into a 32-bit bitmap of its size.
std::vector<std::uint32_t> paintedPixels(HWND area, int width, int height);
// A frame pixel as a 32-bit bitmap holds it: 0x00RRGGBB.
std::uint32_t packed(Rgb p);
// Whether `area` paints `frame`, each pixel as zoom x zoom; fails at the first that differs.
::testing::AssertionResult paintsFrame(HWND area, const Frame& frame, int zoom);
// What `window` shows on the screen in its client rectangle `r`, read back from its DC.
std::vector<std::uint32_t> shownPixels(HWND window, const RECT& r);
// A key pressed and let go on the control with the focus, as the keyboard sends it; with Shift
// held where `shift`.
void pressKey(UINT key, bool shift = false);
// Runs a thread timer's `hand` on the first shown top-level window of class `kind` (and title
// `title`, where given), from the message loop of the box or window that is up.
void handOnceShown(const wchar_t* kind, const wchar_t* title, std::function<void(HWND)> hand);
// A target palette of white alone.
Palette whitePalette();

// Runs the form's messages until `done` holds, for at most five seconds; whether it held.
template <typename Done> bool pumpUntil(const Shown& shown, Done done) {
    for (int waited = 0; waited < 5000 && !done(); waited += 10) {
        shown.pump();
        Sleep(10);
    }
    return done();
}

} // namespace win32_fixture
