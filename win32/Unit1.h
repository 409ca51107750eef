#pragma once
// invmap's main window on Windows' own controls and the generator state it works on: the same
// client area, start-up, "Generate" and "Test" as the Qt window, from the same window logic
// (window/), with Windows' buttons, edit fields, memo, check box, menu bar and status bar.
// The client area holds the eight controls at their designed places, scaled by the monitor's
// factor; the menu bar lies above it and the status bar below.

#include "command_line.h"
#include "generator.h"
#include "startup_run.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class CreditsWatch;
struct FileAnswer;
struct FileQuestion;
class Player;
class TextureView;
#include <windows.h>

// What the error report's box is answered with: the way on chosen, WayOn::None for Close.
using ReportAnswerer = std::function<WayOn(const ErrorReport&)>;

class TForm1 {
public:
    // Makes the window and runs the start-up sequence in `start`'s folder before returning, so
    // before the window is first shown. `answer` replaces the task dialog (tests). Throws
    // std::runtime_error where Windows cannot make the window or a control.
    TForm1(GeneratorState& state, StartFolder start, HINSTANCE instance,
           ReportAnswerer answer = {});
    ~TForm1();
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    HWND Handle = nullptr;
    HWND Image1 = nullptr;
    HWND Image2 = nullptr;
    HWND Button1 = nullptr;
    HWND Memo1 = nullptr;
    HWND Image3 = nullptr;
    HWND Button2 = nullptr;
    HWND MaskEdit1 = nullptr;
    HWND CheckBox1 = nullptr;
    HWND StatusBar = nullptr;

    void FormCreate(void* sender);
    void Button1Click(void* sender);
    void Button2Click(void* sender);
    void NewCreditsImage();       // Ctrl+N: a credits image to draw in, then the start-up on it
    void OpenCreditsImage();      // Ctrl+O
    void SaveTargetPalette();     // the five target colours as a paint program's palette file
    void CompareWithScreenshot(); // finds the frame in a screenshot of the target, in the player
    void ReloadCreditsImage();    // F5
    void StartFromSample();       // copies the sample beside the program into a chosen folder
    void ChooseTablesFolder();
    void ReloadSavedImage();    // the image saved again: F5, but only once the new file reads
    void ReloadOnSave(bool on); // View > Reload on save, on or off
    void Play();                // Ctrl+P: the player, from the frame counter
    Player* player() const { return player_.get(); } // none until first opened
    void ShowTexture(); // Ctrl+T: the texels enlarged, with the texture check in full
    TextureView* textureView() const { return texture_.get(); } // none until first opened
    // Ctrl+E: the seamless loop from the player's counter at its zoom and in its colours, or
    // from the window's at 1:1, as the options dialog then shapes it; `chosen` answers the save
    // dialog and `whileOpen` the options (tests).
    void ExportPreview(const std::function<std::wstring(const std::filesystem::path&)>& chosen = {},
                       const std::function<void(HWND)>& whileOpen = {});

    // Takes the window's keys (the menu's and the dialog keys: Tab, Return, Space); whether
    // the message was one of them.
    bool takeKey(MSG& message);
    // Who answers the file dialogs of New credits image and Save the target palette: Windows'
    // own dialog, or a test.
    using FileAsker = std::function<std::optional<FileAnswer>(const FileQuestion&)>;
    void setFileAsker(FileAsker asker) { askFile_ = std::move(asker); }
    const CreditsPlace& placeInUse() const { return place_; }
    std::wstring statusPart(int part) const; // 0 the place, 1 the outcome, 2 the texture check
    HWND control(const char* name) const;    // one of the eight, by its name
    int scale() const { return scale_; }     // device pixels a designed pixel, 1 at 96 DPI

private:
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
    void createControls();
    void placeControls();
    void changeDpi(int dpi, const RECT& suggested);
    void release();
    void createMenuAndStatusBar();
    void fitToScreen();
    void layOutStatusBar();
    void command(int id);
    template <typename ChooseFolder> void startUpGuarded(ChooseFolder chooseFolder);
    void showStartUp(const StartUpOutcome& outcome);
    void showTextureView();
    void reportFailure(const StartUpOutcome& outcome);
    void showError(const std::string& text);
    void showOutcome(const std::wstring& text);
    void appendToMemo(const std::string& line);

    GeneratorState& state_;
    const StartFolder start_;
    HINSTANCE instance_;
    ReportAnswerer answer_;
    CreditsPlace place_;
    HFONT font_ = nullptr;
    HACCEL keys_ = nullptr;
    std::unique_ptr<CreditsWatch> watch_;
    std::unique_ptr<Player> player_;
    std::unique_ptr<TextureView> texture_;
    StartUpOutcome lastStartUp_; // what the texture view shows
    FileAsker askFile_;
    int dpi_ = 96;
    int scale_ = 1;
};
