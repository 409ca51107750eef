// The window on Windows' own controls, driven in the test's process under Wine as a user would
// drive it: each control at its designed place, the Tab key's order, "Generate" appending the
// offsets line and painting the frame the tables give, read back from the window, "Test"
// advancing the counter alone, the start-up's files and the error box's offers.
#include "CompareDialog.h"
#include "FileDialogs.h"
#include "FrameView.h"
#include "Icon.h"
#include "KeyTable.h"
#include "Player.h"
#include "PlayerLine.h"
#include "PreviewExport.h"
#include "TImage.h"
#include "Text.h"
#include "TextureView.h"
#include "Unit1.h"
#include "compare.h"
#include "credits_template.h"
#include "file_error.h"
#include "form_fixture.h"
#include "layout.h"
#include "loop.h"
#include "menu_table.h"
#include "sample_copy.h"
#include "screenshot_fixture.h"
#include "support.h"
#include "target_palette.h"
#include "texture_view.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <ostream>

using namespace testing_support;
using namespace win32_fixture;

TEST(Win32Form, EachControlAtItsDesignedPlace) {
    WorkingDir here;
    Shown shown;
    ASSERT_EQ(shown.form->scale(), 1) << "Wine's screen is at 96 DPI";
    for (const ControlPlace& designed : Controls) {
        SCOPED_TRACE(designed.name);
        HWND control = shown.form->control(designed.name);
        ASSERT_NE(control, nullptr);
        RECT r;
        GetWindowRect(control, &r);
        MapWindowPoints(nullptr, shown.form->Handle, reinterpret_cast<POINT*>(&r), 2);
        EXPECT_EQ((Rect{r.left, r.top, r.right - r.left, r.bottom - r.top}), designed.place);
        if (designed.caption) {
            EXPECT_EQ(textOf(control), wide(designed.caption));
        }
    }
    RECT client;
    GetClientRect(shown.form->Handle, &client);
    RECT status;
    GetWindowRect(shown.form->StatusBar, &status);
    EXPECT_EQ(client.right, ClientWidth);
    EXPECT_EQ(client.bottom - (status.bottom - status.top), ClientHeight)
        << "the client area, and the status bar below it";
    EXPECT_EQ(textOf(shown.form->Handle), L"Form1");
}

// Tab visits the controls that take the focus in the designed order, from the first, which
// has the focus at the start.
TEST(Win32Form, TheTabOrderFromTheFirstFocus) {
    WorkingDir here;
    Shown shown;
    EXPECT_EQ(GetFocus(), shown.form->Button1);
    HWND at = shown.form->Button1;
    for (std::size_t i = 1; i <= TabOrder.size(); ++i) {
        at = GetNextDlgTabItem(shown.form->Handle, at, FALSE);
        EXPECT_EQ(at, shown.form->control(TabOrder[i % TabOrder.size()])) << i;
    }
}

// "Generate" appends the frame's offsets line and paints its frame, exactly the one the tables
// give; "Test" advances the counter alone.
TEST(Win32Form, GenerateAndTest) {
    WorkingDir here;
    Shown shown;
    TForm1& form = *shown.form;
    EXPECT_EQ(shown.form->statusPart(1), L"map, mapodd and tex written");
    SendMessageW(form.Button2, BM_CLICK, 0, 0);
    SendMessageW(form.Button2, BM_CLICK, 0, 0);
    EXPECT_EQ(shown.state->frameCounter, 2);
    EXPECT_EQ(textOf(form.Memo1), L"");
    SendMessageW(form.Button1, BM_CLICK, 0, 0);
    SendMessageW(form.Button1, BM_CLICK, 0, 0);
    shown.pump();
    EXPECT_EQ(shown.state->frameCounter, 4);
    EXPECT_EQ(textOf(form.Memo1),
              wide(offsetsLine(frameOffsets(2)) + "\r\n" + offsetsLine(frameOffsets(3))));
    const Frame expected = renderFrame(shown.state->frameTables, shown.state->tables.palette, 3);
    ASSERT_TRUE(paintsFrame(form.Image3, expected, 1));
    SendMessageW(form.Button2, BM_CLICK, 0, 0);
    EXPECT_EQ(shown.state->frameCounter, 5);
    EXPECT_TRUE(paintsFrame(form.Image3, expected, 1)) << "the frame stays";
}

// The files are the tables' own, byte for byte: the same steps as invmap-tables.
TEST(Win32Form, WritesTheTablesOfTheStartUp) {
    WorkingDir here;
    Shown shown;
    ScratchDir other;
    writeBytes(other / "credits3.bmp", bitmapBytes(asymmetricCredits(448, 320)));
    TableState tables;
    tables.credits = loadCreditsImage(other.path());
    buildTables(tables, other.path());
    for (const char* name : {"map", "mapodd", "tex"})
        EXPECT_EQ(readBytes(here.dir / name), readBytes(other / name)) << name;
}

// No credits image: nothing written, and the report offers another image.
TEST(Win32Form, NoImageOffersToOpenOne) {
    WorkingDir here(false);
    Shown shown;
    ASSERT_EQ(shown.reports().size(), 1u);
    const ErrorReport& report = shown.reports()[0];
    EXPECT_EQ(report.text.rfind("\"credits3.bmp\": No such file or directory", 0), 0u)
        << report.text;
    ASSERT_GE(report.ways.size(), 2u);
    EXPECT_EQ(report.ways[0].way, WayOn::Open);
    EXPECT_EQ(report.ways[1].way, WayOn::NewImage);
    EXPECT_FALSE(std::filesystem::exists(here.dir / "map"));
    EXPECT_EQ(shown.form->statusPart(1), L"\"credits3.bmp\": No such file or directory");
}

