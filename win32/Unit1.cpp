#include "Unit1.h"

#include "CreditsWatch.h"
#include "FileDialogs.h"
#include "Icon.h"
#include "KeyTable.h"
#include "Player.h"
#include "PreviewExport.h"
#include "TImage.h"
#include "Text.h"
#include "TextureView.h"
#include "WindowClass.h"
#include "layout.h"
#include "sample_copy.h"

#include <commctrl.h>
#include <exception>
#include <optional>
#include <shellapi.h>
#include <stdexcept>
#include <utility>

namespace {

const wchar_t* const FormClass = L"TForm1";

constexpr int MenuIdBase = 100;   // + the item's index in MenuItems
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

TForm1::TForm1(GeneratorState& state, StartFolder start, HINSTANCE instance)
    : state_(state), actions_(state, std::move(start), *this), instance_(instance) {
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
    std::vector<ACCEL> keys;
    for (const char* name : menuNames()) {
        HMENU menu = CreatePopupMenu();
        for (std::size_t i = 0; i < MenuItems.size(); ++i) {
            const MenuItem& item = MenuItems[i];
            if (std::string_view(item.menu) != name)
                continue;
            const auto id = static_cast<WORD>(MenuIdBase + i);
            if (item.separatorBefore)
                AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
            const std::string key = keyName(item.key);
            AppendMenuW(menu, MF_STRING | (item.checkable ? MF_CHECKED : 0), id,
                        wide(item.label + (key.empty() ? "" : "\t" + key)).c_str());
            if (item.key.ctrlLetter)
                keys.push_back({FVIRTKEY | FCONTROL, static_cast<WORD>(item.key.ctrlLetter), id});
            else if (item.key.function)
                keys.push_back({FVIRTKEY, static_cast<WORD>(VK_F1 + item.key.function - 1), id});
        }
        AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(menu), wide(name).c_str());
    }
    SetMenu(Handle, bar);
    keys_ = CreateAcceleratorTableW(keys.data(), static_cast<int>(keys.size()));
    StatusBar =
        CreateWindowExW(0, STATUSCLASSNAMEW, nullptr, WS_CHILD | WS_VISIBLE | SBARS_TOOLTIPS, 0, 0,
                        0, 0, Handle, nullptr, instance_, nullptr);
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
    LRESULT result = 0;
    form->actions_.guarded([&] { result = form->handle(message, wParam, lParam); });
    return result;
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
        actions_.guarded([this, &dropped] { actions_.open(dropped); });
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
    default:
        if (id >= MenuIdBase && id < MenuIdBase + static_cast<int>(MenuItems.size())) {
            const MenuItem& item = MenuItems[static_cast<std::size_t>(id - MenuIdBase)];
            const UINT state = GetMenuState(GetMenu(Handle), static_cast<UINT>(id), MF_BYCOMMAND);
            actions_.run(item.command, item.checkable && !(state & MF_CHECKED));
        }
        break;
    }
}

bool TForm1::takeKey(MSG& message) {
    if (!Handle)
        return false;
    return TranslateAcceleratorW(Handle, keys_, &message) || IsDialogMessageW(Handle, &message);
}

void TForm1::FormCreate(void*) {
    actions_.guarded([this] { actions_.startUp(); });
}

// The handlers run inside the window procedure, whose guard reports what they throw.
void TForm1::Button1Click(void*) {
    actions_.generate();
}
void TForm1::Button2Click(void*) {
    actions_.test();
}
void TForm1::OpenCreditsImage() {
    actions_.openCreditsImage();
}
void TForm1::NewCreditsImage() {
    actions_.newCreditsImage();
}
void TForm1::SaveTargetPalette() {
    actions_.saveTargetPalette();
}
void TForm1::ReloadCreditsImage() {
    actions_.reload();
}
void TForm1::StartFromSample() {
    actions_.startFromSample();
}
void TForm1::ReloadSavedImage() {
    watch_->takeAsRead();
    actions_.reloadSavedImage();
}
void TForm1::ExportPreview() {
    actions_.exportPreview();
}
void TForm1::CompareWithScreenshot() {
    actions_.compareWithScreenshot();
}
void TForm1::ShowTexture() {
    actions_.showTexture();
}
void TForm1::Play() {
    actions_.play();
}
void TForm1::ChooseTablesFolder() {
    actions_.chooseTablesFolder();
}

