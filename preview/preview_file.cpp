#include "preview_file.h"

#include <algorithm>
#include <string>

PreviewKind previewKindOf(const std::filesystem::path& file) {
    // The ending of the file's own name, in any case: a name that is all ending has none.
    const std::u8string ending = file.filename().extension().u8string();
    std::string lower(ending.size(), '\0');
    std::transform(ending.begin(), ending.end(), lower.begin(), [](char8_t c) {
        return static_cast<char>(c >= u8'A' && c <= u8'Z' ? c - u8'A' + u8'a' : c);
    });
    if (lower == ".gif")
        return PreviewKind::Gif;
    if (lower == ".png")
        return PreviewKind::Png;
    return PreviewKind::None;
}
