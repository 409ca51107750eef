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

std::size_t heapInUse() {
    return mallinfo2().uordblks;
}

} // namespace

// A long session: 100 000 presses of "Generate". The only memory that may grow is Memo1's:
// each line's text, its paragraph's layout and the edit's undo step; every frame picture
// replaced is released (LeakSanitizer checks the rest at exit).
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
    press(10000);
    const std::size_t heapBefore = heapInUse();
    const qsizetype textBefore = run.form.Memo1->document()->characterCount();
    press(90000);
    const double grown = static_cast<double>(heapInUse()) - static_cast<double>(heapBefore);
    const double text =
        static_cast<double>(run.form.Memo1->document()->characterCount() - textBefore) *
        sizeof(QChar);

    EXPECT_EQ(run.state->frameCounter, 100000);
    EXPECT_EQ(run.form.Memo1->toPlainText().count(QLatin1Char('\n')), 100000 - 1);
    if (!HeapIsMeasurable)
        return;
    std::printf("90000 presses: heap grew %.0f bytes, %.0f a line, for %.0f bytes of log text\n",
                grown, grown / 90000, text);
    // A leak guard, not a measure (bench/ measures it): a frame picture kept per press would be
    // 31 200 bytes a line.
    EXPECT_LT(grown / 90000, 2000.0);
}
