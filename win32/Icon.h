#pragma once
// invmap's icon on Windows, drawn from packaging/invmap.svg itself, which the program carries as
// a resource: the drawing's few shapes (rectangles, rounded or not, and circles, each of one
// colour) filled at any size, their edges smoothed by 4 x 4 samples a pixel, so that one source
// gives the icon of every size and DPI, as the Linux window's comes from the same file.

#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <vector>
#include <windows.h>

// The drawing at `size` x `size`: 0xAARRGGBB with straight alpha, as Windows' icons take them,
// row by row from the top. Throws std::invalid_argument for an element or attribute it does not
// draw.
std::vector<std::uint32_t> drawIcon(std::string_view svg, int size);

// The icon made from the program's resource at `size`; null where there is none.
HICON loadInvmapIcon(int size);
// `window`'s icons, large and small, at `scale` times their sizes (32 and 16).
void setIcons(HWND window, int scale);