// A save renamed over the image, as editors save, is read by itself once quiet: the tables and
// the files change, the frame counter and the offsets lines stay, and the frame shown is drawn
// again with the new texture. A file caught half saved changes nothing and says why.
TEST(Win32Form, ReloadsOnSaveKeepingItsPlace) {
    WorkingDir here;
    Shown shown;
    TForm1& form = *shown.form;
    SendMessageW(form.Button1, BM_CLICK, 0, 0);
    SendMessageW(form.Button2, BM_CLICK, 0, 0);
    const std::string white = bitmapBytes({64, 64, std::vector<Rgb32>(64 * 64, 0xFFFFFFFF)});
    writeBytes(here.dir / "credits3.bmp", white.substr(0, 60));
    ASSERT_TRUE(pumpUntil(shown, [&] {
        return utf8(form.statusPart(1)).starts_with("Saved image not read, nothing changed");
    })) << utf8(form.statusPart(1));
    EXPECT_EQ(shown.state->tables.palette, paletteOf(asymmetricCredits(448, 320)));
    writeBytes(here.dir / "saved.tmp", white);
    std::filesystem::rename(here.dir / "saved.tmp", here.dir / "credits3.bmp");
    ASSERT_TRUE(pumpUntil(shown, [&] { return shown.state->tables.palette == whitePalette(); }));
    EXPECT_EQ(readBytes(here.dir / "tex"), std::string(128 * 256, 45));
    EXPECT_EQ(shown.state->frameCounter, 2);
    EXPECT_EQ(textOf(form.Memo1), wide(offsetsLine(frameOffsets(0))));
    const std::vector<std::uint32_t> painted = paintedPixels(form.Image3, FrameWidth, FrameHeight);
    EXPECT_EQ(painted, std::vector<std::uint32_t>(painted.size(), 0xFFFFFF)) << "white all over";
    EXPECT_EQ(form.statusPart(1), L"map, mapodd and tex written");
}

// File > Export preview... writes through the door invmap-tables writes through, from the
// window's counter at 1:1: byte for byte the same file; a cancelled export leaves no file and
// the older one as it was.
TEST(Win32Form, ExportIsInvmapTablesFile) {
    WorkingDir here;
    Shown shown;
    for (int i = 0; i < 3; ++i)
        SendMessageW(shown.form->Button2, BM_CLICK, 0, 0);
    for (const char* name : {"window.gif", "window.png"}) {
        SCOPED_TRACE(name);
        shown.form->files = {{here.dir / name, 1}};
        shown.form->options = [](HWND options) {
            SendMessageW(GetDlgItem(options, IDOK), BM_CLICK, 0, 0);
        };
        shown.form->ExportPreview();
        EXPECT_EQ(shown.form->asked.back().start.filename(), "preview.gif");
        const std::string own =
            std::string("own") + (std::string(name).ends_with(".gif") ? ".gif" : ".png");
        writePreviewFile(shown.state->tables.inversion, shown.state->tables.palette,
                         {here.dir / own, 3, 0, 1, {}});
        EXPECT_EQ(readBytes(here.dir / name), readBytes(here.dir / own));
    }
    EXPECT_EQ(shown.form->statusPart(1), L"window.png written");
    writeBytes(here.dir / "old.gif", std::string("older"));
    const ExportChoice old{{here.dir / "old.gif", 0, 1000, 4, {}}, false};
    // Cancel pressed on the progress window once three frames are written, as a user would.
    const std::string told = showingProgress(
        shown.form->Handle, L"Writing old.gif\u2026", 1000, [&](const FrameProgress& progress) {
            return writeExport(shown.state->tables, old, [&progress](int written) {
                if (written == 3)
                    SendMessageW(FindWindowExW(FindWindowW(L"invmapProgress", nullptr), nullptr,
                                               L"BUTTON", L"Cancel"),
                                 BM_CLICK, 0, 0);
                progress(written);
            });
        });
    EXPECT_EQ(told, "Export cancelled: nothing written");
    EXPECT_EQ(readBytes(here.dir / "old.gif"), "older");
    EXPECT_TRUE(IsWindowEnabled(shown.form->Handle)) << "the window takes input again";
}

// The status bar's parts hold their texts in full as tips, shown where a part cuts its text:
// the texture check's tip is the check in full.
TEST(Win32Form, TheStatusPartsHoldTheirTextsInFull) {
    WorkingDir here;
    Shown shown;
    std::string notes;
    for (const std::string& note :
         textureNotes(textureSamples(bitmapOf(asymmetricCredits(448, 320)))))
        notes += (notes.empty() ? "" : "\n") + note;
    ASSERT_FALSE(notes.empty());
    EXPECT_EQ(shown.form->statusTip(2), wide(notes));
    EXPECT_EQ(shown.form->statusTip(1), shown.form->statusPart(1));
    EXPECT_EQ(shown.form->statusTip(0), shown.form->statusPart(0));
}

