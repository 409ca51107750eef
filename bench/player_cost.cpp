// The player's cost: the CPU time it takes for each second of playing, at zoom 1, 4 and 8,
// beside the same for an opaque bare widget (no background erased) that a QTimer repaints fifty
// times a second with one pixmap of the player's picture size: the least a Qt window that shows
// 50 frames a second can do. Each runs in a process of its own, the two taking turns, so that
// neither pays for the other's memory or threads and the machine's drift hits them alike.
// usage: player_cost SECONDS ROUNDS   (under the display platform Qt is given)
//        player_cost --one player|bare ZOOM SECONDS   (one measurement, printed in ms)
#include "Player.h"
#include "generator.h"
#include "startup.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QProcess>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

namespace {

class BareWidget : public QWidget {
public:
    explicit BareWidget(int zoom) : pixmap_(FrameWidth * zoom, FrameHeight * zoom) {
        setAttribute(Qt::WA_OpaquePaintEvent);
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

int measureOne(const char* what, int zoom, int seconds) {
    double ms = 0;
    if (std::strcmp(what, "player") == 0) {
        const auto state = std::make_unique<GeneratorState>();
        state->tables.credits = loadCreditsFile(INVMAP_SAMPLE_IMAGE);
        computeTables(state->tables);
        deriveFrameTables(state->tables.inversion, state->frameTables);
        Player playing(state->frameTables, state->tables.palette, 0);
        playing.setZoom(zoom);
        ms = cpuWhileShown(playing, seconds);
    } else {
        BareWidget widget(zoom);
        ms = cpuWhileShown(widget, seconds);
    }
    std::printf("%.3f\n", ms);
    return 0;
}

// One measurement in a process of its own.
double measured(const QString& program, const char* what, int zoom, int seconds) {
    QProcess child;
    child.start(program, {QStringLiteral("--one"), QString::fromLatin1(what), QString::number(zoom),
                          QString::number(seconds)});
    child.waitForFinished(-1);
    return child.readAllStandardOutput().trimmed().toDouble();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    if (argc == 5 && std::strcmp(argv[1], "--one") == 0)
        return measureOne(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 5;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    const QString self = QCoreApplication::applicationFilePath();
    std::printf(
        "CPU per second of playing, median of %d rounds of %d s, each in its own process:\n",
        rounds, seconds);
    std::printf("  zoom   player   opaque bare widget   ratio\n");
    for (const int zoom : {1, 4, 8}) {
        std::vector<double> player, bare;
        for (int round = 0; round < rounds; ++round) {
            player.push_back(measured(self, "player", zoom, seconds));
            bare.push_back(measured(self, "bare", zoom, seconds));
        }
        const double p = median(player), b = median(bare);
        std::printf("  %4d %6.1f ms %13.1f ms %10.2f\n", zoom, p, b, p / b);
    }
    return 0;
}
