/*
 * Draws a progress counter over itself on standard error and prints messages in characters the
 * locale can show. width_ ties the drawing to the clearing: once show sets it, the destructor and
 * the signal handler have a line to blank.
 */
#include "terminal.h"

#include "platform.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

namespace {

constexpr auto ShowAfter = std::chrono::seconds(1);
constexpr auto ShowEvery = std::chrono::milliseconds(100);

} // namespace

ProgressLine::ProgressLine(const char* program, int total)
    : program_(program), total_(total), enabled_(platform::standardErrorIsTerminal()) {}

ProgressLine::~ProgressLine() {
    // No line was shown, so no eraser was registered either.
    if (width_ == 0)
        return;
    platform::writeOnSignal({});
    std::fputs(eraser().c_str(), stderr);
    std::fflush(stderr);
}

// What clears the line on screen: spaces over it, the cursor back at its start.
std::string ProgressLine::eraser() const {
    return '\r' + std::string(width_, ' ') + '\r';
}

void ProgressLine::show(int done) {
    if (!enabled_)
        return;
    const Clock::time_point now = Clock::now();
    // The first line waits only for ShowAfter; the interval between updates counts once a line is
    // up.
    if (now - start_ < ShowAfter || (width_ > 0 && now - shown_ < ShowEvery))
        return;
    shown_ = now;
    char line[128];
    const int length =
        std::snprintf(line, sizeof line, "\r%s: frame %d of %d", program_, done, total_);
    if (length <= 1 || static_cast<std::size_t>(length) >= sizeof line)
        return;
    // The eraser covers the line before the line is shown: a signal that ends the export
    // clears it too.
    if (static_cast<std::size_t>(length - 1) > width_) {
        // The leading '\r' takes no column. The width only grows, so the eraser covers the longest
        // line shown.
        width_ = static_cast<std::size_t>(length - 1);
        platform::writeOnSignal(eraser());
    }
    std::fputs(line, stderr);
    std::fflush(stderr);
}

void printMessage(const char* program, std::string_view text) {
    platform::printError(std::string(program) + ": " + inLocaleCharset(std::string(text)) + '\n');
}

std::string inLocaleCharset(std::string text) {
    if (platform::standardErrorShowsUnicode())
        return text;
    constexpr std::string_view Times = "\u00D7";
    std::string shown;
    for (std::size_t at = 0; at < text.size();) {
        // With no sign left, next is the text's end and the loop finishes: "2×3" becomes "2x3".
        const std::size_t next = std::min(text.find(Times, at), text.size());
        shown.append(text, at, next - at);
        if (next < text.size())
            shown += 'x';
        at = next + Times.size();
    }
    return shown;
}
