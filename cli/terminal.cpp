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
    if (width_ == 0)
        return;
    std::fprintf(stderr, "\r%*s\r", static_cast<int>(width_), "");
    std::fflush(stderr);
}

void ProgressLine::show(int done) {
    if (!enabled_)
        return;
    const Clock::time_point now = Clock::now();
    if (now - start_ < ShowAfter || (width_ > 0 && now - shown_ < ShowEvery))
        return;
    shown_ = now;
    const int written = std::fprintf(stderr, "\r%s: frame %d of %d", program_, done, total_);
    std::fflush(stderr);
    if (written > 1)
        width_ = static_cast<std::size_t>(written - 1);
}

std::string inLocaleCharset(std::string text) {
    if (platform::localeIsUtf8())
        return text;
    constexpr std::string_view Times = "\u00D7";
    std::string shown;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t next = std::min(text.find(Times, at), text.size());
        shown.append(text, at, next - at);
        if (next < text.size())
            shown += 'x';
        at = next + Times.size();
    }
    return shown;
}
