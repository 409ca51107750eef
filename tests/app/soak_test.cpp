#include "window_support.h"

#include <gtest/gtest.h>
#include <malloc.h>

using namespace testing_support;

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool HeapIsMeasurable = false; // the sanitizer's allocator keeps its own books
#else
constexpr bool HeapIsMeasurable = true;
#endif

// A press draws a frame, which unoptimised builds (coverage, the sanitizers) do some twenty
// times slower: there the session is a fifth as long, still long enough for a frame picture kept
// a press to stand out of the log's own growth, and for the log to keep every line.
#if defined(__OPTIMIZE__)
constexpr int Presses = 100000;
#else
constexpr int Presses = 20000;
#endif
constexpr int WarmUp = Presses / 10; // the log's and the heap's first growth, not measured

std::size_t heapInUse() {
    return mallinfo2().uordblks;
}

} // namespace

// A long session: 100 000 presses of "Generate" (20 000 in unoptimised builds). The only memory
// that may grow is Memo1's: each line's text, its paragraph's layout and the edit's undo step;
// every frame picture replaced is released (LeakSanitizer checks the rest at exit).
TEST(LongSession, HundredThousandPressesGrowOnlyByTheLog) {
    ScratchWorkingDir dir;
    writeBytes(dir / "credits3.bmp", qBitmapBytes(asymmetricCredits(448, 320)));
    Started run;
    // One press at a time, each handled to the end as the event loop would.
    const auto press = [&](int times) {
        for (int i = 0; i < times; ++i) {
            run.form.Button1->click();
            QApplication::processEvents();
        }
    };
    press(WarmUp);
    const std::size_t heapBefore = heapInUse();
    const qsizetype textBefore = run.form.Memo1->document()->characterCount();
    press(Presses - WarmUp);
    const double grown = static_cast<double>(heapInUse()) - static_cast<double>(heapBefore);
    const double text =
        static_cast<double>(run.form.Memo1->document()->characterCount() - textBefore) *
        sizeof(QChar);

    EXPECT_EQ(run.state->frameCounter, Presses);
    EXPECT_EQ(run.form.Memo1->toPlainText().count(QLatin1Char('\n')), Presses - 1);
    if (!HeapIsMeasurable)
        return;
    const double measured = Presses - WarmUp;
    std::printf("%.0f presses: heap grew %.0f bytes, %.0f a line, for %.0f bytes of log text\n",
                measured, grown, grown / measured, text);
    // A leak guard, not a measure (bench/ measures it): a frame picture kept per press would be
    // 31 200 bytes a line.
    EXPECT_LT(grown / measured, 2000.0);
}
