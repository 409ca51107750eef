#include "Unit1.h"

#include "CreditsWatch.h"
#include "FileDialogs.h"
#include "Icon.h"
#include "Player.h"
#include "PreviewExport.h"
#include "TImage.h"
#include "Text.h"
#include "TextureView.h"
#include "WindowClass.h"
#include "compare.h"
#include "credits_template.h"
#include "file_error.h"
#include "layout.h"
#include "loop.h"
#include "sample_copy.h"
#include "target_palette.h"

#include <commctrl.h>
#include <exception>
#include <optional>
#include <shellapi.h>
#include <stdexcept>
#include <utility>

namespace {

const wchar_t* const FormClass = L"TForm1";

enum MenuId {
    NewImageId = 100,
    OpenId,
    SavePaletteId,
    CompareId,
    ReloadId,
    StartSampleId,
    ExportId,
    QuitId,
    ReloadOnSaveId,
    PlayId,
    TextureId,
    ShortcutsId,
    AboutId,
};
constexpr int ControlIdBase = 10; // + the control's index in Controls

// The form's handle of each control, in the order of Controls.
constexpr HWND TForm1::*ControlHandles[] = {&TForm1::Image1,    &TForm1::Image2,   &TForm1::Button1,
                                            &TForm1::Memo1,     &TForm1::Image3,   &TForm1::Button2,
                                            &TForm1::MaskEdit1, &TForm1::CheckBox1};
static_assert(std::size(ControlHandles) == Controls.size());
constexpr int WayOnIdBase = 300; // + the way on's index in the report

// A designed length in device pixels at `dpi`.
int scaled(int length, int dpi) {
    return MulDiv(length, dpi, 96);
}

const wchar_t* classOf(ControlKind kind) {
    switch (kind) {
    case ControlKind::Image:
        return TImageClass;
    case ControlKind::Button:
    case ControlKind::CheckBox:
        return L"BUTTON";
    case ControlKind::Memo:
    case ControlKind::MaskEdit:
        break;
    }
    return L"EDIT";
}

DWORD styleOf(ControlKind kind) {
    constexpr DWORD Child = WS_CHILD | WS_VISIBLE;
    switch (kind) {
    case ControlKind::Image:
        return Child;
    case ControlKind::Button:
        return Child | WS_TABSTOP | BS_PUSHBUTTON;
    case ControlKind::CheckBox:
        return Child | WS_TABSTOP | BS_AUTOCHECKBOX;
    case ControlKind::Memo:
        return Child | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN;
    case ControlKind::MaskEdit:
        break;
    }
    return Child | WS_TABSTOP | ES_NUMBER | ES_AUTOHSCROLL;
}

DWORD extendedStyleOf(ControlKind kind) {
    return kind == ControlKind::Memo || kind == ControlKind::MaskEdit ? WS_EX_CLIENTEDGE : 0;
}

// The credits image's kept corner, as Image2 shows it.
Picture32 creditsPicture(const Bitmap& credits) {
    Picture32 picture{credits.keptWidth(), credits.keptHeight(), {}};
    picture.pixels.resize(static_cast<std::size_t>(picture.width) * picture.height);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            picture.pixels[static_cast<std::size_t>(y) * picture.width + x] =
                credits.at(x, y) & 0xFFFFFF;
    return picture;
}

// What Windows says of its last failure, after what failed: "Image1 cannot be made: ...".
std::runtime_error windowsError(const std::string& what) {
    const DWORD error = GetLastError();
    wchar_t* text = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                       FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, error, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    std::string reason = text ? utf8(text) : "error " + std::to_string(error);
    LocalFree(text);
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r'))
        reason.pop_back();
    return std::runtime_error(what + " cannot be made: " + reason);
}

std::filesystem::path programFolder() {
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (length < name.size()) {
            name.resize(length);
            return std::filesystem::path(name).parent_path();
        }
        name.resize(name.size() * 2);
    }
}

// The sample shipped beside the program, or in share/invmap beside its folder.
std::filesystem::path installedSample() {
    const std::filesystem::path folder = programFolder();
    const std::filesystem::path beside = folder / CreditsFileName;
    std::error_code unknown;
    if (std::filesystem::is_regular_file(beside, unknown))
        return beside;
    return installedSampleIn({}, folder);
}

