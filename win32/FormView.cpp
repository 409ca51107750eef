/*
 * Carries out on the main window what its actions ask for: modal questions whose answers are
 * returned, and output to the status bar, the memo and the images. The player and the texture view
 * are separate windows, made when first opened and then reused through player_ and texture_.
 * Updates meant for either of them do nothing while it has not been made. Watching the image is
 * passed on to watch_, which must exist before watch() or pollsAlone() is called.
 */
#include "CompareDialog.h"
#include "CreditsWatch.h"
#include "FileDialogs.h"
#include "KeyTable.h"
#include "Player.h"
#include "PreviewExport.h"
#include "TImage.h"
#include "Text.h"
#include "TextureView.h"
#include "Unit1.h"
#include "WindowPlacement.h"
#include "menu_table.h"
#include "sample_copy.h"

#include <commctrl.h>

// The window as the view of the window's actions: what they ask, with Windows' own dialogs; what
// they show, in the window's controls and windows.

namespace {

// The credits image's kept corner, as Image2 shows it.
Picture32 creditsPicture(const Bitmap& credits) {
    // Only the kept width and height are copied, row by row without padding. The mask clears the
    // top byte of each word, so that 0xFF102030 would be stored as 0x00102030.
    Picture32 picture{credits.keptWidth(), credits.keptHeight(), {}};
    picture.pixels.resize(static_cast<std::size_t>(picture.width) * picture.height);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            picture.pixels[static_cast<std::size_t>(y) * picture.width + x] =
                credits.at(x, y) & 0xFFFFFF;
    return picture;
}

std::filesystem::path folderOfProgram() {
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        // A full buffer means the name was cut, so the size is doubled, from 260 to 520 and on,
        // until the name fits with room to spare. A failure returns 0 and ends as an empty path.
        const DWORD length =
            GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (length < name.size()) {
            name.resize(length);
            return std::filesystem::path(name).parent_path();
        }
        name.resize(name.size() * 2);
    }
}

// The sample shipped beside the program in `folder`, or in share/invmap beside it.
std::filesystem::path installedSampleOf(const std::filesystem::path& folder) {
    const std::filesystem::path beside = folder / CreditsFileName;
    std::error_code unknown;
    // The error code makes an unreadable or missing path count as no file, so the search goes on
    // instead of throwing.
    if (std::filesystem::is_regular_file(beside, unknown))
        return beside;
    return installedSampleIn({}, folder);
}

} // namespace

void TForm1::showKeys(const std::vector<KeyRow>& rows) {
    showKeyTable(Handle, wide(windowTitleOf(MenuCommand::Shortcuts)).c_str(), rows);
}

void TForm1::showAbout(const std::vector<std::string>& paragraphs) {
    std::string text;
    for (const std::string& paragraph : paragraphs)
        text += (text.empty() ? "" : "\n\n") + paragraph;
    MessageBoxW(Handle, wide(text).c_str(), wide(windowTitleOf(MenuCommand::About)).c_str(), MB_OK);
}

void TForm1::quit() {
    // Posted, not sent: the calling action returns to the message loop before the window handles
    // its closing.
    PostMessageW(Handle, WM_CLOSE, 0, 0);
}

std::optional<FileAnswer> TForm1::askForFile(const FileQuestion& question) {
    // The leading :: picks the free function; without it the method would not reach the dialog, as
    // its own name hides the other. The same holds for the folder, export and compare questions.
    return ::askForFile(Handle, question);
}

std::optional<std::filesystem::path> TForm1::askForFolder(const std::string& title,
                                                          const std::filesystem::path& start) {
    return ::askForFolder(Handle, wide(title).c_str(), start);
}

// The user's profile, which holds Documents, and Documents, as Windows names them.
WindowView::UserFolders TForm1::userFolders() const {
    return {knownFolder(FOLDERID_Profile), knownFolder(FOLDERID_Documents)};
}

bool TForm1::askYesNo(const std::string& title, const std::string& question) {
    // No is the default button, so Return pressed by habit declines. A box that could not be shown
    // counts as no as well.
    return MessageBoxW(Handle, wide(question).c_str(), wide(title).c_str(),
                       MB_YESNO | MB_DEFBUTTON2) == IDYES;
}

WayOn TForm1::report(const ErrorReport& report) {
    return askWayOn(Handle, report);
}

std::optional<ExportChoice> TForm1::askExportOptions(const TableState& tables,
                                                     const ExportChoice& offered) {
    return ::askExportOptions(Handle, tables, offered);
}

std::string TForm1::withProgress(const std::string& text, int steps, const Work& work) {
    return showingProgress(Handle, wide(text), steps, work);
}

std::optional<CompareChoice> TForm1::askCompareOptions(const CompareChoice& offered) {
    return ::askCompareOptions(Handle, offered);
}

