#pragma once
// invmap's main window on Windows' own controls and the generator state it works on: the same
// client area, start-up, "Generate" and "Test" as the Qt window, from the same window logic
// (window/), with Windows' buttons, edit fields, memo, check box, menu bar and status bar.
// The client area holds the eight controls at their designed places, scaled by the monitor's
// factor; the menu bar lies above it and the status bar below.

#include "BaseWindow.h"
#include "command_line.h"
#include "generator.h"
#include "startup_run.h"
#include "window_actions.h"
#include "window_view.h"

#include <memory>
#include <optional>
#include <string>

class CreditsWatch;
class Player;
class TextureView;
#include <windows.h>

// The window is the view of the window's actions: what they ask, it asks with Windows' own
// dialogs, and a test answers instead by overriding the asking.
class TForm1 : public WindowView, public BaseWindow<TForm1> {
public:
    // Makes the window; FormCreate() then runs the start-up sequence in `start`'s folder, before
    // the window is first shown. Throws std::runtime_error where Windows cannot make the window
    // or a control.
    TForm1(GeneratorState& state, StartFolder start, HINSTANCE instance);
    ~TForm1() override;
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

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
    // from the window's at 1:1, as the options dialog then shapes it.
    void ExportPreview();

    // Takes the window's keys (the menu's and the dialog keys: Tab, Return, Space); whether
    // the message was one of them.
    bool takeKey(MSG& message);
    HACCEL accelerators() const { return keys_; } // the menu's keys
    const CreditsPlace& placeInUse() const { return actions_.place(); }
    std::wstring statusPart(int part) const; // 0 the place, 1 the outcome, 2 the texture check
    std::wstring statusTip(int part) const;  // what the part holds in full
    HWND control(const char* name) const;    // one of the eight, by its name
    int scale() const { return scale_; }     // device pixels a designed pixel, 1 at 96 DPI
    // Fits the window into `work`, a monitor's work area, the client area scrolling where the
    // designed one does not fit.
    void fitInto(const RECT& work);

protected:
    // The asking, with Windows' own dialogs.
    std::optional<FileAnswer> askForFile(const FileQuestion& question) override;
    std::optional<std::filesystem::path> askForFolder(const std::string& title,
                                                      const std::filesystem::path& start) override;
    UserFolders userFolders() const override;
    bool askYesNo(const std::string& title, const std::string& question) override;
    WayOn report(const ErrorReport& report) override;
    std::optional<ExportChoice> askExportOptions(const TableState& tables,
                                                 const ExportChoice& offered) override;
    std::string withProgress(const std::string& text, int steps, const Work& work) override;
    std::filesystem::path programFolder() const override; // invmap.exe's
    std::optional<CompareChoice> askCompareOptions(const CompareChoice& offered) override;
    void awaitWork(BackgroundWork& work) override;

private:
    // The showing, in the window's controls and windows.
    void showStatus(StatusPart part, const std::string& text, const std::string& full) override;
    void showCredits(const Bitmap* credits) override;
    void showFrame(const Frame* frame) override;
    void appendLine(const std::string& line) override;
    const PlayerState* shownPlayer() const override;
    void openPlayer(std::int32_t first) override;
    void refreshPlayer() override;
    void showComparison(const FrameMatch& match, const std::string& told) override;
    void openTextureView() override;
    void showTextureSamples(const TextureSamples& samples, bool read,
                            const std::vector<std::string>& notes) override;
    void watch(const std::filesystem::path& image) override;
    bool pollsAlone() const override;
    std::filesystem::path installedSample() const override;
    void showKeys(const std::vector<KeyRow>& rows) override;
    void showAbout(const std::vector<std::string>& paragraphs) override;
    void quit() override;
    void setReloadOnSave(bool on) override;

    friend class BaseWindow<TForm1>;
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT dispatch(UINT message, WPARAM wParam, LPARAM lParam);
    void createControls();
    void placeControls();
    void moveControls();
    void updateScrollBars();
    void scroll(int bar, int code);
    void scrollTo(int bar, int at);
    void scrollIntoView(HWND control);
    void changeDpi(int dpi, const RECT& suggested);
    void release();
    void createMenuAndStatusBar();
    void fitToScreen();
    void layOutStatusBar();
    void command(int id);
    void keepFocus(bool activated);
    bool tabOutOfMemo(const MSG& message);

    GeneratorState& state_;
    WindowActions actions_;
    HINSTANCE instance_;
    HFONT font_ = nullptr;
    HACCEL keys_ = nullptr;
    std::unique_ptr<CreditsWatch> watch_;
    std::unique_ptr<Player> player_;
    std::unique_ptr<TextureView> texture_;
    HWND focused_ = nullptr; // the control with the focus when the window was last left
    int dpi_ = 96;
    int scale_ = 1;
    // How far the client area is scrolled, in device pixels, where it is smaller than designed.
    int scrollX_ = 0, scrollY_ = 0;
    bool scrolling_ = false; // the scroll bars being set, which sizes the client area again
};