// The task dialog of an error report: its text, what the user can do, the ways on as buttons
// and Close.
WayOn askWayOn(HWND owner, const ErrorReport& report) {
    const std::wstring text = wide(report.text), informative = wide(report.informative);
    std::vector<std::wstring> labels;
    std::vector<TASKDIALOG_BUTTON> buttons;
    for (const WayOnButton& way : report.ways)
        labels.push_back(wide(way.label));
    for (std::size_t i = 0; i < labels.size(); ++i)
        buttons.push_back({WayOnIdBase + static_cast<int>(i), labels[i].c_str()});
    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof config;
    config.hwndParent = owner;
    config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION;
    config.dwCommonButtons = TDCBF_CLOSE_BUTTON;
    config.pszWindowTitle = L"invmap";
    config.pszMainIcon = TD_ERROR_ICON;
    config.pszMainInstruction = text.c_str();
    config.pszContent = informative.empty() ? nullptr : informative.c_str();
    config.cButtons = static_cast<UINT>(buttons.size());
    config.pButtons = buttons.empty() ? nullptr : buttons.data();
    int pressed = IDCLOSE;
    if (FAILED(TaskDialogIndirect(&config, &pressed, nullptr, nullptr)))
        MessageBoxW(owner, text.c_str(), L"invmap", MB_OK | MB_ICONERROR);
    const int way = pressed - WayOnIdBase;
    return way >= 0 && way < static_cast<int>(report.ways.size()) ? report.ways[way].way
                                                                  : WayOn::None;
}

} // namespace

TForm1::TForm1(GeneratorState& state, StartFolder start, HINSTANCE instance, ReportAnswerer answer)
    : state_(state), start_(std::move(start)), instance_(instance), answer_(std::move(answer)),
      askFile_([this](const FileQuestion& question) { return askForFile(Handle, question); }) {
    INITCOMMONCONTROLSEX common{sizeof common, ICC_STANDARD_CLASSES | ICC_BAR_CLASSES};
    InitCommonControlsEx(&common);
    registerTImage();
    registerWindowClass(FormClass, windowProc);
    Handle = CreateWindowExW(WS_EX_CONTROLPARENT | WS_EX_ACCEPTFILES, FormClass,
                             wide(FormCaption).c_str(), WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                             DesignedFrame.x, DesignedFrame.y, DesignedFrame.width,
                             DesignedFrame.height, nullptr, nullptr, instance, this);
    if (!Handle)
        throw windowsError("The window");
    const UINT dpi = GetDpiForWindow(Handle);
    dpi_ = dpi ? static_cast<int>(dpi) : 96;
    scale_ = std::max(1, dpi_ / 96);
    setIcons(Handle, scale_);
    try {
        createMenuAndStatusBar();
        createControls();
        watch_ = std::make_unique<CreditsWatch>(Handle);
    } catch (...) {
        release();
        throw;
    }
    fitToScreen();
    FormCreate(this);
}

TForm1::~TForm1() {
    release();
}

void TForm1::release() {
    watch_.reset(); // its thread ends before the window it tells
    player_.reset();
    texture_.reset();
    if (Handle)
        DestroyWindow(Handle);
    Handle = nullptr;
    if (font_)
        DeleteObject(font_);
    font_ = nullptr;
    if (keys_)
        DestroyAcceleratorTable(keys_);
    keys_ = nullptr;
}