// A minimized player is not shown: the export is from the window's counter at 1:1 then; shown,
// from the player's counter at its zoom.
TEST(Win32Form, TheExportTakesThePlayerOnlyWhileItIsShown) {
    WorkingDir here;
    Shown shown;
    for (int i = 0; i < 3; ++i)
        SendMessageW(shown.form->Button2, BM_CLICK, 0, 0);
    shown.form->Play();
    Player* player = shown.form->player();
    ASSERT_NE(player, nullptr);
    player->press(PlayerKey::Space);
    player->press(PlayerKey::Right);
    player->press(PlayerKey::Plus);
    ShowWindow(player->Handle, SW_MINIMIZE);
    shown.pump();
    const auto own = [&](const char* name, std::int32_t counter, int zoom) {
        writePreviewFile(shown.state->tables.inversion, shown.state->tables.palette,
                         {here.dir / name, counter, 0, zoom, {}});
        return readBytes(here.dir / name);
    };
    shown.form->files = {{here.dir / "min.png", 1}};
    shown.form->ExportPreview();
    EXPECT_EQ(readBytes(here.dir / "min.png"), own("own-min.png", 3, 1));
    ShowWindow(player->Handle, SW_RESTORE);
    shown.pump();
    shown.form->files = {{here.dir / "shown.png", 1}};
    shown.form->ExportPreview();
    EXPECT_NE(player->state().zoom, 1);
    EXPECT_EQ(readBytes(here.dir / "shown.png"),
              own("own-shown.png", player->state().shown, player->state().zoom));
}

// Moved to a monitor of twice the DPI, everything scales by its factor, the frame by whole
// pixels so that it stays sharp; moved back, the designed places again.
TEST(Win32Form, AMonitorOfAnotherDpiScalesEverything) {
    WorkingDir here;
    Shown shown;
    TForm1& form = *shown.form;
    SendMessageW(form.Button1, BM_CLICK, 0, 0);
    const auto moveTo = [&](int dpi) {
        RECT r;
        GetWindowRect(form.Handle, &r);
        RECT suggested{r.left, r.top, r.left + (r.right - r.left) * dpi / form.scale() / 96,
                       r.top + (r.bottom - r.top) * dpi / form.scale() / 96};
        SendMessageW(form.Handle, WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                     reinterpret_cast<LPARAM>(&suggested));
        shown.pump();
    };
    for (const int factor : {2, 1}) {
        SCOPED_TRACE(factor);
        moveTo(96 * factor);
        EXPECT_EQ(form.scale(), factor);
        for (const ControlPlace& designed : Controls) {
            RECT r;
            GetWindowRect(form.control(designed.name), &r);
            MapWindowPoints(nullptr, form.Handle, reinterpret_cast<POINT*>(&r), 2);
            const Rect& d = designed.place;
            EXPECT_EQ((Rect{r.left, r.top, r.right - r.left, r.bottom - r.top}),
                      (Rect{d.x * factor, d.y * factor, d.width * factor, d.height * factor}))
                << designed.name;
        }
        EXPECT_TRUE(paintsFrame(
            form.Image3, renderFrame(shown.state->frameTables, shown.state->tables.palette, 0),
            factor));
    }
}

