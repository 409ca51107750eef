/*
 * Sorts sample points by two independent marks and turns them, with the check's notes, into plain
 * text, keeping no state.
 */
#include "texture_view.h"

bool isMarked(const SamplePoint& point) {
    return point.code == 0 || point.alpha != 255;
}

bool isBlockMarked(const SamplePoint& point) {
    return point.blockMixed;
}

std::string textureCheckText(bool read, const std::vector<std::string>& notes) {
    // Tested before the notes, since an empty list would otherwise read as a passed check.
    if (!read)
        return "No credits image read";
    if (notes.empty())
        return "All 64 texels are target colours.";
    std::string text;
    // The full stop is added here: notes "a" and "b" give "a.", a blank line, "b.".
    for (const std::string& note : notes)
        text += (text.empty() ? "" : "\n\n") + note + '.';
    return text;
}

std::vector<std::string> markedPointLines(const TextureSamples& samples, bool read) {
    std::vector<std::string> lines;
    // A point with both marks still gives one line.
    if (read)
        for (const SamplePoint& point : samples.points)
            if (isMarked(point) || isBlockMarked(point))
                lines.push_back(samplePointText(point));
    return lines;
}