void TForm1::createMenuAndStatusBar() {
    HMENU bar = CreateMenu();
    HMENU file = CreatePopupMenu();
    AppendMenuW(file, MF_STRING, NewImageId, L"&New credits image\u2026\tCtrl+N");
    AppendMenuW(file, MF_STRING, OpenId, L"&Open\u2026\tCtrl+O");
    AppendMenuW(file, MF_STRING, StartSampleId, L"Start from the &sample\u2026");
    AppendMenuW(file, MF_STRING, ReloadId, L"&Reload\tF5");
    AppendMenuW(file, MF_STRING, ExportId, L"&Export preview\u2026\tCtrl+E");
    AppendMenuW(file, MF_STRING, CompareId, L"&Compare with a screenshot\u2026");
    AppendMenuW(file, MF_STRING, SavePaletteId, L"Save the target &palette\u2026");
    AppendMenuW(file, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(file, MF_STRING, QuitId, L"&Quit\tCtrl+Q");
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), L"&File");
    HMENU view = CreatePopupMenu();
    AppendMenuW(view, MF_STRING | MF_CHECKED, ReloadOnSaveId, L"Reload on &save");
    AppendMenuW(view, MF_STRING, PlayId, L"&Play\tCtrl+P");
    AppendMenuW(view, MF_STRING, TextureId, L"&Texture\tCtrl+T");
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(view), L"&View");
    HMENU help = CreatePopupMenu();
    AppendMenuW(help, MF_STRING, ShortcutsId, L"&Keyboard shortcuts\tF1");
    AppendMenuW(help, MF_STRING, AboutId, L"&About invmap");
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(help), L"&Help");
    SetMenu(Handle, bar);
    ACCEL keys[] = {
        {FVIRTKEY | FCONTROL, 'N', NewImageId},
        {FVIRTKEY | FCONTROL, 'O', OpenId},
        {FVIRTKEY, VK_F5, ReloadId},
        {FVIRTKEY | FCONTROL, 'E', ExportId},
        {FVIRTKEY | FCONTROL, 'P', PlayId},
        {FVIRTKEY | FCONTROL, 'T', TextureId},
        {FVIRTKEY | FCONTROL, 'Q', QuitId},
        {FVIRTKEY, VK_F1, ShortcutsId},
    };
    keys_ = CreateAcceleratorTableW(keys, static_cast<int>(std::size(keys)));
    StatusBar = CreateWindowExW(0, STATUSCLASSNAMEW, nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 0, 0,
                                Handle, nullptr, instance_, nullptr);
    if (!StatusBar)
        throw windowsError("The status bar");
}

void TForm1::createControls() {
    // In the designed order, which is also the Tab key's among those that take the focus.
    for (std::size_t i = 0; i < Controls.size(); ++i) {
        const ControlPlace& designed = Controls[i];
        HWND made = CreateWindowExW(
            extendedStyleOf(designed.kind), classOf(designed.kind),
            designed.caption ? wide(designed.caption).c_str() : L"", styleOf(designed.kind), 0, 0,
            0, 0, Handle, reinterpret_cast<HMENU>(static_cast<INT_PTR>(ControlIdBase + i)),
            instance_, nullptr);
        if (!made)
            throw windowsError(designed.name);
        this->*ControlHandles[i] = made;
    }
    SendMessageW(MaskEdit1, EM_LIMITTEXT, MaskEditDigits, 0);
    placeControls();
    SetFocus(Button1);
}

