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

// What the same lines cost in a bare text area of Memo1's kind: the growth a long session may
// show at most.
std::size_t logCost(const TForm1& form, int lines) {
    QPlainTextEdit control;
    control.setGeometry(form.Memo1->geometry());
    control.setFont(form.Memo1->font());
    const QString line = offsetsLine(frameOffsets(0));
    for (int i = 0; i < 10000; ++i)
        control.appendPlainText(line);
    const std::size_t before = heapInUse();
    for (int i = 0; i < lines; ++i)
        control.appendPlainText(line);
    return heapInUse() - before;
}

} // namespace

// A long session: 100 000 presses of "Generate". The only memory that may grow is Memo1's
// log; every frame picture replaced is released (LeakSanitizer checks the rest at exit).
TEST(LongSession, HundredThousandPressesGrowOnlyByTheLog) {
    ScratchWorkingDir dir;
    writeBytes(dir / "credits3.bmp", bitmapBytes(asymmetricCredits(448, 320)));
    Started run;
    const auto press = [&](int times) {
        for (int i = 0; i < times; ++i)
            run.form.Button1->click();
    };
    press(10000);
    const std::size_t before = heapInUse();
    press(90000);
    const double grown = static_cast<double>(heapInUse()) - static_cast<double>(before);

    EXPECT_EQ(run.state->frameCounter, 100000);
    EXPECT_EQ(run.form.Memo1->document()->blockCount(), 100000);
    if (!HeapIsMeasurable)
        return;
    const double log = static_cast<double>(logCost(run.form, 90000));
    std::printf("90000 presses: heap grew %.0f bytes; the same lines in a bare text area: %.0f\n",
                grown, log);
    EXPECT_LT(grown, log * 1.05 + 1e6);
}
