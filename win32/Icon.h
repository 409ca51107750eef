#pragma once
// invmap's icon on Windows, drawn from packaging/invmap.svg itself, which the program carries as
// a resource: the drawing's few shapes (rectangles, rounded or not, and circles, each of one
// colour) filled at any size, their edges smoothed by 4 x 4 samples a pixel, so that one source
// gives the icon of every size and DPI, as the Linux window's comes from the same file.

#include <array>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string_view>
#include <vector>
#include <windows.h>

// The drawing at `size` x `size`: 0xAARRGGBB with straight alpha, as Windows' icons take them,
// row by row from the top. Throws std::invalid_argument for an element or attribute it does not
// draw.
std::vector<std::uint32_t> drawIcon(std::string_view svg, int size);

// The sizes Windows asks a program's icon for: the small and large icons at 100 % to 200 %
// scaling (16 to 64) and Explorer's largest view (256).
inline constexpr std::array<int, 8> IconSizes{16, 20, 24, 32, 40, 48, 64, 256};
// The program's icon resource (RT_GROUP_ICON), the first, which Explorer, the taskbar and
// shortcuts show.
inline constexpr int IconResource = 1;

// An .ico file of the drawing at each of `sizes` (1 to 256): 32-bit images with their alpha, the
// mask set where a pixel is wholly transparent, as the resource compiler takes it. Throws as
// drawIcon does.
std::vector<std::uint8_t> iconFile(std::string_view svg, std::span<const int> sizes);

// The icon made from the program's resource at `size` (1 to 256); null where there is none.
HICON loadInvmapIcon(int size);
// `window`'s icons, large and small, at the sizes Windows gives them at `dpi` (32 and 16 at 96,
// 48 and 24 at 144): what every window of the program shows in its title bar and Alt+Tab.
void setIcons(HWND window, UINT dpi);