// The options dialog shapes the export: the scale, the target's colours and the frame count
// give invmap-tables --scale --target-colours --frames' file, whose size it showed before;
// cancelled, nothing is written.
TEST(Win32Form, TheExportCanBeShaped) {
    WorkingDir here;
    Shown shown;
    std::wstring sizeShown;
    const auto textIn = [](HWND dialog, int id) { return textOf(GetDlgItem(dialog, id)); };
    shown.form->files = {{here.dir / "s.gif", 1}};
    shown.form->options = [&](HWND options) {
        EXPECT_EQ(textIn(options, ExportOption::Scale), L"1");
        EXPECT_EQ(textIn(options, ExportOption::Frames), std::to_wstring(seamlessLoopFrames(0)));
        SetDlgItemInt(options, ExportOption::Scale, 3, FALSE);
        SetDlgItemInt(options, ExportOption::Frames, 5, FALSE);
        HWND colours = GetDlgItem(options, ExportOption::Colours);
        SendMessageW(colours, CB_SETCURSEL, 1, 0);
        SendMessageW(options, WM_COMMAND, MAKEWPARAM(ExportOption::Colours, CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(colours));
        sizeShown = textIn(options, ExportOption::Size);
        SendMessageW(GetDlgItem(options, IDOK), BM_CLICK, 0, 0);
    };
    shown.form->ExportPreview();
    writePreviewFile(shown.state->tables.inversion,
                     targetColours(shown.state->tables.palette, 0xFF00FF),
                     {here.dir / "own.gif", 0, 5, 3, {}});
    EXPECT_EQ(readBytes(here.dir / "s.gif"), readBytes(here.dir / "own.gif"));
    EXPECT_EQ(sizeShown, wide(sizeText({std::filesystem::file_size(here.dir / "own.gif"), true}) +
                              ", 480 \u00d7 195 pixels, 5 frames"));
    shown.form->files = {{here.dir / "none.png", 1}};
    shown.form->options = [](HWND options) {
        SendMessageW(GetDlgItem(options, IDCANCEL), BM_CLICK, 0, 0);
    };
    shown.form->ExportPreview();
    EXPECT_FALSE(std::filesystem::exists(here.dir / "none.png"));
}

// File > New credits image... writes the image to draw in and works on it at once, every texel
// a target colour; File > Save the target palette... writes the five colours in the format of
// the name's ending.
TEST(Win32Form, ANewCreditsImageAndTheTargetPalette) {
    WorkingDir here;
    Shown shown;
    shown.form->files = {{here.dir / "art", 1}};
    SendMessageW(shown.form->Handle, WM_COMMAND, MAKEWPARAM(100, 0), 0); // File > New
    EXPECT_EQ(readBytes(here.dir / "art.bmp"), templateBitmapBytes());
    EXPECT_EQ(shown.form->placeInUse().image.filename(), "art.bmp");
    EXPECT_EQ(shown.form->statusPart(2), L"All 64 texels are target colours");
    for (const char* name : {"five.gpl", "five.pal", "five.act"}) {
        shown.form->files = {{here.dir / name, 1}};
        shown.form->SaveTargetPalette();
        EXPECT_EQ(readBytes(here.dir / name), targetPaletteBytes(paletteFormatOf(name))) << name;
    }
    EXPECT_EQ(shown.form->statusPart(1), L"The five target colours written to \"" +
                                             wide(displayName(here.dir / "five.act")) + L"\"");
    EXPECT_EQ(shown.form->asked.front().title, "New credits image") << "the menu's first item";
}

// The menu bar and its keys are the menu's table: each item in its menu and order, its label
// with its mnemonic and its key, checked where the table says, after a separator where it
// does, and its key's accelerator the item's command.
TEST(Win32Form, TheMenuIsTheMenusTable) {
    WorkingDir here;
    Shown shown;
    HMENU bar = GetMenu(shown.form->Handle);
    const std::vector<const char*> menus = menuNames();
    ASSERT_EQ(GetMenuItemCount(bar), static_cast<int>(menus.size()));
    const auto textAt = [](HMENU menu, int at) {
        wchar_t text[256] = {};
        GetMenuStringW(menu, static_cast<UINT>(at), text, 256, MF_BYPOSITION);
        return std::wstring(text);
    };
    std::vector<UINT> ids;
    for (int m = 0; m < static_cast<int>(menus.size()); ++m) {
        EXPECT_EQ(textAt(bar, m), wide(menus[m]));
        HMENU menu = GetSubMenu(bar, m);
        bool separated = false;
        for (int at = 0; at < GetMenuItemCount(menu); ++at) {
            MENUITEMINFOW info{};
            info.cbSize = sizeof info;
            info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STATE;
            ASSERT_TRUE(GetMenuItemInfoW(menu, static_cast<UINT>(at), TRUE, &info));
            if (info.fType & MFT_SEPARATOR) {
                separated = true;
                continue;
            }
            ASSERT_LT(ids.size(), MenuItems.size());
            const MenuItem& item = MenuItems[ids.size()];
            SCOPED_TRACE(item.label);
            EXPECT_EQ(std::string(item.menu), menus[m]);
            const std::string key = keyName(item.key);
            EXPECT_EQ(textAt(menu, at), wide(item.label + (key.empty() ? "" : "\t" + key)));
            EXPECT_EQ((info.fState & MFS_CHECKED) != 0, item.checkable);
            EXPECT_EQ(separated, item.separatorBefore);
            separated = false;
            ids.push_back(info.wID);
        }
    }
    ASSERT_EQ(ids.size(), MenuItems.size());
    std::vector<ACCEL> keys(
        static_cast<std::size_t>(CopyAcceleratorTableW(shown.form->accelerators(), nullptr, 0)));
    CopyAcceleratorTableW(shown.form->accelerators(), keys.data(), static_cast<int>(keys.size()));
    std::size_t keyed = 0;
    for (std::size_t i = 0; i < MenuItems.size(); ++i) {
        const MenuKey& key = MenuItems[i].key;
        if (!key.ctrlLetter && !key.function)
            continue;
        ++keyed;
        const WORD virtualKey = key.ctrlLetter ? static_cast<WORD>(key.ctrlLetter)
                                               : static_cast<WORD>(VK_F1 + key.function - 1);
        const BYTE flags = FVIRTKEY | (key.ctrlLetter ? FCONTROL : 0);
        EXPECT_TRUE(std::any_of(keys.begin(), keys.end(), [&](const ACCEL& a) {
            return a.key == virtualKey && a.fVirt == flags && a.cmd == ids[i];
        })) << MenuItems[i].label;
    }
    EXPECT_EQ(keys.size(), keyed) << "no key beside the table's";
}

// F1's table: every key with what it does, each on the line of its key, the player's too.
TEST(Win32Form, FOneListsEveryKeyAligned) {
    WorkingDir here;
    Shown shown;
    const auto [keys, meanings] = keyColumns(keyboardShortcuts());
    const auto lines = [](const std::wstring& text) {
        return std::count(text.begin(), text.end(), L'\n');
    };
    EXPECT_EQ(lines(keys), lines(meanings));
    EXPECT_EQ(lines(keys) + 1, static_cast<long long>(keyboardShortcuts().size()));
    static std::vector<std::wstring> shown_texts;
    shown_texts.clear();
    // Read and closed as a user would, from the table's own message loop.
    SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR timer, DWORD) {
        HWND table = FindWindowW(KeyTableClass, nullptr);
        if (!table)
            return;
        KillTimer(nullptr, timer);
        for (HWND child = GetWindow(table, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            shown_texts.push_back(textOf(child));
        SendMessageW(table, WM_COMMAND, IDOK, 0);
    });
    MSG f1{shown.form->Handle, WM_KEYDOWN, VK_F1, 0, 0, {}};
    ASSERT_TRUE(shown.form->takeKey(f1));
    ASSERT_EQ(shown_texts.size(), 3u);
    EXPECT_EQ(shown_texts[0], keys);
    EXPECT_EQ(shown_texts[1], meanings);
    EXPECT_NE(keys.find(L"Ctrl+T"), std::wstring::npos);
    EXPECT_NE(keys.find(L"Page Up, Page Down"), std::wstring::npos);
    EXPECT_TRUE(IsWindowEnabled(shown.form->Handle)) << "the window takes input again";
}

// Windows names the user's Documents, within the user's profile: started in its own folder under
// Program Files, as from the Start menu, invmap offers the sample's copy there.
TEST(Win32Form, TheSampleIsOfferedIntoTheUsersDocuments) {
    const std::filesystem::path documents = knownFolder(FOLDERID_Documents),
                                profile = knownFolder(FOLDERID_Profile),
                                programs = knownFolder(FOLDERID_ProgramFiles) / "invmap";
    ASSERT_FALSE(documents.empty());
    std::error_code unknown;
    EXPECT_TRUE(std::filesystem::is_directory(documents, unknown)) << documents.string();
    EXPECT_TRUE(isUsersFolder(documents, profile, programs / "credits3.bmp"));
    EXPECT_FALSE(isUsersFolder(programs, profile, programs / "credits3.bmp"));
    EXPECT_EQ(sampleFolderOffered(programs, profile, documents, programs / "credits3.bmp"),
              documents);
}

// The status bar's outcome part is as wide as its text, a long failure too, so it reads whole
// where the window is wide enough (here a wide one, as maximised); the place takes what is left.
TEST(Win32Form, TheOutcomePartFitsItsText) {
    WorkingDir here;
    Shown shown;
    const std::filesystem::path missing =
        here.dir / "a credits image of a long name, not there.bmp";
    shown.form->files = {{missing, 1}};
    shown.form->OpenCreditsImage();
    SetWindowPos(shown.form->Handle, nullptr, 0, 0, 1260, 800, SWP_NOZORDER | SWP_NOMOVE);
    RECT client;
    GetClientRect(shown.form->Handle, &client);
    const std::wstring outcome = shown.form->statusPart(1);
    ASSERT_NE(outcome.find(L"No such file or directory"), std::wstring::npos) << utf8(outcome);
    RECT part{};
    SendMessageW(shown.form->StatusBar, SB_GETRECT, 1, reinterpret_cast<LPARAM>(&part));
    HDC dc = GetDC(shown.form->StatusBar);
    const HGDIOBJ old = SelectObject(
        dc, reinterpret_cast<HGDIOBJ>(SendMessageW(shown.form->StatusBar, WM_GETFONT, 0, 0)));
    SIZE size{};
    GetTextExtentPoint32W(dc, outcome.c_str(), static_cast<int>(outcome.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(shown.form->StatusBar, dc);
    EXPECT_GT(part.right - part.left, size.cx) << utf8(outcome);
    RECT place{};
    SendMessageW(shown.form->StatusBar, SB_GETRECT, 0, reinterpret_cast<LPARAM>(&place));
    EXPECT_GE(place.right - place.left, client.right / 4 - 4) << "the place keeps a quarter";
}

// The zip unpacked into a folder of the user's profile and invmap.exe started there by a
// double-click, beside the sample: it works there as invmap-tables.exe does, the tables written
// and no box. Installed under Program Files, the sample's folder takes no tables.
TEST(Win32Form, TheFirstStartInAnUnpackedZipWritesTheTables) {
    WorkingDir unpacked;
    const std::filesystem::path profile = knownFolder(FOLDERID_Profile);
    ASSERT_TRUE(isUsersFolder(unpacked.dir.path(), profile, {}))
        << "the scratch folder lies within the profile, as Downloads does";
    {
        Shown shown({}, unpacked.dir.path());
        EXPECT_TRUE(shown.reports().empty());
        EXPECT_EQ(shown.form->statusPart(1), L"map, mapodd and tex written");
        for (const char* name : {"map", "mapodd", "tex"})
            EXPECT_TRUE(std::filesystem::exists(unpacked.dir / name)) << name;
    }
    WorkingDir installed;
    // The profile taken as elsewhere: the folder is as one under Program Files.
    struct Elsewhere : AnsweredForm {
        using AnsweredForm::AnsweredForm;
        UserFolders userFolders() const override { return {"C:\\nobody", {}}; }
    };
    const auto state = std::make_unique<GeneratorState>();
    Elsewhere form(*state, {}, GetModuleHandleW(nullptr));
    form.program = installed.dir.path();
    form.FormCreate(nullptr);
    ASSERT_EQ(form.reports.size(), 1u);
    EXPECT_EQ(form.reports[0].text, "\"map\": Not written in the folder of invmap's sample");
    EXPECT_FALSE(std::filesystem::exists(installed.dir / "map"));
}

// The keyboard walks the tab order as in a dialog, Tab forwards and Shift+Tab back, through
// Memo1 too, whose multi-line edit would keep the keys: no tab is typed into it.
TEST(Win32Form, TabAndShiftTabWalkTheTabOrderThroughTheMemo) {
    WorkingDir here;
    Shown shown;
    const std::wstring memo = textOf(shown.form->Memo1);
    ASSERT_EQ(GetFocus(), shown.form->Button1);
    for (const bool back : {false, true}) {
        SCOPED_TRACE(back ? "Shift+Tab" : "Tab");
        for (std::size_t i = 1; i <= TabOrder.size(); ++i) {
            pressKey(VK_TAB, back);
            shown.pump();
            const std::size_t at =
                back ? (TabOrder.size() - i) % TabOrder.size() : i % TabOrder.size();
            EXPECT_EQ(GetFocus(), shown.form->control(TabOrder[at])) << i;
        }
    }
    pressKey(VK_TAB); // let go of Shift
    EXPECT_EQ(textOf(shown.form->Memo1), memo);
}

// The error box: OK is its default, so Return takes no way on, nor does Escape; the ways on are
// buttons beside it. Once it is closed, the window's focus is back on Button1.
TEST(Win32Form, TheErrorBoxDefaultsToOkAndEscapeClosesIt) {
    WorkingDir here(false);
    Shown shown;
    const ErrorReport report{
        "\"credits3.bmp\": No such file or directory",
        "",
        {{"&Open...", WayOn::Open}, {"Start from the &sample...", WayOn::Sample}}};
    for (const UINT key : {VK_RETURN, VK_ESCAPE}) {
        SCOPED_TRACE(key);
        std::vector<std::wstring> buttons;
        LRESULT defaultId = 0;
        handOnceShown(L"#32770", L"invmap", [&](HWND box) {
            defaultId = SendMessageW(box, DM_GETDEFID, 0, 0);
            for (HWND b = FindWindowExW(box, nullptr, L"BUTTON", nullptr); b;
                 b = FindWindowExW(box, b, L"BUTTON", nullptr))
                buttons.push_back(textOf(b));
            pressKey(key);
        });
        EXPECT_EQ(askWayOn(shown.form->Handle, report), WayOn::None);
        EXPECT_EQ(LOWORD(defaultId), IDOK);
        EXPECT_NE(std::find(buttons.begin(), buttons.end(), L"OK"), buttons.end());
        EXPECT_EQ(std::find(buttons.begin(), buttons.end(), L"Close"), buttons.end());
        EXPECT_NE(std::find(buttons.begin(), buttons.end(), L"&Open..."), buttons.end());
        shown.pump();
        EXPECT_EQ(GetFocus(), shown.form->Button1);
    }
}

// The export's progress window: Return does not cancel it, Escape does. Once it is gone, the
// window is active again with the focus where it was.
TEST(Win32Form, TheProgressWindowCancelsOnEscapeAlone) {
    WorkingDir here;
    Shown shown;
    SetFocus(shown.form->MaskEdit1);
    const ExportChoice choice{{here.dir / "long.gif", 0, 1000, 1, {}}, false};
    std::vector<int> keysAt;
    const std::string told = showingProgress(
        shown.form->Handle, L"Writing long.gif\u2026", 1000, [&](const FrameProgress& progress) {
            return writeExport(shown.state->tables, choice, [&](int written) {
                if (written == 2)
                    pressKey(VK_RETURN);
                if (written == 6)
                    pressKey(VK_ESCAPE);
                keysAt.push_back(written);
                progress(written);
            });
        });
    EXPECT_EQ(told, "Export cancelled: nothing written");
    EXPECT_EQ(keysAt.back(), 6) << "cancelled by Escape, not by Return before it";
    shown.pump();
    EXPECT_EQ(GetActiveWindow(), shown.form->Handle);
    EXPECT_EQ(GetFocus(), shown.form->MaskEdit1);
}

// The export's options: Alt and a label's letter move to its field, as in a dialog, each key
// taken by the dialog's own message loop.
TEST(Win32Form, TheOptionsMnemonicsMoveToTheirFields) {
    WorkingDir here;
    Shown shown;
    static constexpr wchar_t Letters[] = {L'c', L'f', L's'};
    static std::vector<int> reached; // the field with the focus after each letter
    static HWND dialog;
    reached.clear();
    shown.form->files = {{here.dir / "m.gif", 1}};
    shown.form->options = [](HWND options) {
        dialog = options;
        PostMessageW(GetFocus(), WM_SYSCHAR, Letters[0], 1 << 29);
        // A timer's message comes once the keys posted before it are taken.
        SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR timer, DWORD) {
            reached.push_back(GetDlgCtrlID(GetFocus()));
            if (reached.size() < std::size(Letters)) {
                PostMessageW(GetFocus(), WM_SYSCHAR, Letters[reached.size()], 1 << 29);
                return;
            }
            KillTimer(nullptr, timer);
            SendMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        });
    };
    shown.form->ExportPreview();
    EXPECT_EQ(reached,
              (std::vector<int>{ExportOption::Colours, ExportOption::Frames, ExportOption::Scale}));
}

// File > Compare with a screenshot... finds the frame in a screenshot of the target and shows it
// in the player, paused at that counter, exactly the pixels that differ in green.
TEST(Win32Form, ComparesAScreenshotInThePlayer) {
    WorkingDir here;
    Shown shown;
    const GeneratorState& state = *shown.state;
    const TargetScreenshot shot =
        targetScreenshot(state.frameTables, state.tables.palette, state.tables.codes, 40, 2);
    std::vector<POINT> changed;
    for (const auto& [x, y] : shot.changed)
        changed.push_back({x, y});
    ASSERT_EQ(changed.size(), 3u);
    writeBytes(here.dir / "shot.bmp", bitmapBytes(shot.picture));
    shown.form->files = {{here.dir / "shot.bmp", 1}};
    shown.form->CompareWithScreenshot();
    Player* player = shown.form->player();
    ASSERT_NE(player, nullptr);
    shown.pump();
    EXPECT_EQ(player->state().shown, 40);
    EXPECT_FALSE(player->state().playing);
    EXPECT_EQ(utf8(shown.form->statusPart(1)).rfind("counter 40 at (3, 5), zoom 2: 3 of the ", 0),
              0u)
        << utf8(shown.form->statusPart(1));
    EXPECT_EQ(player->pixelExplanation(),
              shown.form->statusPart(1) + L"    Showing the difference (V)");
    const int z = player->state().zoom;
    const std::vector<std::uint32_t> painted =
        paintedPixels(player->frameArea(), FrameWidth * z, FrameHeight * z);
    // The difference: the frame in the target's colours, as the comparison draws it.
    const Frame own = renderFrame(shown.state->frameTables,
                                  targetColours(shown.state->tables.palette, CodeZeroColour), 40);
    std::vector<std::pair<int, int>> marked;
    for (int y = 0; y < FrameHeight; ++y)
        for (int x = 0; x < FrameWidth; ++x) {
            const std::uint32_t at =
                painted[static_cast<std::size_t>(y * z) * FrameWidth * z + x * z];
            if (at == packed(own.at(x, y)))
                continue;
            EXPECT_EQ(at, 0x00FF00u) << x << "," << y;
            marked.emplace_back(x, y);
        }
    std::vector<std::pair<int, int>> expected;
    for (const POINT& p : changed)
        expected.emplace_back(p.x, p.y);
    std::sort(expected.begin(), expected.end(), [](auto a, auto b) {
        return std::pair(a.second, a.first) < std::pair(b.second, b.first);
    });
    EXPECT_EQ(marked, expected);
    // V paints each view of the comparison in turn, exactly, and names it.
    const Comparison compared = compareScreenshotFile(here.dir / "shot.bmp", state.frameTables,
                                                      state.tables.codes, {40, 1});
    ASSERT_TRUE(compared.found());
    for (ComparisonView view :
         {ComparisonView::Screenshot, ComparisonView::Expected, ComparisonView::Difference}) {
        SendMessageW(player->Handle, WM_KEYDOWN, 'V', 0);
        shown.pump();
        const Frame frame =
            comparisonViewFrame(state.frameTables, state.tables.palette, *compared.best, view);
        const std::vector<std::uint32_t> now =
            paintedPixels(player->frameArea(), FrameWidth * z, FrameHeight * z);
        int wrong = 0;
        for (int y = 0; y < FrameHeight; ++y)
            for (int x = 0; x < FrameWidth; ++x)
                wrong += now[static_cast<std::size_t>(y * z) * FrameWidth * z + x * z] !=
                         packed(frame.at(x, y));
        EXPECT_EQ(wrong, 0) << comparisonViewName(view);
        EXPECT_EQ(utf8(player->pixelExplanation()), utf8(shown.form->statusPart(1)) +
                                                        "    Showing the " +
                                                        comparisonViewName(view) + " (V)");
    }
}

// A range chosen in the comparison's dialog is searched alone: the frame of counter 40 is not
// among the counters 41 to 48, and the outcome names the best candidate, whole in its tip.
TEST(Win32Form, TheComparisonsRangeIsSearchedAndToldWhole) {
    WorkingDir here;
    Shown shown;
    const GeneratorState& state = *shown.state;
    writeBytes(here.dir / "shot.bmp",
               bitmapBytes(targetScreenshot(state.frameTables, state.tables.palette,
                                            state.tables.codes, 40, 2)
                               .picture));
    shown.form->files = {{here.dir / "shot.bmp", 1}};
    shown.form->compareHand = [](HWND dialog) {
        SendMessageW(GetDlgItem(dialog, CompareOption::Range), BM_CLICK, 0, 0);
        SetDlgItemTextW(dialog, CompareOption::First, L"41");
        SetDlgItemTextW(dialog, CompareOption::Frames, L"8");
        SendMessageW(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
    };
    shown.form->CompareWithScreenshot();
    shown.pump();
    const std::string told = utf8(shown.form->statusPart(1));
    EXPECT_EQ(told.rfind("no frame of the counters 41 to 48 is found in \"", 0), 0u) << told;
    EXPECT_NE(told.find("; best candidate: counter "), std::string::npos) << told;
    EXPECT_EQ(shown.form->statusTip(1), shown.form->statusPart(1));
    EXPECT_EQ(shown.form->player(), nullptr) << "nothing found, nothing shown";
}

// While the search runs the window's messages go on (its timers fire), the progress window
// shows what the work tells, and its Cancel ends the work, which leaves the window as it was.
TEST(Win32Form, TheWindowAnswersWhileItWaitsAndCancelEndsTheWork) {
    WorkingDir here;
    Shown shown;
    struct UntilCancelled : BackgroundWork {
        std::string progressText() const override { return "Comparing with \"shot.bmp\": 50 %"; }
        int permille() const override { return 500; }
        bool ended() const override {
            return cancelled || GetTickCount64() - started > 20000; // no Cancel ever came
        }
        void cancel() override { cancelled = true; }
        std::atomic<bool> cancelled{false};
        ULONGLONG started = GetTickCount64();
    } work;
    const std::wstring before = shown.form->statusPart(1);
    static int ticks, ticksAtCancel;
    static std::wstring shownText;
    ticks = 0;
    ticksAtCancel = -1;
    shownText.clear();
    const UINT_PTR tick = SetTimer(nullptr, 0, 5, [](HWND, UINT, UINT_PTR, DWORD) { ++ticks; });
    SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR timer, DWORD) {
        HWND progress = FindWindowW(CompareProgressClass, nullptr);
        if (!progress || !IsWindowVisible(progress) || ticks < 20)
            return;
        KillTimer(nullptr, timer);
        wchar_t text[100] = {};
        GetWindowTextW(FindWindowExW(progress, nullptr, L"STATIC", nullptr), text, 100);
        shownText = text;
        ticksAtCancel = ticks;
        SendMessageW(GetDlgItem(progress, CompareOption::Cancel), BM_CLICK, 0, 0);
    });
    shown.form->awaitWork(work);
    KillTimer(nullptr, tick);
    EXPECT_TRUE(work.cancelled) << "ended by Cancel, not by the test's own time";
    EXPECT_GE(ticksAtCancel, 20) << "the window's timers ran while it waited";
    EXPECT_EQ(utf8(shownText), "Comparing with \"shot.bmp\": 50 %");
    EXPECT_EQ(FindWindowW(CompareProgressClass, nullptr), nullptr) << "the progress window gone";
    EXPECT_TRUE(IsWindowEnabled(shown.form->Handle));
    EXPECT_EQ(shown.form->statusPart(1), before);
    EXPECT_EQ(shown.form->player(), nullptr);
}

