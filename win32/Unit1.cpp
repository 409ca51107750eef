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

// How wide `text` is in `control`'s font, with the part's borders and a margin.
int textWidthIn(HWND control, const std::wstring& text) {
    HDC dc = GetDC(control);
    const HGDIOBJ old =
        SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0)));
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return size.cx + 2 * metrics.tmAveCharWidth + 2 * GetSystemMetrics(SM_CXEDGE);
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
    setIcons(Handle, static_cast<UINT>(dpi_));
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
    focused_ = Button1;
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
    setIcons(Handle, static_cast<UINT>(dpi_));
    placeControls();
    SetWindowPos(Handle, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    showCredits(state_.tables.credits.empty() ? nullptr : &state_.tables.credits);
    showFrame(state_.framePicture.get());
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

// No exception may cross the message loop: whatever a handler throws ends that handler, and is
// reported.
LRESULT TForm1::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    actions_.guarded([&] { result = dispatch(message, wParam, lParam); });
    return result;
}

LRESULT TForm1::dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        command(LOWORD(wParam));
        return 0;
    case WM_TIMER:
    case CreditsWatch::ChangedMessage:
        if (watch_ && watch_->handle(message, wParam))
            ReloadSavedImage();
        else if (const std::string note = watch_ ? watch_->newWaitNote() : ""; !note.empty())
            showStatus(StatusPart::Outcome, note, note);
        return 0;
    case WM_ACTIVATE:
        keepFocus(LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam));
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

// The three parts: the outcome and the texture check as wide as their texts, the place the
// rest, at least a quarter; where that leaves too little, the two share it by what they need,
// and a tip shows what a part cuts.
void TForm1::layOutStatusBar() {
    RECT client;
    GetClientRect(Handle, &client);
    const int width = client.right;
    const int outcome = textWidthIn(StatusBar, statusPart(1)),
              check = textWidthIn(StatusBar, statusPart(2));
    const int room = width - width / 4;
    const int outcomeWidth =
        outcome + check <= room ? outcome : MulDiv(room, outcome, std::max(1, outcome + check));
    const int checkWidth = outcome + check <= room ? check : room - outcomeWidth;
    const int parts[] = {width - outcomeWidth - checkWidth, width - checkWidth, -1};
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

// As a dialog does: the control that had the focus when the window was left gets it back when
// the window is active again, after a box, a dialog or the export's progress.
void TForm1::keepFocus(bool activated) {
    if (!activated) {
        if (HWND focus = GetFocus(); focus && IsChild(Handle, focus))
            focused_ = focus;
        return;
    }
    SetFocus(focused_ && IsChild(Handle, focused_) ? focused_ : Button1);
}

// Tab and Shift+Tab move on from Memo1 as from every control: a multi-line edit would keep
// them. Ctrl+Tab is the memo's.
bool TForm1::tabOutOfMemo(const MSG& message) {
    if (message.message != WM_KEYDOWN || message.wParam != VK_TAB || GetFocus() != Memo1 ||
        GetKeyState(VK_CONTROL) < 0)
        return false;
    HWND next = GetNextDlgTabItem(Handle, Memo1, GetKeyState(VK_SHIFT) < 0);
    SetFocus(next);
    if (SendMessageW(next, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
        SendMessageW(next, EM_SETSEL, 0, -1); // as Tab into an edit field selects its text
    return true;
}

bool TForm1::takeKey(MSG& message) {
    if (!Handle)
        return false;
    return TranslateAcceleratorW(Handle, keys_, &message) || tabOutOfMemo(message) ||
           IsDialogMessageW(Handle, &message);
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

HWND TForm1::control(const char* name) const {
    for (std::size_t i = 0; i < Controls.size(); ++i)
        if (std::string_view(Controls[i].name) == name)
            return this->*ControlHandles[i];
    return nullptr;
}
