#pragma once
// invmap's main window and the generator state it works on.

#include "CommandLine.h"
#include "MainMenu.h"
#include "generator.h"
#include "startup_run.h"
#include "window_actions.h"
#include "window_view.h"

#include <QMainWindow>
#include <filesystem>
#include <memory>

class CreditsWatcher;
class Player;
class TextureView;
class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class StatusReport;
class TButton;
class TImage;

// The artist's loop: the start-up sequence runs again on request, on the same credits image (F5,
// or by itself once the image is saved again) or on another one, a bitmap or a PNG of any name
// (Ctrl+O, "Open..." in the box that says the credits image could not be read, or a copy of the
// installed sample). Each run starts from a zero generator state, as a new program would, and
// keeps Memo1's lines; a run on a save keeps the frame counter too, and draws the frame shown
// again with the new texture, so the artist stays where they are in the loop.
// The client area holds the eight controls at their designed places; the menu bar lies above
// it and the status bar below, and it scrolls where the screen is too small for it.
class TForm1 : public QMainWindow, private WindowView {
    Q_OBJECT

public:
    // Runs the start-up sequence in `start`'s folder before returning, so before the window is
    // first shown.
    explicit TForm1(GeneratorState& state, StartFolder start = {}, QWidget* parent = nullptr);
    ~TForm1() override;

    TImage* Image1 = nullptr;
    TImage* Image2 = nullptr;
    TButton* Button1 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    TImage* Image3 = nullptr;
    TButton* Button2 = nullptr;
    QLineEdit* MaskEdit1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;

    void FormCreate(QObject* sender);
    void Button1Click(QObject* sender);
    void Button2Click(QObject* sender);
    void NewCreditsImage();     // Ctrl+N: writes a credits image to draw in, and starts on it
    void OpenCreditsImage();    // Ctrl+O: asks for a credits image and starts again with it
    void ReloadCreditsImage();  // F5: reads the same credits image again
    void StartFromSample();     // copies the sample into a folder the user chooses, starts there
    void ChooseTablesFolder();  // asks where the tables go, reading the image from where it is
    void ReloadSavedImage();    // the image saved again: F5, but only once the new file reads
    void ReloadOnSave(bool on); // View > Reload on save, on or off
    void Play();                // opens the player at the current frame counter
    void ShowTexture();         // the texture's 8 x 8 texels enlarged, with the check in full
    void ExportPreview();       // writes a GIF or PNG from the current counter, as the player zooms
    void CompareWithScreenshot(); // finds the frame in a screenshot of the target, in the player
    void SaveTargetPalette();     // the five target colours as a paint program's palette file

    QWidget* clientArea() const { return client_; }
    const MenuActions& menuActions() const { return menu_; }
    const StatusReport& status() const { return *status_; }
    Player* player() const { return player_; }            // none until first opened
    TextureView* textureView() const { return texture_; } // none until first opened
    CreditsWatcher* creditsWatcher() const { return watcher_; }
    const std::filesystem::path& folder() const { return placeInUse().folder; } // empty: working
    const CreditsPlace& placeInUse() const { return actions_.place(); } // the image and folder

private:
    void createClientArea();
    void createControls();
    void connectEvents();
    void fitToScreen();
    void addMainKeys(QWidget* window);

    // What the window's actions ask and show, with Qt's dialogs and the window's controls.
    std::optional<FileAnswer> askForFile(const FileQuestion& question) override;
    std::optional<std::filesystem::path> askForFolder(const std::string& title,
                                                      const std::filesystem::path& start) override;
    UserFolders userFolders() const override;
    bool askYesNo(const std::string& title, const std::string& question) override;
    WayOn report(const ErrorReport& report) override;
    std::optional<ExportChoice> askExportOptions(const TableState& tables,
                                                 const ExportChoice& offered) override;
    std::string withProgress(const std::string& text, int steps, const Work& work) override;
    std::optional<CompareChoice> askCompareOptions(const CompareChoice& offered) override;
    void awaitWork(BackgroundWork& work) override;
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

    GeneratorState& state_;
    WindowActions actions_;
    QWidget* client_ = nullptr;
    MenuActions menu_{};
    std::unique_ptr<StatusReport> status_;
    CreditsWatcher* watcher_ = nullptr;
    Player* player_ = nullptr;
    TextureView* texture_ = nullptr;
};
