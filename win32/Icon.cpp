/*
 * Draws the program's icon from a small subset of SVG and delivers it as the bytes of an icon file
 * or as a live HICON. shapesOf() reads rectangles and circles, drawIcon() samples them into
 * 0xAARRGGBB pixels with the top row first, and iconFile() and loadInvmapIcon() both build on
 * those pixels. A drawing outside the subset throws std::invalid_argument, which loadInvmapIcon()
 * turns into a null handle. setIcons() gives a window its two icons at its DPI.
 */
#include "Icon.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <utility>

namespace {

// One shape of the drawing, in its 64 x 64 view box.
struct Shape {
    bool circle = false;
    // For a rectangle x, y is the top-left corner, and the radius rounds its corners; 0 leaves
    // them square.
    double x = 0, y = 0, width = 0, height = 0, radius = 0; // circle: centre x, y and radius
    std::uint32_t colour = 0;                               // 0xRRGGBB
    bool contains(double px, double py) const {
        if (circle)
            return (px - x) * (px - x) + (py - y) * (py - y) <= radius * radius;
        if (px < x || py < y || px > x + width || py > y + height)
            return false;
        // A rounded corner: within the radius of the corner's centre.
        const double cx = std::clamp(px, x + radius, x + width - radius);
        const double cy = std::clamp(py, y + radius, y + height - radius);
        // Away from the corners the clamped point is the point itself and the distance is 0. In a
        // 10 x 10 square at the origin with radius 2, (1, 1) is measured from (2, 2): 2 <= 4,
        // inside; (0, 0) gives 8, outside. The clamp needs a radius of at most half of each side.
        return (px - cx) * (px - cx) + (py - cy) * (py - cy) <= radius * radius;
    }
};

std::string_view attribute(std::string_view element, std::string_view name) {
    // Built by appending: GCC 12 warns falsely of overlap where a literal is put before a string.
    std::string key = " ";
    // The space before and the =" after make the name match whole: x is not found inside rx or cx.
    // The result is a view into the drawing's text, empty where the attribute is missing.
    key += name;
    key += "=\"";
    const std::size_t at = element.find(key);
    if (at == std::string_view::npos)
        return {};
    const std::size_t start = at + key.size();
    return element.substr(start, element.find('"', start) - start);
}

// A missing attribute counts as 0, which is also SVG's default for x, y and rx. A value with
// anything after the number, such as 3px, throws.
double number(std::string_view element, std::string_view name) {
    const std::string_view text = attribute(element, name);
    double value = 0;
    if (text.empty())
        return 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        throw std::invalid_argument("the icon's " + std::string(name) + " is no number");
    return value;
}

std::uint32_t colourOf(std::string_view element) {
    const std::string_view fill = attribute(element, "fill");
    std::uint32_t colour = 0;
    // Checking where the parse stopped refuses a digit that is not hexadecimal: #1A2B3C gives
    // 0x1A2B3C, while #1A2B3G stops one short and throws. A shape without a fill throws too.
    if (fill.size() != 7 || fill[0] != '#' ||
        std::from_chars(fill.data() + 1, fill.data() + 7, colour, 16).ptr != fill.data() + 7)
        throw std::invalid_argument("the icon's fill is not #RRGGBB");
    return colour;
}

// The drawing's shapes in their order, the later over the earlier.
std::vector<Shape> shapesOf(std::string_view svg) {
    std::vector<Shape> shapes;
    for (std::size_t at = svg.find('<'); at != std::string_view::npos; at = svg.find('<', at + 1)) {
        // From the < up to, but without, the >. Closing tags, the prolog and the svg element
        // itself draw nothing and are skipped below.
        const std::string_view element = svg.substr(at, svg.find('>', at) - at);
        if (element.starts_with("<?") || element.starts_with("<!--") || element.starts_with("</") ||
            element.starts_with("<svg"))
            continue;
        Shape shape;
        if (element.starts_with("<rect ")) {
            shape = {false,
                     number(element, "x"),
                     number(element, "y"),
                     number(element, "width"),
                     number(element, "height"),
                     number(element, "rx"),
                     colourOf(element)};
        } else if (element.starts_with("<circle ")) {
            shape = {true, number(element, "cx"), number(element, "cy"), 0,
                     0,    number(element, "r"),  colourOf(element)};
        } else {
            // A path or a group, for example, ends the reading instead of being left out of the
            // picture.
            throw std::invalid_argument("the icon holds an element it does not draw");
        }
        shapes.push_back(shape);
    }
    return shapes;
}

} // namespace

