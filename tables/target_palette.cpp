/*
 * Builds a palette file from CodedColours and writes it. The name's ending selects a format, the
 * format selects a builder, and the builder returns the whole file as a string of bytes before
 * anything is opened. The builders walk the same array, so a colour changed there changes in each
 * format.
 */
#include "target_palette.h"

#include "file_error.h"
#include "pending_file.h"
#include "texture.h"

#include <span>

PaletteFormat paletteFormatOf(const std::filesystem::path& file) {
    const std::string ending = lowerEnding(file);
    if (ending == ".gpl")
        return PaletteFormat::Gimp;
    if (ending == ".pal")
        return PaletteFormat::Jasc;
    if (ending == ".act")
        return PaletteFormat::Photoshop;
    return PaletteFormat::None;
}

namespace {

// Decimal channels, red first: 0x5500AA with a space between gives "170 0 85".
std::string rgbLine(TColor c, const char* between) {
    return std::to_string(redOf(c)) + between + std::to_string(greenOf(c)) + between +
           std::to_string(blueOf(c));
}

std::string gimpPalette() {
    std::string text = "GIMP Palette\nName: invmap target colours\nColumns: 5\n#\n";
    for (const CodedColour& coded : CodedColours)
        text += rgbLine(coded.colour, " ") + "\tcode " + std::to_string(coded.code) + "\n";
    return text;
}

std::string jascPalette() {
    std::string text = "JASC-PAL\r\n0100\r\n" + std::to_string(CodedColours.size()) + "\r\n";
    for (const CodedColour& coded : CodedColours)
        text += rgbLine(coded.colour, " ") + "\r\n";
    return text;
}

std::string photoshopTable() {
    // Starts as 768 zero bytes, so entries beyond the coded colours stay black. Colour i fills
    // bytes 3i to 3i + 2: the second one puts 170, 0, 85 in bytes 3 to 5.
    std::string table(256 * 3, '\0');
    for (std::size_t i = 0; i < CodedColours.size(); ++i) {
        table[3 * i] = static_cast<char>(redOf(CodedColours[i].colour));
        table[3 * i + 1] = static_cast<char>(greenOf(CodedColours[i].colour));
        table[3 * i + 2] = static_cast<char>(blueOf(CodedColours[i].colour));
    }
    // One byte holds the count, with the high byte fixed at zero below, so this works for up to
    // 255 colours.
    const auto count = static_cast<char>(CodedColours.size());
    table += std::string{'\0', count, '\xFF', '\xFF'}; // count, no transparent entry
    return table;
}

} // namespace

std::string targetPaletteBytes(PaletteFormat format) {
    if (format == PaletteFormat::Gimp)
        return gimpPalette();
    if (format == PaletteFormat::Jasc)
        return jascPalette();
    if (format == PaletteFormat::Photoshop)
        return photoshopTable();
    return {};
}

void writeTargetPalette(const std::filesystem::path& file) {
    // Checked before the PendingFile exists, so a name with a wrong ending touches no file.
    const PaletteFormat format = paletteFormatOf(file);
    if (format == PaletteFormat::None)
        throw FileError(file, "The palette file must end in .gpl, .pal or .act");
    const std::string bytes = targetPaletteBytes(format);
    PendingFile pending(file);
    pending.sink().put(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    // Comes last: if put() throws, the function is left without completing the file.
    pending.complete();
}