// The controls at their designed places and the font at its size, at the window's DPI.
void TForm1::placeControls() {
    LOGFONTW face{};
    face.lfHeight = -scaled(ControlFontPixels, dpi_);
    face.lfCharSet = DEFAULT_CHARSET;
    wcsncpy(face.lfFaceName, wide(ControlFontFamily).c_str(), LF_FACESIZE - 1);
    HFONT font = CreateFontIndirectW(&face);
    SendMessageW(StatusBar, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    for (std::size_t i = 0; i < Controls.size(); ++i) {
        const Rect& r = Controls[i].place;
        HWND control = this->*ControlHandles[i];
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        MoveWindow(control, scaled(r.x, dpi_), scaled(r.y, dpi_), scaled(r.width, dpi_),
                   scaled(r.height, dpi_), TRUE);
    }
    if (font_)
        DeleteObject(font_);
    font_ = font;
}

// The window moved to a monitor of another DPI, or its scaling changed: everything scales
// again, the pictures by the new whole factor, into the place Windows suggests.
void TForm1::changeDpi(int dpi, const RECT& suggested) {
    dpi_ = dpi;
    scale_ = std::max(1, dpi_ / 96);
    setIcons(Handle, scale_);
    placeControls();
    SetWindowPos(Handle, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    setPicture(Image2,
               state_.tables.credits.empty() ? Picture32{} : creditsPicture(state_.tables.credits),
               scale_);
    setPicture(Image3, state_.framePicture ? framePicture(*state_.framePicture) : Picture32{},
               scale_);
}

// The designed frame grown by the menu and status bars, moved onto the monitor's work area.
void TForm1::fitToScreen() {
    RECT status;
    GetWindowRect(StatusBar, &status);
    RECT frame{0, 0, scaled(ClientWidth, dpi_),
               scaled(ClientHeight, dpi_) + (status.bottom - status.top)};
    AdjustWindowRectExForDpi(&frame, WS_OVERLAPPEDWINDOW, TRUE, WS_EX_CONTROLPARENT,
                             static_cast<UINT>(dpi_));
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    MONITORINFO monitor{sizeof monitor, {}, {}, 0};
    GetMonitorInfoW(MonitorFromWindow(Handle, MONITOR_DEFAULTTOPRIMARY), &monitor);
    const RECT& work = monitor.rcWork;
    const Point at =
        fittedPosition({DesignedFrame.x, DesignedFrame.y, width, height},
                       {work.left, work.top, work.right - work.left, work.bottom - work.top});
    SetWindowPos(Handle, nullptr, at.x, at.y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CALLBACK TForm1::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* form = static_cast<TForm1*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
        form->Handle = window;
    }
    auto* form = reinterpret_cast<TForm1*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!form)
        return DefWindowProcW(window, message, wParam, lParam);
    // No exception may cross the message loop: whatever a handler throws ends that handler.
    try {
        return form->handle(message, wParam, lParam);
    } catch (const std::exception& error) {
        form->showError(error.what());
    } catch (...) {
        form->showError("Unknown error");
    }
    return 0;
}

LRESULT TForm1::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        command(LOWORD(wParam));
        return 0;
    case WM_TIMER:
    case CreditsWatch::ChangedMessage:
        if (watch_ && watch_->handle(message, wParam))
            ReloadSavedImage();
        return 0;
    case WM_DPICHANGED:
        changeDpi(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
        return 0;
    case WM_SIZE:
        SendMessageW(StatusBar, WM_SIZE, 0, 0);
        layOutStatusBar();
        return 0;
    case WM_DROPFILES: {
        auto* drop = reinterpret_cast<HDROP>(wParam);
        std::wstring name(DragQueryFileW(drop, 0, nullptr, 0) + 1, L'\0');
        DragQueryFileW(drop, 0, name.data(), static_cast<UINT>(name.size()));
        DragFinish(drop);
        name.resize(name.size() - 1);
        const std::filesystem::path dropped(name);
        startUpGuarded([this, &dropped] { place_ = creditsPlace(dropped); });
        return 0;
    }
    case WM_CLOSE:
        DestroyWindow(Handle);
        return 0;
    case WM_DESTROY:
        Handle = nullptr;
        PostQuitMessage(0);
        return 0;
    default:
        break;
    }
    return DefWindowProcW(Handle, message, wParam, lParam);
}

// The three parts: the place and the outcome share what the texture check leaves.
void TForm1::layOutStatusBar() {
    RECT client;
    GetClientRect(Handle, &client);
    const int width = client.right;
    const int parts[] = {width * 4 / 10, width * 7 / 10, -1};
    SendMessageW(StatusBar, SB_SETPARTS, 3, reinterpret_cast<LPARAM>(parts));
}