// The status bar's short form names the first cause before the count, and View > Texture tells
// the cause first: a 16-bit file that cannot hold the target colours.
TEST(Win32Form, TheTextureCheckTellsWhy) {
    WorkingDir here;
    Picture target = asymmetricCredits(448, 320);
    for (Rgb32& pixel : target.pixels)
        if (colourCode(tcolorFromRgb32(pixel)) == 0)
            pixel = 0xFFFFFFFF;
    BmpLayout sixteenBits; // 5-6-5, in masks
    sixteenBits.bitCount = 16;
    sixteenBits.compression = 3;
    sixteenBits.masks = {0xF800, 0x7E0, 0x1F};
    writeBytes(here.dir / "credits3.bmp", bmpOf(target, sixteenBits));
    Shown shown;
    EXPECT_EQ(shown.form->statusPart(2).rfind(L"16-bit file: ", 0), 0u);
    shown.form->ShowTexture();
    TextureView* view = shown.form->textureView();
    ASSERT_NE(view, nullptr);
    shown.pump();
    EXPECT_EQ(view->checkText().rfind(L"The image has 16 bits a pixel (5-6-5), which cannot hold "
                                      L"#AA0055, #AA5555 and #FFAAAA exactly: save it at 24 bits "
                                      L"or indexed.",
                                      0),
              0u);
}

