// What one frame costs, rendered from the frame tables as the preview files and the player draw
// it: the same program built natively and for WebAssembly, so that bench/frame_race.sh sets
// the two side by side. Prints the best of several runs, in microseconds a frame, and a digest
// of the frames drawn, which the two builds must share.
// usage: frame_speed [CREDITS_IMAGE]   (the bundled sample without one)

#include "frame.h"
#include "startup.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <memory>

namespace {

constexpr int Frames = 20000; // a run: 400 s of the effect at 50 frames a second
constexpr int Runs = 7;
volatile unsigned kept_; // where the pixels kept go, so that no frame is left undrawn

// FNV-1a over the frame's bytes, carried from frame to frame.
std::uint64_t digestOf(const Frame& frame, std::uint64_t digest) {
    const std::uint8_t* bytes = frame.bytes();
    for (std::size_t i = 0; i < sizeof frame; ++i)
        digest = (digest ^ bytes[i]) * 0x100000001B3u;
    return digest;
}

} // namespace

int main(int argc, char* argv[]) {
    try {
        auto state = std::make_unique<TableState>();
        state->credits = loadCreditsFile(argc > 1 ? argv[1] : INVMAP_SAMPLE_IMAGE);
        computeTables(*state);
        const auto derived = std::make_unique<FrameTables>();
        deriveFrameTables(state->inversion, *derived);

        // Each frame leaves one pixel behind, so that none is left undrawn; the runs are timed
        // whole, as the player draws frame after frame.
        double best = 1e300;
        unsigned kept = 0;
        for (int run = 0; run < Runs; ++run) {
            const auto start = std::chrono::steady_clock::now();
            for (int counter = 0; counter < Frames; ++counter) {
                const Frame frame = renderFrame(*derived, state->palette, counter);
                kept += frame.at(counter % FrameWidth, counter % FrameHeight).g;
            }
            const std::chrono::duration<double, std::micro> took =
                std::chrono::steady_clock::now() - start;
            best = std::min(best, took.count());
        }
        std::uint64_t digest = 0xCBF29CE484222325u;
        for (int counter = 0; counter < Frames; ++counter)
            digest = digestOf(renderFrame(*derived, state->palette, counter), digest);
        kept_ = kept;
        std::printf("renderFrame: %.2f us a frame (best of %d runs of %d frames), digest %016llx\n",
                    best / Frames, Runs, Frames, static_cast<unsigned long long>(digest));
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "frame_speed: %s\n", e.what());
        return 1;
    }
}