void TForm1::awaitWork(BackgroundWork& work) {
    awaitingWork(Handle, wide(windowTitleOf(MenuCommand::Compare)), work);
}

void TForm1::showStatus(StatusPart part, const std::string& text, const std::string& full) {
    const auto index = static_cast<WPARAM>(part);
    // The converted text is a temporary that lives to the end of the statement. That is enough,
    // because SendMessageW returns only after the bar has handled the message.
    SendMessageW(StatusBar, SB_SETTEXTW, index, reinterpret_cast<LPARAM>(wide(text).c_str()));
    // Shown where the part cuts its text.
    SendMessageW(StatusBar, SB_SETTIPTEXTW, index, reinterpret_cast<LPARAM>(wide(full).c_str()));
    layOutStatusBar(); // the parts sized to their texts
}

void TForm1::showCredits(const Bitmap* credits) {
    // Without an image an empty picture is set, in place of the one shown before.
    setPicture(Image2, credits ? creditsPicture(*credits) : Picture32{}, scale_);
}

void TForm1::showFrame(const Frame* frame) {
    setPicture(Image3, frame ? framePicture(*frame) : Picture32{}, scale_);
}

// The program's lines are no edit of the user's: appended without an undo step.
void TForm1::appendLine(const std::string& line) {
    const int length = GetWindowTextLengthW(Memo1);
    // The break goes before the line and only after existing text, so the memo neither starts nor
    // ends with an empty line.
    const std::wstring text = (length > 0 ? L"\r\n" : L"") + wide(line);
    // An empty selection at the end makes the replacement an insertion; otherwise it would
    // overwrite whatever the user has selected.
    SendMessageW(Memo1, EM_SETSEL, length, length);
    SendMessageW(Memo1, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
}

// Null while the player has not been made, is hidden or is minimised. The pointer leads into the
// player itself, so it is valid only as long as the player is.
const PlayerState* TForm1::shownPlayer() const {
    return player_ && IsWindowVisible(player_->Handle) && !IsIconic(player_->Handle)
               ? &player_->state()
               : nullptr;
}

void TForm1::openPlayer(std::int32_t first) {
    // A new player starts at `first`. An existing one goes there only if playStartsAgain() says
    // so, and isSeen() has to be asked before the window is shown below.
    if (!player_)
        player_ =
            std::make_unique<Player>(state_.frameTables, state_.tables.palette, first, Handle);
    else if (playStartsAgain(player_->state(), first, player_->isSeen()))
        player_->playFrom(first);
    showWhereItWas(player_->Handle, Handle);
    SetForegroundWindow(player_->Handle);
    player_->refresh();
}

void TForm1::refreshPlayer() {
    if (player_)
        player_->refresh();
}

void TForm1::showComparison(const FrameMatch& match, const std::string& told) {
    if (player_)
        player_->showComparison(match, wide(told));
}

void TForm1::openTextureView() {
    if (!texture_)
        texture_ = std::make_unique<TextureView>(Handle);
    showWhereItWas(texture_->Handle, Handle);
    SetForegroundWindow(texture_->Handle);
}

void TForm1::showTextureSamples(const TextureSamples& samples, bool read,
                                const std::vector<std::string>& notes) {
    // Samples that arrive before the view is first opened are dropped here, not stored.
    if (texture_)
        texture_->showSamples(samples, read, notes);
}

void TForm1::watch(const std::filesystem::path& image) {
    watch_->watch(image);
}

bool TForm1::pollsAlone() const {
    return watch_->isPolling();
}

std::filesystem::path TForm1::installedSample() const {
    return installedSampleOf(programFolder());
}

std::filesystem::path TForm1::programFolder() const {
    return folderOfProgram();
}

std::wstring TForm1::statusPart(int part) const {
    // The low word is the length, the high word the drawing style. A text of 5 characters gets a
    // buffer of 6, as the message writes a null too, and is cut back to 5.
    const auto length = LOWORD(SendMessageW(StatusBar, SB_GETTEXTLENGTHW, part, 0));
    std::wstring text(length + 1u, L'\0');
    SendMessageW(StatusBar, SB_GETTEXTW, part, reinterpret_cast<LPARAM>(text.data()));
    text.resize(length);
    return text;
}

std::wstring TForm1::statusTip(int part) const {
    std::wstring text(4096, L'\0');
    // The bar has no message for a tip's length, so the buffer is fixed and its size goes in the
    // high word beside the part. The text is then cut at its null.
    SendMessageW(StatusBar, SB_GETTIPTEXTW, MAKEWPARAM(part, text.size()),
                 reinterpret_cast<LPARAM>(text.data()));
    text.resize(wcslen(text.c_str()));
    return text;
}
