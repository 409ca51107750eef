#include "preview_file.h"

PreviewKind previewKindOf(const std::filesystem::path& file) {
    // The ending of the file's own name: a name that is all ending has none.
    const std::filesystem::path ending = file.filename().extension();
    if (ending == ".gif")
        return PreviewKind::Gif;
    if (ending == ".png")
        return PreviewKind::Png;
    return PreviewKind::None;
}
