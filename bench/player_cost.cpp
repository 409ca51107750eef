// The player's cost: the CPU time it takes for each second of playing, at zoom 1, 4 and 8,
// beside the same for an opaque bare widget (no background erased) that a QTimer repaints fifty
// times a second with one pixmap of the player's picture size: the least a Qt window that shows
// 50 frames a second can do. Each runs in a process of its own, the two taking turns, so that
// neither pays for the other's memory or threads and the machine's drift hits them alike.
// With --unseen, the player's CPU time and frames drawn while seen, then while nobody can see
// it: closed, minimized, covered whole by another window (minimizing needs a window manager,
// covering a display that tells a window it is covered, as X does).
// usage: player_cost SECONDS ROUNDS   (under the display platform Qt is given)
//        player_cost --one player|bare ZOOM SECONDS   (one measurement, printed in ms)
//        player_cost --unseen SECONDS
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
#include <functional>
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

// Runs the event loop for `ms`.
void runFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The process's CPU time, in ms a second, spent while `window` plays for `seconds`, from half a
// second after it was shown: what showing a window costs once (fonts, layout, the first paint)
// is not a cost of playing.
double cpuWhileShown(QWidget& window, int seconds) {
    window.show();
    runFor(500);
    const std::clock_t before = std::clock();
    runFor(seconds * 1000);
    const std::clock_t after = std::clock();
    window.hide();
    return 1000.0 * static_cast<double>(after - before) / CLOCKS_PER_SEC / seconds;
}

// Prints the CPU time in ms a second and, for the player, the frames it drew a second.
int measureOne(const char* what, int zoom, int seconds) {
    double ms = 0, frames = 0;
    if (std::strcmp(what, "player") == 0) {
        const auto state = std::make_unique<GeneratorState>();
        state->tables.credits = loadCreditsFile(INVMAP_SAMPLE_IMAGE);
        computeTables(state->tables);
        deriveFrameTables(state->tables.inversion, state->frameTables);
        Player playing(state->frameTables, state->tables.palette, 0);
        playing.setZoom(zoom);
        ms = cpuWhileShown(playing, seconds);
        frames = static_cast<double>(playing.framesDrawn()) / (seconds + 0.5);
    } else {
        BareWidget widget(zoom);
        ms = cpuWhileShown(widget, seconds);
    }
    std::printf("%.3f %.1f\n", ms, frames);
    return 0;
}

// The player's CPU time in ms a second and frames drawn a second in each state, each from half a
// second after it was entered.
int measureUnseen(int seconds) {
    const auto state = std::make_unique<GeneratorState>();
    state->tables.credits = loadCreditsFile(INVMAP_SAMPLE_IMAGE);
    computeTables(state->tables);
    deriveFrameTables(state->tables.inversion, state->frameTables);
    Player playing(state->frameTables, state->tables.palette, 0);
    playing.setZoom(1);
    QWidget cover;
    cover.setWindowTitle(QStringLiteral("cover"));
    const auto measure = [&](const char* name, const std::function<void()>& enter) {
        enter();
        runFor(500);
        const long frames = playing.framesDrawn();
        const std::clock_t before = std::clock();
        runFor(seconds * 1000);
        const double ms =
            1000.0 * static_cast<double>(std::clock() - before) / CLOCKS_PER_SEC / seconds;
        std::printf("  %-10s %6.1f ms %8.1f frames a second%s\n", name, ms,
                    static_cast<double>(playing.framesDrawn() - frames) / seconds,
                    playing.isSeen() ? "" : "   (not seen)");
    };
    std::printf("The player's CPU per second, at zoom 1, and the frames it draws:\n");
    measure("seen", [&] { playing.show(); });
    measure("closed", [&] { playing.close(); });
    measure("minimized", [&] { playing.showMinimized(); });
    measure("covered", [&] {
        playing.showNormal();
        runFor(300);
        cover.setGeometry(playing.frameGeometry().adjusted(-40, -40, 40, 40));
        cover.show();
        cover.raise();
    });
    return 0;
}

struct Measurement {
    double ms;     // CPU time a second
    double frames; // frames drawn a second, the player's
};

// One measurement in a process of its own.
Measurement measured(const QString& program, const char* what, int zoom, int seconds) {
    QProcess child;
    child.start(program, {QStringLiteral("--one"), QString::fromLatin1(what), QString::number(zoom),
                          QString::number(seconds)});
    child.waitForFinished(-1);
    const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
    return {fields.value(0).toDouble(), fields.value(1).toDouble()};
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
    if (argc == 3 && std::strcmp(argv[1], "--unseen") == 0)
        return measureUnseen(std::atoi(argv[2]));
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 5;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    const QString self = QCoreApplication::applicationFilePath();
    std::printf(
        "CPU per second of playing, median of %d rounds of %d s, each in its own process:\n",
        rounds, seconds);
    std::printf("  zoom   player   opaque bare widget   ratio   player's frames a second\n");
    for (const int zoom : {1, 4, 8}) {
        std::vector<double> player, bare, frames;
        for (int round = 0; round < rounds; ++round) {
            const Measurement playing = measured(self, "player", zoom, seconds);
            player.push_back(playing.ms);
            frames.push_back(playing.frames);
            bare.push_back(measured(self, "bare", zoom, seconds).ms);
        }
        const double p = median(player), b = median(bare);
        std::printf("  %4d %6.1f ms %13.1f ms %10.2f %12.1f\n", zoom, p, b, p / b, median(frames));
    }
    return 0;
}
