// The player's cost: the CPU time it takes for each second of playing, at zoom 4, beside the same
// for a bare widget that a QTimer repaints fifty times a second with one pixmap of the same
// size, the least a Qt window that shows 50 frames a second can do. Both run in this one process,
// taking turns, so that the machine's drift hits them alike.
// usage: player_cost SECONDS ROUNDS   (under the display platform Qt is given)
#include "Player.h"
#include "generator.h"
#include "startup.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

namespace {

class BareWidget : public QWidget {
public:
    BareWidget() : pixmap_(FrameWidth * 4, FrameHeight * 4) {
        pixmap_.fill(Qt::darkMagenta);
        resize(pixmap_.size());
        timer_.setTimerType(Qt::PreciseTimer);
        connect(&timer_, &QTimer::timeout, this, [this] { update(); });
        timer_.start(1000 / Player::FramesPerSecond);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).drawPixmap(0, 0, pixmap_); }

private:
    QPixmap pixmap_;
    QTimer timer_;
};

// The process's CPU time, in ms, spent while `window` is shown for `seconds`.
double cpuWhileShown(QWidget& window, int seconds) {
    window.show();
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    const std::clock_t before = std::clock();
    loop.exec();
    const std::clock_t after = std::clock();
    window.hide();
    return 1000.0 * static_cast<double>(after - before) / CLOCKS_PER_SEC / seconds;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 5;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    const auto state = std::make_unique<GeneratorState>();
    state->tables.credits = loadCreditsFile(INVMAP_SAMPLE_IMAGE);
    computeTables(state->tables);
    deriveFrameTables(state->tables.inversion, state->frameTables);

    std::vector<double> player, bare;
    for (int round = 0; round < rounds; ++round) {
        Player playing(state->frameTables, state->tables.palette, 0);
        playing.setZoom(4);
        player.push_back(cpuWhileShown(playing, seconds));
        BareWidget widget;
        bare.push_back(cpuWhileShown(widget, seconds));
    }
    const double p = median(player), b = median(bare);
    std::printf("CPU per second of playing, median of %d rounds of %d s:\n", rounds, seconds);
    std::printf("  player at zoom 4          %6.2f ms\n", p);
    std::printf("  bare QTimer widget        %6.2f ms\n", b);
    std::printf("  ratio                     %6.2f\n", p / b);
    return 0;
}