// `size` must be at least 1; both ways to this function check for 1 to 256 first.
std::vector<std::uint32_t> drawIcon(std::string_view svg, int size) {
    constexpr int Samples = 4; // a side
    constexpr double ViewBox = 64;
    const std::vector<Shape> shapes = shapesOf(svg);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size) * size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            double r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < Samples; ++sy)
                for (int sx = 0; sx < Samples; ++sx) {
                    // The centre of a sample, in view box units. At size 32 a pixel is 2 units
                    // wide, so the first pixel's samples lie at 0.25, 0.75, 1.25 and 1.75.
                    const double px = (x + (sx + 0.5) / Samples) * ViewBox / size;
                    const double py = (y + (sy + 0.5) / Samples) * ViewBox / size;
                    // From the last shape to the first: the topmost one that holds the sample
                    // gives its colour and hides the rest.
                    for (auto shape = shapes.rbegin(); shape != shapes.rend(); ++shape)
                        if (shape->contains(px, py)) {
                            r += shape->colour >> 16 & 0xFF;
                            g += shape->colour >> 8 & 0xFF;
                            b += shape->colour & 0xFF;
                            a += 255;
                            break;
                        }
                }
            // Straight alpha: the colour of the samples covered, and how many of them are.
            const double covered = a / 255;
            const auto channel = [](double sum, double count) {
                return count > 0 ? static_cast<std::uint32_t>(sum / count + 0.5) : 0u;
            };
            // Colour is averaged over the covered samples only, so that edges do not darken. With
            // 4 of 16 samples red, alpha is 1020 / 16 = 63.75, rounded to 64, and red is 1020 / 4
            // = 255: 0x40FF0000. A pixel with no sample covered is 0.
            pixels[static_cast<std::size_t>(y) * size + x] =
                channel(a, Samples * Samples) << 24 | channel(r, covered) << 16 |
                channel(g, covered) << 8 | channel(b, covered);
        }
    return pixels;
}

namespace {

// Little-endian, as the file format is on every system.
void put(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// One image of the file: a BITMAPINFOHEADER of twice the height (colours, then the mask), the
// 32-bit pixels bottom-up as BGRA, and the 1-bit mask bottom-up, its rows padded to 32 bits.
std::vector<std::uint8_t> iconImage(std::string_view svg, int size) {
    const std::vector<std::uint32_t> pixels = drawIcon(svg, size);
    // One bit a pixel, rounded up to whole 32-bit words: 16 pixels take 4 bytes, 48 take 8.
    const int maskRow = (size + 31) / 32 * 4;
    std::vector<std::uint8_t> image;
    const auto side = static_cast<std::uint32_t>(size);
    put(image, 40, 4); // the header's size
    put(image, side, 4);
    put(image, 2 * side, 4); // the colours, then the mask
    put(image, 1, 2);        // planes
    put(image, 32, 2);       // bits a pixel
    put(image, 0, 4);        // BI_RGB
    // The bytes of both parts: at size 32, 4096 of colours and 32 rows of 4 for the mask, 4224 in
    // all.
    put(image, side * side * 4 + side * static_cast<std::uint32_t>(maskRow), 4);
    for (int field = 0; field < 4; ++field) // resolution, colours used and important: none
        put(image, 0, 4);
    // Bottom row first, as a positive height in the header means. Little-endian output turns
    // 0xAARRGGBB into the bytes B, G, R, A.
    for (int y = size - 1; y >= 0; --y)
        for (int x = 0; x < size; ++x)
            put(image, pixels[static_cast<std::size_t>(y) * size + x], 4);
    for (int y = size - 1; y >= 0; --y) {
        std::vector<std::uint8_t> row(static_cast<std::size_t>(maskRow));
        // A set bit leaves the screen showing through, so only wholly transparent pixels get one.
        // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1.
        for (int x = 0; x < size; ++x)
            if (pixels[static_cast<std::size_t>(y) * size + x] >> 24 == 0)
                row[static_cast<std::size_t>(x / 8)] |= static_cast<std::uint8_t>(0x80 >> x % 8);
        image.insert(image.end(), row.begin(), row.end());
    }
    return image;
}

} // namespace

std::vector<std::uint8_t> iconFile(std::string_view svg, std::span<const int> sizes) {
    // The images are made first, because the directory written before them needs their lengths.
    std::vector<std::vector<std::uint8_t>> images;
    for (const int size : sizes) {
        if (size < 1 || size > 256)
            throw std::invalid_argument("an icon is 1 to 256 pixels a side");
        images.push_back(iconImage(svg, size));
    }
    std::vector<std::uint8_t> file;
    put(file, 0, 2); // reserved
    put(file, 1, 2); // an icon, not a cursor
    put(file, static_cast<std::uint32_t>(sizes.size()), 2);
    // The first image follows the 6-byte header and one 16-byte entry for each size: with three
    // sizes it starts at 54.
    std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(sizes.size());
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const auto side = static_cast<std::uint32_t>(sizes[i] % 256); // 0 stands for 256
        put(file, side, 1);
        put(file, side, 1);
        put(file, 0, 2); // no colour table, reserved
        put(file, 1, 2); // planes
        put(file, 32, 2);
        put(file, static_cast<std::uint32_t>(images[i].size()), 4);
        put(file, offset, 4);
        offset += static_cast<std::uint32_t>(images[i].size());
    }
    // In the same order as the entries, on which the offsets above rely.
    for (const std::vector<std::uint8_t>& image : images)
        file.insert(file.end(), image.begin(), image.end());
    return file;
}

