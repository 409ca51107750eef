// What a credits image of 8192 x 8192 pixels costs invmap-tables, beside the bundled sample: a
// 24-bit bitmap, an RLE8 bitmap and a grey PNG, each in a folder of its own, the programs taking
// turns run by run; the median time from start to exit and the largest peak memory of each.
// usage: large_credits RUNS SAMPLE INVMAP_TABLES
#include "bmp_fixture.h"
#include "png_fixture.h"
#include "support.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace testing_support;

namespace {

constexpr int Side = 8192;

// Every row the same runs of 128 pixels through the eight colours, bottom row first.
Bytes rle8Rows() {
    Bytes row;
    for (int x = 0; x < Side; x += 128)
        row.insert(row.end(), {128, static_cast<std::uint8_t>(x / 128 % 8)});
    row.insert(row.end(), {0, 0});
    Bytes rows;
    for (int y = 0; y < Side; ++y)
        rows.insert(rows.end(), row.begin(), row.end());
    rows.back() = 1; // the last end of line is the end of the bitmap
    return rows;
}

Bytes rgb24Rows() {
    Bytes rows(static_cast<std::size_t>(Side) * Side * 3);
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i] = static_cast<std::uint8_t>(i * 7 / 3);
    return rows;
}

struct Case {
    std::string name;
    std::filesystem::path image; // in a folder of its own, where the tables go
    std::vector<double> ms;
    long peakKiB = 0;
};

// One run of invmap-tables on the case's image: its time in ms, its peak memory kept.
bool runOnce(const std::string& program, Case& c) {
    const auto started = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        if (const int null = open("/dev/null", O_WRONLY); null >= 0)
            dup2(null, STDERR_FILENO); // its notes on the texture are not the figures
        execl(program.c_str(), program.c_str(), c.image.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    c.ms.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
            .count());
    c.peakKiB = std::max(c.peakKiB, usage.ru_maxrss);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 4 || std::atoi(argv[1]) < 1) {
        std::fprintf(stderr, "usage: large_credits RUNS SAMPLE INVMAP_TABLES\n");
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    const ScratchDir dir;
    std::vector<Case> cases{{"the sample", dir / "sample" / "credits3.bmp", {}, 0},
                            {"24-bit bitmap", dir / "rgb24" / "credits3.bmp", {}, 0},
                            {"RLE8 bitmap", dir / "rle8" / "credits3.bmp", {}, 0},
                            {"grey PNG", dir / "png" / "credits3.png", {}, 0}};
    for (const Case& c : cases)
        std::filesystem::create_directory(c.image.parent_path());
    std::filesystem::copy_file(argv[2], cases[0].image);
    writeBytes(cases[1].image, bmpFile({}, Side, Side, rgb24Rows()));
    BmpLayout rle8{40, 8, 1, false, {}, 0, {}};
    for (int i = 0; i < 8; ++i)
        rle8.table.push_back(0xFF000000u | static_cast<Rgb32>(0x1F3D5B * i));
    writeBytes(cases[2].image, bmpFile(rle8, Side, Side, rle8Rows()));
    writeBytes(cases[3].image, greyPng(Side, Side));
    for (int run = 0; run < runs; ++run)
        for (Case& c : cases)
            if (!runOnce(argv[3], c)) {
                std::fprintf(stderr, "invmap-tables failed on %s\n", c.name.c_str());
                return 1;
            }
    const double sample = median(cases[0].ms);
    std::printf("invmap-tables, median of %d runs each, taking turns:\n", runs);
    for (const Case& c : cases)
        std::printf("  %-14s %8.2f ms (%5.2f x the sample)   peak %6.1f MB\n", c.name.c_str(),
                    median(c.ms), median(c.ms) / sample, static_cast<double>(c.peakKiB) / 1024);
    return 0;
}
