#pragma once
// The programs a start-up yardstick runs, as "RUNS DIRECTORY PROGRAM... [-- PROGRAM...]..."
// names them, each started in DIRECTORY.
#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

struct Program {
    std::vector<char*> argv; // null-terminated
    std::vector<double> times;
};

// The programs after the first two arguments; empty if one of them has no words.
inline std::vector<Program> programsFrom(int argc, char* argv[]) {
    std::vector<Program> programs(1);
    for (int i = 3; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0)
            programs.emplace_back();
        else
            programs.back().argv.push_back(argv[i]);
    }
    for (Program& program : programs)
        program.argv.push_back(nullptr);
    if (std::any_of(programs.begin(), programs.end(), [](auto& p) { return p.argv.size() < 2; }))
        programs.clear();
    return programs;
}

// Starts the program in `directory`; `quiet` sends its standard output and error to /dev/null
// (invmap-tables notes on standard error what the sample's texels do not draw).
inline pid_t startProgram(const Program& program, const char* directory, bool quiet = false) {
    const pid_t pid = fork();
    if (pid == 0) {
        if (const int null = quiet ? open("/dev/null", O_WRONLY) : -1; null >= 0) {
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
        }
        if (chdir(directory) != 0)
            _exit(126);
        execv(program.argv[0], program.argv.data());
        _exit(127);
    }
    return pid;
}

inline double median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}