HICON loadInvmapIcon(int size) {
    if (size < 1 || size > 256)
        return nullptr; // no size an icon has
    // The drawing is a resource of the program itself. Its memory belongs to the loaded module, so
    // nothing is freed here, and its length comes from SizeofResource, not from a terminating
    // null.
    HRSRC found = FindResourceW(nullptr, L"INVMAP_SVG", RT_RCDATA);
    HGLOBAL loaded = found ? LoadResource(nullptr, found) : nullptr;
    const char* data = loaded ? static_cast<const char*>(LockResource(loaded)) : nullptr;
    if (!data)
        return nullptr;
    std::vector<std::uint32_t> pixels;
    try {
        pixels = drawIcon({data, SizeofResource(nullptr, found)}, size);
    } catch (const std::invalid_argument&) {
        return nullptr; // a drawing it cannot draw: the window has the system's icon
    }
    // The V5 header can name an alpha mask, which makes the bitmap's top byte count as
    // transparency.
    BITMAPV5HEADER header{};
    header.bV5Size = sizeof header;
    header.bV5Width = size;
    // A negative height puts the top row first, the order of drawIcon(), so the pixels can be
    // copied in one run; 32-bit rows have no padding.
    header.bV5Height = -size;
    header.bV5Planes = 1;
    header.bV5BitCount = 32;
    header.bV5Compression = BI_BITFIELDS;
    header.bV5RedMask = 0x00FF0000;
    header.bV5GreenMask = 0x0000FF00;
    header.bV5BlueMask = 0x000000FF;
    header.bV5AlphaMask = 0xFF000000;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HBITMAP colour = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header),
                                      DIB_RGB_COLORS, &bits, nullptr, 0);
    ReleaseDC(nullptr, screen);
    if (!colour)
        return nullptr;
    std::copy(pixels.begin(), pixels.end(), static_cast<std::uint32_t*>(bits));
    HBITMAP mask = CreateBitmap(size, size, 1, 1, nullptr);
    ICONINFO info{TRUE, 0, 0, mask, colour};
    // The icon gets copies of both bitmaps, so they are deleted here whether or not it was made.
    // The icon itself is the caller's to destroy.
    HICON icon = CreateIconIndirect(&info);
    DeleteObject(mask);
    DeleteObject(colour);
    return icon;
}

// Each replaces the one before, which is destroyed.
void setIcons(HWND window, UINT dpi) {
    // The large and the small icon are drawn separately, each at its own pixel size for this DPI;
    // a DPI of 0 counts as 96. Where no icon can be made, the window keeps the one it has.
    for (const auto& [kind, metric] :
         {std::pair{ICON_BIG, SM_CXICON}, std::pair{ICON_SMALL, SM_CXSMICON}})
        if (HICON icon = loadInvmapIcon(GetSystemMetricsForDpi(metric, dpi ? dpi : 96)))
            if (auto old = reinterpret_cast<HICON>(
                    SendMessageW(window, WM_SETICON, kind, reinterpret_cast<LPARAM>(icon))))
                DestroyIcon(old);
}
