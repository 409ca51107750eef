// File > Compare with a screenshot... on the page, as the windows run it: the screenshot asked
// for, the options asked as the windows ask them, the search in a Web Worker (page_compare.js,
// compare_worker.cpp) while the page answers, and its outcome told in the windows' words.

#include "page_compare.h"

#include "compare_match.h"
#include "compare_request.h"
#include "file_error.h"
#include "page_state.h"
#include "platform.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <emscripten/emscripten.h>
#include <exception>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

// The player, where the page has one, takes the match (page_compare.js's invmapComparison).
EM_JS(void, jsComparisonFound, (), { invmapComparison.found(); });

namespace {

const PlayerState* shownPlayer = nullptr;
std::optional<CompareChoice> asked; // the comparison under way, or last asked for
std::optional<PageComparison> last;
std::vector<std::uint8_t> tables; // the frame tables and the colour codes handed to the worker
std::string text;                 // the last text handed to the script

void appendLine(std::string& lines, const std::string& line) {
    lines += line + "\n";
}

} // namespace

const PageComparison* lastComparison() {
    return last ? &*last : nullptr;
}

void forgetComparison() {
    last.reset();
}

void tellShownPlayer(const PlayerState* shown) {
    shownPlayer = shown;
}

extern "C" {

// The options dialog for the screenshot `name` (UTF-8), one a line: its title, the screenshot's
// label and name, the two choices' texts, the first counter's and the count's labels, the
// button's text, Cancel's, then the range offered: the first counter, the count, and 1 where
// every counter is offered.
EMSCRIPTEN_KEEPALIVE const char* invmapCompareOffer(const char* name) {
    const GeneratorState& state = pageState();
    asked = CompareChoice{platform::pathFromUtf8(name ? name : "").filename(),
                          defaultCompareRange(shownPlayer, state.frameCounter)};
    text.clear();
    for (const std::string& line : std::initializer_list<std::string>{
             CompareTitle, CompareScreenshotLabel, displayName(asked->screenshot.filename()),
             CompareEveryCounterText, CompareRangeText, CompareFirstLabel, CompareFramesLabel,
             CompareButtonText, CompareCancelText})
        appendLine(text, line);
    appendLine(text, std::to_string(asked->range.first));
    appendLine(text, std::to_string(compareFramesShown(asked->range)));
    appendLine(text, asked->range.frames == 0 ? "1" : "0");
    return text.c_str();
}

// The options chosen: the frame tables and colour codes for the worker, one after the other,
// invmapCompareTablesSize() bytes, and the range as CompareRange has it, read back through
// invmapCompareFirst() and invmapCompareFrames().
EMSCRIPTEN_KEEPALIVE const std::uint8_t* invmapCompareChosen(int everyCounter, double first,
                                                             double frames) {
    const GeneratorState& state = pageState();
    if (!asked)
        return nullptr;
    // The dialog's fields hold what the user typed, checked as whole numbers by the browser;
    // kept within the windows' bounds all the same, what is no number taken as offered.
    if (!std::isfinite(first))
        first = asked->range.first;
    if (!std::isfinite(frames))
        frames = static_cast<double>(compareFramesShown(asked->range));
    const auto counter = static_cast<std::int32_t>(
        std::clamp(first, static_cast<double>(INT32_MIN), static_cast<double>(INT32_MAX)));
    const auto count = static_cast<std::int64_t>(std::clamp(frames, 1.0, 4294967296.0));
    asked->range = compareRange(everyCounter != 0, counter, count);
    tables.resize(sizeof state.frameTables + sizeof state.tables.codes);
    std::memcpy(tables.data(), &state.frameTables, sizeof state.frameTables);
    std::memcpy(tables.data() + sizeof state.frameTables, &state.tables.codes,
                sizeof state.tables.codes);
    return tables.data();
}

EMSCRIPTEN_KEEPALIVE std::size_t invmapCompareTablesSize() {
    return sizeof(FrameTables) + sizeof(ColourCodes);
}
EMSCRIPTEN_KEEPALIVE std::int32_t invmapCompareFirst() {
    return asked ? asked->range.first : 0;
}
EMSCRIPTEN_KEEPALIVE double invmapCompareFrames() {
    return asked ? static_cast<double>(asked->range.frames) : 0;
}

// The progress dialog's title and text at `permille`, a line each.
EMSCRIPTEN_KEEPALIVE const char* invmapCompareProgress(int permille) {
    text = std::string(CompareTitle) + "\n" + (asked ? compareProgressText(*asked, permille) : "");
    return text.c_str();
}

// The search ended: `told` in the status bar and, where the frame was found, its match (`size`
// bytes at `match`) kept for the player.
EMSCRIPTEN_KEEPALIVE void invmapCompareEnded(const char* told, const std::uint8_t* match,
                                             std::size_t size) {
    try {
        showPageOutcome(told ? told : "");
        if (size == 0)
            return;
        last = PageComparison{matchFromBytes(match, size), told ? told : ""};
        jsComparisonFound();
    } catch (const std::exception& error) {
        showPageOutcome(error.what());
    }
}

// The search could not be made: what it threw, the screenshot's reason.
EMSCRIPTEN_KEEPALIVE void invmapCompareFailed(const char* reason) {
    showPageOutcome(reason ? reason : "Unknown error");
}

// A screenshot the user chose that the browser could not read, for `reason` (its words).
EMSCRIPTEN_KEEPALIVE void invmapCompareUnread(const char* name, const char* reason) {
    showPageOutcome(
        FileError(platform::pathFromUtf8(name ? name : "").filename(), reason ? reason : "")
            .what());
}

// The last comparison's match as the player takes it, "COUNTER LEFT TOP ZOOM DIFFERING NEXT";
// empty where there is none.
EMSCRIPTEN_KEEPALIVE const char* invmapLastComparison() {
    text.clear();
    if (const PageComparison* shown = lastComparison())
        for (const int number :
             {shown->match.counter, shown->match.left, shown->match.top, shown->match.zoom,
              static_cast<int>(shown->match.differing.size()), shown->match.next})
            text += (text.empty() ? "" : " ") + std::to_string(number);
    return text.c_str();
}

// Cancel pressed: nothing else changes.
EMSCRIPTEN_KEEPALIVE void invmapCompareCancelled() {
    showPageOutcome(CompareCancelledText);
}

} // extern "C"
