// Times how long programs take from their start to their first mapped top-level X window.
// usage: time_to_window RUNS DIRECTORY PROGRAM... [-- PROGRAM...]...
// Starts each PROGRAM in DIRECTORY RUNS times on the current display (one without a window
// manager, such as Xvfb), taking turns so that the machine's drift hits every program alike. Each
// run ends once the window is mapped; prints each program's median and all its times in ms.
#include "programs.h"

#include <X11/Xlib.h>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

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

void report(const Program& program) {
    std::string name;
    for (char* const* word = program.argv.data(); *word; ++word)
        name += std::string(name.empty() ? "" : " ") + *word;
    std::printf("%s: median %.1f ms over %zu runs:", name.c_str(), median(program.times),
                program.times.size());
    for (double t : program.times)
        std::printf(" %.1f", t);
    std::printf("\n");
}

} // namespace

int main(int argc, char* argv[]) {
    const int runs = argc > 1 ? std::atoi(argv[1]) : 0;
    std::vector<Program> programs = programsFrom(argc, argv);
    if (argc < 4 || runs < 1 || programs.empty()) {
        std::fprintf(stderr,
                     "usage: time_to_window RUNS DIRECTORY PROGRAM... [-- PROGRAM...]...\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    for (int i = 0; i < runs; ++i) {
        for (Program& program : programs) {
            XSync(display, True); // drop what earlier runs left
            const auto started = Clock::now();
            const pid_t child = startProgram(program, argv[2]);
            const double ms = waitForMap(display, started);
            kill(child, SIGTERM);
            waitpid(child, nullptr, 0);
            if (ms < 0) {
                std::fprintf(stderr, "%s: no window appeared\n", program.argv[0]);
                return 1;
            }
            program.times.push_back(ms);
        }
    }
    for (const Program& program : programs)
        report(program);
    return 0;
}