// View > Texture shows the texels enlarged in their colours, the check in full and every
// marked texel by its pixel and colour; it follows the next start-up.
TEST(Win32Form, TheTextureWindowShowsTheCheckInFull) {
    WorkingDir here;
    Shown shown;
    shown.form->ShowTexture();
    TextureView* view = shown.form->textureView();
    ASSERT_NE(view, nullptr);
    shown.pump();
    const TextureSamples samples = textureSamples(bitmapOf(asymmetricCredits(448, 320)));
    std::string notes;
    for (const std::string& note : textureNotes(samples))
        notes += note + '.';
    EXPECT_EQ(view->checkText(), wide(notes));
    const std::wstring points = view->pointsText();
    EXPECT_EQ(std::count(points.begin(), points.end(), L'\n'), 16) << "all 17, not eight";
    EXPECT_EQ(points.substr(0, points.find(L'\r')), L"(16,0) #102060, code 0, nearest #000000");
    RECT grid;
    GetClientRect(view->grid(), &grid);
    const std::vector<std::uint32_t> drawn = paintedPixels(view->grid(), grid.right, grid.bottom);
    const int cell = grid.right / 8;
    for (const int t : {0, 2, 27, 63}) {
        const TColor colour = samples.points[t].colour;
        EXPECT_EQ(drawn[static_cast<std::size_t>(t / 8 * cell + 5) * grid.right + t % 8 * cell +
                        cell / 2],
                  static_cast<std::uint32_t>(redOf(colour)) << 16 |
                      static_cast<std::uint32_t>(greenOf(colour)) << 8 | blueOf(colour))
            << t;
    }
    writeBytes(here.dir / "credits3.bmp",
               bitmapBytes({64, 64, std::vector<Rgb32>(64 * 64, 0xFFFFFFFF)}));
    shown.form->ReloadCreditsImage();
    EXPECT_EQ(view->checkText(), L"All 64 texels are target colours.");
    EXPECT_EQ(view->pointsText(), L"");
}

