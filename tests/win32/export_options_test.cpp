// The export's options dialog on Windows names its frames field for what it holds: a GIF's
// count of frames, set by the user; a PNG's one frame, by its counter, which is shown and not
// set there.
#include "PreviewExport.h"
#include "Text.h"
#include "form_fixture.h"
#include "loop.h"

#include <gtest/gtest.h>
#include <string>

using namespace win32_fixture;

namespace {

// The label just before `field` in the dialog's order of children.
std::wstring labelOf(HWND dialog, HWND field) {
    HWND label = nullptr;
    for (HWND child = GetWindow(dialog, GW_CHILD); child && child != field;
         child = GetWindow(child, GW_HWNDNEXT))
        label = child;
    return label ? textOf(label) : std::wstring();
}

} // namespace

TEST(Win32ExportOptions, TheFramesFieldNamesWhatItHolds) {
    WorkingDir here;
    Shown shown;
    const struct {
        const char* file;
        const wchar_t* label;
        std::wstring text;
        bool enabled;
    } cases[] = {
        {"p.gif", L"&Frames:", std::to_wstring(seamlessLoopFrames(-40)), true},
        {"p.png", L"Frame at counter:", L"-40", false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.file);
        bool seen = false;
        handOnceShown(ExportOptionsClass, nullptr, [&](HWND options) {
            HWND frames = GetDlgItem(options, ExportOption::Frames);
            EXPECT_EQ(labelOf(options, frames), k.label);
            EXPECT_EQ(textOf(frames), k.text);
            EXPECT_EQ(IsWindowEnabled(frames) != 0, k.enabled);
            seen = true;
            SendMessageW(options, WM_COMMAND, IDCANCEL, 0);
        });
        const ExportChoice offered{{here.dir / k.file, -40, 0, 1, {}}, false};
        EXPECT_FALSE(::askExportOptions(shown.form->Handle, shown.state->tables, offered));
        EXPECT_TRUE(seen);
    }
}