void TForm1::command(int id) {
    switch (id) {
    case ControlIdBase + 2: // Button1
        Button1Click(Button1);
        break;
    case ControlIdBase + 5: // Button2
        Button2Click(Button2);
        break;
    case IDOK: // Return: the focused button is pressed
        if (HWND focused = GetFocus(); focused == Button1 || focused == Button2)
            SendMessageW(focused, BM_CLICK, 0, 0);
        break;
    case NewImageId:
        NewCreditsImage();
        break;
    case OpenId:
        OpenCreditsImage();
        break;
    case SavePaletteId:
        SaveTargetPalette();
        break;
    case CompareId:
        CompareWithScreenshot();
        break;
    case ReloadId:
        ReloadCreditsImage();
        break;
    case StartSampleId:
        StartFromSample();
        break;
    case QuitId:
        PostMessageW(Handle, WM_CLOSE, 0, 0);
        break;
    case ExportId:
        ExportPreview();
        break;
    case PlayId:
        Play();
        break;
    case TextureId:
        ShowTexture();
        break;
    case ReloadOnSaveId:
        ReloadOnSave(!watch_->isEnabled());
        break;
    case ShortcutsId:
        MessageBoxW(
            Handle,
            L"Ctrl+N\tNew credits image\u2026\nCtrl+O\tOpen\u2026\nF5\tReload\nCtrl+E\tExport "
            L"preview\u2026\nCtrl+Q\tQuit\n"
            L"Ctrl+P\tPlay\nCtrl+T\tTexture\nF1\tKeyboard shortcuts\n"
            L"Tab, Shift+Tab\tThe next or the previous control\n"
            L"Return, Space\tPresses the focused button",
            L"Keyboard shortcuts", MB_OK);
        break;
    case AboutId:
        MessageBoxW(Handle,
                    L"invmap prepares the lookup tables of the plane-inversion texture effect "
                    L"and previews it.",
                    L"About invmap", MB_OK);
        break;
    default:
        break;
    }
}

bool TForm1::takeKey(MSG& message) {
    if (!Handle)
        return false;
    return TranslateAcceleratorW(Handle, keys_, &message) || IsDialogMessageW(Handle, &message);
}

void TForm1::FormCreate(void*) {
    startUpGuarded([this] { place_ = placeToWorkIn(start_); });
}

void TForm1::Button1Click(void*) {
    appendToMemo(generateFrame(state_));
    setPicture(Image3, framePicture(*state_.framePicture), scale_);
}

void TForm1::Button2Click(void*) {
    advanceFrameCounter(state_);
}

