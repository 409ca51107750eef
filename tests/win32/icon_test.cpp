// invmap.exe's icon: drawn from the program's drawing, held at every size in its resource.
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

// The icon is filled from the drawing the Linux window's comes from, at any size: its corners
// rounded off, its rings and its green texel where the drawing has them.
TEST(Win32Icon, DrawnFromTheSameDrawingAtAnySize) {
    const std::string svg = readBytes(INVMAP_ICON_SVG);
    for (const int size : {16, 32, 64}) {
        SCOPED_TRACE(size);
        const std::vector<std::uint32_t> icon = drawIcon(svg, size);
        const auto at = [&](double x, double y) { // in the drawing's 64 x 64 units
            return icon[static_cast<std::size_t>(y * size / 64) * size +
                        static_cast<std::size_t>(x * size / 64)];
        };
        EXPECT_LT(at(0, 0) >> 24, 128u) << "a rounded corner";
        EXPECT_EQ(at(32, 32), 0xFF000000u) << "the black centre";
        if (size >= 32) { // at 16 the ring is hardly a pixel wide: every pixel of it is mixed
            EXPECT_EQ(at(32, 32 - 7), 0xFFFFFFFFu) << "the white ring";
        }
        EXPECT_EQ(at(32, 32 - 13), 0xFFFFAAAAu) << "the pink ring";
        EXPECT_EQ(at(8, 8), 0xFF22AA44u) << "the green texel";
        EXPECT_EQ(at(62, 32), 0xFF102060u) << "the navy ground";
    }
    EXPECT_THROW(drawIcon("<svg><path d=\"M0 0\"/></svg>", 16), std::invalid_argument);
    EXPECT_NE(loadInvmapIcon(32), nullptr) << "the program carries the drawing";
}

// The icon resource Explorer, the taskbar and shortcuts show: one image at each size Windows asks
// for, each the drawing at that size, pixel for pixel, as the build made it from the drawing.
TEST(Win32Icon, TheIconResourceHoldsTheDrawingAtEverySize) {
    const std::string svg = readBytes(INVMAP_ICON_SVG);
    const auto resource = [](LPCWSTR name, LPCWSTR type) -> std::string_view {
        HRSRC found = FindResourceW(nullptr, name, type);
        HGLOBAL loaded = found ? LoadResource(nullptr, found) : nullptr;
        const char* data = loaded ? static_cast<const char*>(LockResource(loaded)) : nullptr;
        return data ? std::string_view(data, SizeofResource(nullptr, found)) : std::string_view();
    };
    const auto number = [](std::string_view bytes, std::size_t at, int width) {
        std::uint32_t value = 0;
        for (int i = width - 1; i >= 0; --i)
            value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
        return value;
    };
    const std::string_view group = resource(MAKEINTRESOURCEW(IconResource), RT_GROUP_ICON);
    ASSERT_GE(group.size(), 6u) << "no icon group";
    ASSERT_EQ(number(group, 4, 2), IconSizes.size());
    ASSERT_EQ(group.size(), 6 + 14 * IconSizes.size());
    for (std::size_t i = 0; i < IconSizes.size(); ++i) {
        const int size = IconSizes[i];
        SCOPED_TRACE(size);
        const std::size_t entry = 6 + 14 * i;
        EXPECT_EQ(number(group, entry, 1), static_cast<std::uint32_t>(size % 256));
        EXPECT_EQ(number(group, entry + 6, 2), 32u);
        const std::string_view image =
            resource(MAKEINTRESOURCEW(number(group, entry + 12, 2)), RT_ICON);
        const std::size_t pixels = static_cast<std::size_t>(size) * size;
        ASSERT_GE(image.size(), 40 + 4 * pixels);
        EXPECT_EQ(number(image, 4, 4), static_cast<std::uint32_t>(size));
        const std::vector<std::uint32_t> drawn = drawIcon(svg, size);
        std::size_t differing = 0;
        for (std::size_t y = 0; y < static_cast<std::size_t>(size); ++y)
            for (std::size_t x = 0; x < static_cast<std::size_t>(size); ++x) // bottom-up
                differing +=
                    number(image, 40 + 4 * ((size - 1 - y) * size + x), 4) != drawn[y * size + x];
        EXPECT_EQ(differing, 0u);
        HICON icon =
            static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IconResource),
                                          IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
        EXPECT_NE(icon, nullptr);
        DestroyIcon(icon);
    }
    EXPECT_THROW(iconFile(svg, std::array{300}), std::invalid_argument);
}
