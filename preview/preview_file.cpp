/*
 * Chooses the writer by comparing the name's ending in lower case, without opening the file.
 */
#include "preview_file.h"

#include "file_error.h"

#include <string>

PreviewKind previewKindOf(const std::filesystem::path& file) {
    const std::string lower = lowerEnding(file);
    if (lower == ".gif")
        return PreviewKind::Gif;
    if (lower == ".png")
        return PreviewKind::Png;
    return PreviewKind::None;
}
