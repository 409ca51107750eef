// Times how long a program takes from its start to its first mapped top-level X window.
// usage: time_to_window RUNS DIRECTORY PROGRAM...
// Starts PROGRAM in DIRECTORY RUNS times on the current display (one without a window manager,
// such as Xvfb), ends it once its window is mapped, and prints the median and all times in ms.
#include <X11/Xlib.h>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

pid_t start(char** program, const char* directory) {
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(directory) != 0)
            _exit(126);
        execv(program[0], program);
        _exit(127);
    }
    return pid;
}

// Milliseconds until a top-level window is mapped; negative if none within 20 s.
double waitForMap(Display* display, Clock::time_point started) {
    const int fd = ConnectionNumber(display);
    while (Clock::now() - started < std::chrono::seconds(20)) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && !event.xmap.override_redirect)
                return std::chrono::duration<double, std::milli>(Clock::now() - started).count();
        }
        fd_set fds;
        FD_ZERO(&fds);
        FD_SET(fd, &fds);
        timeval timeout{0, 100000};
        select(fd + 1, &fds, nullptr, nullptr, &timeout);
    }
    return -1;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: time_to_window RUNS DIRECTORY PROGRAM...\n");
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        XSync(display, True); // drop what earlier runs left
        const auto started = Clock::now();
        const pid_t child = start(argv + 3, argv[2]);
        const double ms = waitForMap(display, started);
        kill(child, SIGTERM);
        waitpid(child, nullptr, 0);
        if (ms < 0) {
            std::fprintf(stderr, "no window appeared\n");
            return 1;
        }
        times.push_back(ms);
    }
    std::vector<double> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    std::printf("median %.1f ms over %d runs:", sorted[sorted.size() / 2], runs);
    for (double t : times)
        std::printf(" %.1f", t);
    std::printf("\n");
    return 0;
}
