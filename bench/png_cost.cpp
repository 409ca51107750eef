// What each hostile PNG of the tests costs the reader, and a storm of 1.4 million empty chunks
// (16 MiB, a valid image): the time and the rise of the peak memory of reading it, beside those
// of an ordinary PNG of the sample's size.
// usage: png_cost
#include "bitmap.h"
#include "png_fixture.h"
#include "support.h"

#include <chrono>
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace testing_support;

namespace {

long peakKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The time and the rise in peak memory of reading `bytes` once, in a child of its own, so that
// one file's peak hides no other's.
void measure(const char* name, const Bytes& bytes) {
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        const long before = peakKiB();
        const auto start = std::chrono::steady_clock::now();
        try {
            decodeBitmap(bytes);
        } catch (const BitmapError&) {
        }
        const std::chrono::duration<double, std::milli> took =
            std::chrono::steady_clock::now() - start;
        std::printf("  %-36s %9zu bytes %9.2f ms %8.1f MiB\n", name, bytes.size(), took.count(),
                    static_cast<double>(peakKiB() - before) / 1024);
        std::fflush(stdout);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
}

Bytes storm(int chunks) {
    Bytes all;
    const Bytes one = pngChunk("stRm", {});
    for (int i = 0; i < chunks; ++i)
        all.insert(all.end(), one.begin(), one.end());
    return greyPng(448, 320, all);
}

} // namespace

int main() {
    std::printf("Reading each PNG in a process of its own: time, and the rise of the peak RSS:\n");
    measure("ordinary 448 x 320 RGB (reference)",
            pngOf(asymmetricCredits(448, 320), PNG_FORMAT_RGB));
    measure("1.4 million empty chunks", storm(1400000));
    for (const HostilePng& png : hostilePngs())
        measure(png.name, png.bytes);
    return 0;
}
