#include "preview_file.h"

namespace {

bool endsWith(std::string_view text, std::string_view suffix) {
    return text.size() > suffix.size() && text.ends_with(suffix);
}

} // namespace

PreviewKind previewKindOf(std::string_view name) {
    if (endsWith(name, ".gif"))
        return PreviewKind::Gif;
    if (endsWith(name, ".png"))
        return PreviewKind::Png;
    return PreviewKind::None;
}