void TForm1::ReloadOnSave(bool on) {
    actions_.run(MenuCommand::ReloadOnSave, on);
}

void TForm1::setReloadOnSave(bool on) {
    watch_->setEnabled(on);
    const auto id =
        MenuIdBase + static_cast<UINT>(&menuItem(MenuCommand::ReloadOnSave) - MenuItems.data());
    CheckMenuItem(GetMenu(Handle), id, on ? MF_CHECKED : MF_UNCHECKED);
}

void TForm1::showKeys(const std::vector<KeyRow>& rows) {
    showKeyTable(Handle, L"Keyboard shortcuts", rows);
}

void TForm1::showAbout(const std::vector<std::string>& paragraphs) {
    std::string text;
    for (const std::string& paragraph : paragraphs)
        text += (text.empty() ? "" : "\n\n") + paragraph;
    MessageBoxW(Handle, wide(text).c_str(), L"About invmap", MB_OK);
}

void TForm1::quit() {
    PostMessageW(Handle, WM_CLOSE, 0, 0);
}

std::optional<FileAnswer> TForm1::askForFile(const FileQuestion& question) {
    return ::askForFile(Handle, question);
}

std::optional<std::filesystem::path> TForm1::askForFolder(const std::string& title) {
    return ::askForFolder(Handle, wide(title).c_str());
}

bool TForm1::askYesNo(const std::string& title, const std::string& question) {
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

void TForm1::showStatus(StatusPart part, const std::string& text, const std::string& full) {
    const auto index = static_cast<WPARAM>(part);
    SendMessageW(StatusBar, SB_SETTEXTW, index, reinterpret_cast<LPARAM>(wide(text).c_str()));
    // Shown where the part cuts its text.
    SendMessageW(StatusBar, SB_SETTIPTEXTW, index, reinterpret_cast<LPARAM>(wide(full).c_str()));
}

void TForm1::showCredits(const Bitmap* credits) {
    setPicture(Image2, credits ? creditsPicture(*credits) : Picture32{}, scale_);
}

void TForm1::showFrame(const Frame* frame) {
    setPicture(Image3, frame ? framePicture(*frame) : Picture32{}, scale_);
}

// The program's lines are no edit of the user's: appended without an undo step.
void TForm1::appendLine(const std::string& line) {
    const int length = GetWindowTextLengthW(Memo1);
    const std::wstring text = (length > 0 ? L"\r\n" : L"") + wide(line);
    SendMessageW(Memo1, EM_SETSEL, length, length);
    SendMessageW(Memo1, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
}

const PlayerState* TForm1::shownPlayer() const {
    return player_ && IsWindowVisible(player_->Handle) && !IsIconic(player_->Handle)
               ? &player_->state()
               : nullptr;
}

void TForm1::openPlayer(std::int32_t first) {
    if (!player_)
        player_ =
            std::make_unique<Player>(state_.frameTables, state_.tables.palette, first, Handle);
    else
        player_->playFrom(first);
    ShowWindow(player_->Handle, SW_SHOWNORMAL);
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
    ShowWindow(texture_->Handle, SW_SHOWNORMAL);
    SetForegroundWindow(texture_->Handle);
}

void TForm1::showTextureSamples(const TextureSamples& samples, bool read,
                                const std::vector<std::string>& notes) {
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
    return ::installedSample();
}

std::wstring TForm1::statusPart(int part) const {
    const auto length = LOWORD(SendMessageW(StatusBar, SB_GETTEXTLENGTHW, part, 0));
    std::wstring text(length + 1u, L'\0');
    SendMessageW(StatusBar, SB_GETTEXTW, part, reinterpret_cast<LPARAM>(text.data()));
    text.resize(length);
    return text;
}

std::wstring TForm1::statusTip(int part) const {
    std::wstring text(4096, L'\0');
    SendMessageW(StatusBar, SB_GETTIPTEXTW, MAKEWPARAM(part, text.size()),
                 reinterpret_cast<LPARAM>(text.data()));
    text.resize(wcslen(text.c_str()));
    return text;
}

HWND TForm1::control(const char* name) const {
    for (std::size_t i = 0; i < Controls.size(); ++i)
        if (std::string_view(Controls[i].name) == name)
            return this->*ControlHandles[i];
    return nullptr;
}
