#pragma once
// What invmap-tables shows on its standard error beyond its messages: a progress line while a
// long export runs on a terminal, and text in the locale's character set.

#include <chrono>
#include <string>
#include <string_view>

// "invmap-tables: frame 1234 of 100000", updated in place on a terminal once an export has run
// for a second, at most ten times a second, and cleared at the end, whether it ends well or not.
// Off a terminal it shows nothing.
class ProgressLine {
public:
    ProgressLine(const char* program, int total);
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    void show(int done);

private:
    std::string eraser() const;

    using Clock = std::chrono::steady_clock;
    const char* program_;
    int total_;
    bool enabled_;
    Clock::time_point start_ = Clock::now(), shown_{};
    std::size_t width_ = 0; // of the line on screen, 0 while none is
};

// "program: text" and a new line on standard error, as the terminal can show it.
void printMessage(const char* program, std::string_view text);

// `text` (UTF-8) as the locale's character set can show it: "×" is "x" where that set is not
// UTF-8.
std::string inLocaleCharset(std::string text);