// The program's lines are no edit of the user's: appended without an undo step.
void TForm1::appendToMemo(const std::string& line) {
    const int length = GetWindowTextLengthW(Memo1);
    const std::wstring text = (length > 0 ? L"\r\n" : L"") + wide(line);
    SendMessageW(Memo1, EM_SETSEL, length, length);
    SendMessageW(Memo1, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
}

void TForm1::OpenCreditsImage() {
    const std::optional<FileAnswer> chosen =
        askFile_({L"Open credits image",
                  L"Credits images (*.bmp;*.png)\0*.bmp;*.png\0Bitmaps (*.bmp)\0*.bmp\0"
                  L"PNG images (*.png)\0*.png\0",
                  absoluteFolder(place_.folder)});
    if (!chosen)
        return; // cancelled: nothing changes
    startUpGuarded([this, &chosen] { place_ = creditsPlace(chosen->file); });
}

// A credits image to draw in, beside the one worked on by default; invmap then works on it. The
// dialog asks before a file of the name is replaced; a name without an ending becomes a bitmap,
// which replaces nothing.
void TForm1::NewCreditsImage() {
    const std::optional<FileAnswer> chosen =
        askFile_({L"New credits image", L"Bitmaps (*.bmp)\0*.bmp\0PNG images (*.png)\0*.png\0",
                  absoluteFolder(place_.image.parent_path()) / "credits.bmp", true});
    if (!chosen)
        return;
    std::filesystem::path file = chosen->file;
    const bool asked = templateFormatOf(file) != TemplateFormat::None;
    if (!asked)
        file += chosen->filter == 2 ? ".png" : ".bmp";
    try {
        writeCreditsTemplate(file, asked);
    } catch (const std::exception& error) {
        showError(error.what());
        return;
    }
    startUpGuarded([this, &file] { place_ = creditsPlace(file); });
}

// The five target colours for the artist's paint program, beside the credits image by default.
void TForm1::SaveTargetPalette() {
    const std::optional<FileAnswer> chosen =
        askFile_({L"Save the target palette",
                  L"GIMP, Krita, Inkscape and Aseprite palettes (*.gpl)\0*.gpl\0JASC palettes "
                  L"(*.pal)\0*.pal\0Photoshop colour tables (*.act)\0*.act\0",
                  absoluteFolder(place_.folder) / "invmap-target.gpl", true});
    if (!chosen)
        return;
    try {
        refuseCreditsImage(chosen->file, place_.image);
        writeTargetPalette(chosen->file);
        const std::wstring told =
            L"The five target colours written to \"" + wide(displayName(chosen->file)) + L"\"";
        showOutcome(told);
    } catch (const std::exception& error) {
        showError(error.what());
    }
}

void TForm1::ReloadCreditsImage() {
    startUpGuarded([] {});
}

void TForm1::StartFromSample() {
    const std::filesystem::path sample = installedSample();
    if (sample.empty()) {
        showError(FileError(CreditsFileName, "No sample is installed with invmap").what());
        return;
    }
    std::error_code unknown;
    const std::filesystem::path working =
        place_.folder.empty() ? std::filesystem::current_path(unknown) : place_.folder;
    const std::optional<std::filesystem::path> folder =
        askForFolder(Handle, L"Choose a folder for the sample",
                     sampleFolderOffered(working, knownFolder(FOLDERID_Profile),
                                         knownFolder(FOLDERID_Documents), sample));
    if (!folder)
        return;
    const std::filesystem::path copy = sampleCopyIn(*folder);
    if (std::filesystem::exists(copy, unknown) &&
        !std::filesystem::equivalent(copy, sample, unknown) &&
        MessageBoxW(Handle,
                    (folder->wstring() + L" already holds a credits3.bmp. Replace it "
                                         L"with the sample?")
                        .c_str(),
                    L"Replace credits3.bmp?", MB_YESNO | MB_DEFBUTTON2) != IDYES)
        return;
    try {
        if (!std::filesystem::equivalent(copy, sample, unknown))
            copySample(sample, copy);
    } catch (const std::exception& error) {
        showError(error.what());
        return;
    }
    startUpGuarded([this, &copy] { place_ = creditsPlace(copy); });
}

// Never a box: the save may be half done, and the next one is picked up by itself. A file that
// does not read changes nothing.
void TForm1::ReloadSavedImage() {
    watch_->takeAsRead();
    const SavedImageRun run = runStartUpOnSave(state_, place_, installedSample());
    if (!run.changed) {
        showOutcome(wide(outcomeText(run.outcome, place_)));
        return;
    }
    showStartUp(run.outcome);
}

void TForm1::ExportPreview(const std::function<std::wstring(const std::filesystem::path&)>& chosen,
                           const std::function<void(HWND)>& whileOpen) {
    const bool playing = player_ && player_->isSeen();
    const ExportChoice choice =
        exportChoice(suggestedExportName(place_), playing ? &player_->state() : nullptr,
                     state_.frameCounter, place_);
    try {
        const std::string told = exportPreview(Handle, state_.tables, choice, chosen, whileOpen);
        if (!told.empty())
            showOutcome(wide(told));
    } catch (const std::exception& error) {
        showError(error.what());
    }
}

// The screenshot's frame among the loop from the counter the player shows, or the window's:
// shown in the player at the counter found, its differing pixels marked; told in the status bar.
void TForm1::CompareWithScreenshot() {
    const std::optional<FileAnswer> chosen =
        askFile_({L"Compare with a screenshot",
                  L"Screenshots (*.bmp;*.png)\0*.bmp;*.png\0Bitmaps (*.bmp)\0*.bmp\0PNG images "
                  L"(*.png)\0*.png\0",
                  absoluteFolder(place_.folder)});
    if (!chosen)
        return;
    const std::int32_t first =
        player_ && player_->isSeen() ? player_->state().shown : state_.frameCounter;
    const int frames = seamlessLoopFrames(first);
    std::optional<FrameMatch> match;
    try {
        const Bitmap shot = readBitmap(chosen->file, WholeImage);
        match = findFrame(shot, state_.frameTables, state_.tables.codes, first, frames);
    } catch (const std::exception& error) {
        showError(error.what());
        return;
    }
    const std::wstring told =
        wide(match ? matchLine(*match) : noMatchLine(first, frames, displayName(chosen->file)));
    showOutcome(told);
    if (!match)
        return;
    Play();
    player_->showComparison(*match, told);
}

void TForm1::ShowTexture() {
    if (!texture_)
        texture_ = std::make_unique<TextureView>(Handle);
    showTextureView();
    ShowWindow(texture_->Handle, SW_SHOWNORMAL);
    SetForegroundWindow(texture_->Handle);
}

void TForm1::showTextureView() {
    if (!texture_)
        return;
    const bool read = lastStartUp_.imageRead;
    texture_->showSamples(read ? textureSamples(state_.tables.credits) : TextureSamples{}, read,
                          lastStartUp_.textureNotes);
}

void TForm1::Play() {
    if (!player_)
        player_ = std::make_unique<Player>(state_.frameTables, state_.tables.palette,
                                           state_.frameCounter, Handle);
    else
        player_->playFrom(state_.frameCounter);
    ShowWindow(player_->Handle, SW_SHOWNORMAL);
    SetForegroundWindow(player_->Handle);
    player_->refresh();
}

void TForm1::ReloadOnSave(bool on) {
    watch_->setEnabled(on);
    CheckMenuItem(GetMenu(Handle), ReloadOnSaveId, on ? MF_CHECKED : MF_UNCHECKED);
}

void TForm1::ChooseTablesFolder() {
    if (const std::optional<std::filesystem::path> folder =
            askForFolder(Handle, L"Choose a folder for map, mapodd and tex"))
        startUpGuarded([this, &folder] { place_.folder = *folder; });
}

// The start-up sequence after `chooseFolder`, which settles where it reads and writes. Its
// failure is shown in the status bar and reported in a box with the ways on.
template <typename ChooseFolder> void TForm1::startUpGuarded(ChooseFolder chooseFolder) {
    try {
        chooseFolder();
    } catch (const std::exception& error) {
        reportFailure(placeNotSettled(state_, error));
        return;
    }
    watch_->watch(place_.image); // before reading: a save from now on is seen
    const StartUpOutcome outcome = runStartUp(state_, place_, installedSample());
    showStartUp(outcome);
    if (!outcome.succeeded())
        reportFailure(outcome);
}

void TForm1::showStartUp(const StartUpOutcome& outcome) {
    setPicture(Image2, outcome.imageRead ? creditsPicture(state_.tables.credits) : Picture32{},
               scale_);
    setPicture(Image3, state_.framePicture ? framePicture(*state_.framePicture) : Picture32{},
               scale_);
    const std::wstring parts[] = {wide(placeText(place_)), wide(outcomeText(outcome, place_)),
                                  wide(outcome.textureCheck)};
    for (int part = 0; part < 3; ++part)
        SendMessageW(StatusBar, SB_SETTEXTW, static_cast<WPARAM>(part),
                     reinterpret_cast<LPARAM>(parts[part].c_str()));
    if (player_) // it goes on at its counter with the texture and tables just read
        player_->refresh();
    lastStartUp_ = outcome;
    showTextureView();
}

void TForm1::reportFailure(const StartUpOutcome& outcome) {
    showOutcome(wide(outcomeText(outcome, place_)));
    const std::optional<ErrorReport> report =
        errorReportFor(outcome, place_, !installedSample().empty());
    if (!report)
        return;
    const WayOn way = answer_ ? answer_(*report) : askWayOn(Handle, *report);
    takeWayOn(*this, way);
}

void TForm1::showError(const std::string& text) {
    const ErrorReport report{text, {}, {}};
    if (answer_)
        answer_(report);
    else
        askWayOn(Handle, report);
}

// The status bar's middle part: how the last start-up, export or comparison ended.
void TForm1::showOutcome(const std::wstring& text) {
    SendMessageW(StatusBar, SB_SETTEXTW, 1, reinterpret_cast<LPARAM>(text.c_str()));
}

std::wstring TForm1::statusPart(int part) const {
    const auto length = LOWORD(SendMessageW(StatusBar, SB_GETTEXTLENGTHW, part, 0));
    std::wstring text(length + 1u, L'\0');
    SendMessageW(StatusBar, SB_GETTEXTW, part, reinterpret_cast<LPARAM>(text.data()));
    text.resize(length);
    return text;
}

HWND TForm1::control(const char* name) const {
    for (std::size_t i = 0; i < Controls.size(); ++i)
        if (std::string_view(Controls[i].name) == name)
            return this->*ControlHandles[i];
    return nullptr;
}
