// Times whole processes from start to exit, taking turns run by run so that the machine's drift
// hits every program alike; prints each program's median in ms and its ratio to the first's.
// usage: process_time RUNS DIRECTORY PROGRAM... [-- PROGRAM...]...
#include "programs.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double runOnce(const Program& program, const char* directory) {
    const auto started = Clock::now();
    const pid_t pid = startProgram(program, directory, true);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return std::chrono::duration<double, std::milli>(Clock::now() - started).count();
}

} // namespace

int main(int argc, char* argv[]) {
    const int runs = argc > 3 ? std::atoi(argv[1]) : 0;
    std::vector<Program> programs = programsFrom(argc, argv);
    if (runs < 1 || programs.empty()) {
        std::fprintf(stderr, "usage: process_time RUNS DIRECTORY PROGRAM... [-- PROGRAM...]...\n");
        return 2;
    }
    for (int i = 0; i < runs; ++i)
        for (Program& program : programs) {
            const double ms = runOnce(program, argv[2]);
            if (ms < 0) {
                std::fprintf(stderr, "%s failed\n", program.argv[0]);
                return 1;
            }
            program.times.push_back(ms);
        }
    const double first = median(programs.front().times);
    for (const Program& program : programs)
        std::printf("%s: median %.3f ms over %d runs, %.2f x the first\n", program.argv[0],
                    median(program.times), runs, median(program.times) / first);
    return 0;
}