// The upper half of a drawing three pixels off its place: View > Texture marks each mixed block
// with a thin cyan frame inside its square, and no block that is one colour.
TEST(Win32Form, TheTextureWindowMarksTheMixedBlocks) {
    WorkingDir here;
    const Picture shifted = movedRight(asymmetricCredits(448, 320), 3, 32);
    writeBytes(here.dir / "credits3.bmp", bitmapBytes(shifted));
    Shown shown;
    shown.form->ShowTexture();
    TextureView* view = shown.form->textureView();
    ASSERT_NE(view, nullptr);
    shown.pump();
    const TextureSamples samples = textureSamples(bitmapOf(shifted));
    // Mixed as the drawing shows it: its 8 x 8 pixels from the sample point not all one colour.
    const auto blockMixed = [&shifted](int t) {
        const int left = t % 8 * 8, top = t / 8 * 8;
        for (int y = top; y < top + 8; ++y)
            for (int x = left; x < left + 8; ++x)
                if (shifted.at(x, y) != shifted.at(left, top))
                    return true;
        return false;
    };
    RECT grid;
    GetClientRect(view->grid(), &grid);
    const std::vector<std::uint32_t> drawn = paintedPixels(view->grid(), grid.right, grid.bottom);
    const int cell = grid.right / 8;
    int mixed = 0, whole = 0;
    for (int t = 0; t < 64; ++t) {
        const SamplePoint& point = samples.points[t];
        // On the frame's left side, halfway down: clear of the magenta frame and of the code.
        const std::size_t x =
            static_cast<std::size_t>(t % 8 * cell + MixedBlockMarkInset * cell / 40);
        const std::size_t y = static_cast<std::size_t>(t / 8 * cell + cell / 2);
        const std::uint32_t expected =
            blockMixed(t)
                ? MixedBlockMarkRgb
                : static_cast<std::uint32_t>(redOf(point.colour)) << 16 |
                      static_cast<std::uint32_t>(greenOf(point.colour)) << 8 | blueOf(point.colour);
        EXPECT_EQ(drawn[y * static_cast<std::size_t>(grid.right) + x], expected) << t;
        ++(blockMixed(t) ? mixed : whole);
    }
    EXPECT_GT(mixed, 0);
    EXPECT_GT(whole, 0) << "the fixture keeps some blocks whole";
}
