// The ordered coder: frames coded on several threads, in whatever order they finish, are
// written in frame order; a failure, a coder's or the writer's, stops the run and is thrown;
// threads that cannot be started, or coders short of memory, leave the work to those that can,
// down to the calling thread.
#include "ordered_coder.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <new>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

namespace {

struct Slot {
    int frame = -1;
    std::vector<int> payload; // reused from frame to frame
};

// Codes frame i as its number, the early frames slower than the late ones, so that coders
// finish out of order.
void slowEarly(int frame, Slot& slot) {
    std::this_thread::sleep_for(std::chrono::microseconds(frame % 5 == 0 ? 3000 : 0));
    slot.frame = frame;
    slot.payload.assign(static_cast<std::size_t>(frame % 7 + 1), frame);
}

// The frames as the writer got them, each checked whole.
std::vector<int> writtenWith(int count, int threads, const auto& start) {
    std::vector<int> written;
    codeInOrder<Slot>(
        count, threads, slowEarly,
        [&written](int frame, const Slot& slot) {
            EXPECT_EQ(slot.frame, frame);
            EXPECT_EQ(slot.payload,
                      std::vector<int>(static_cast<std::size_t>(frame % 7 + 1), frame));
            written.push_back(frame);
        },
        start);
    return written;
}

std::vector<int> upTo(int count) {
    std::vector<int> frames(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        frames[static_cast<std::size_t>(i)] = i;
    return frames;
}

// Starts `allowed` threads, then fails as a system out of threads does.
struct StartAtMost {
    int allowed;
    mutable int started = 0;
    platform::WorkerThread operator()(std::function<void()> body) const {
        if (started == allowed)
            throw std::system_error(
                std::make_error_code(std::errc::resource_unavailable_try_again));
        ++started;
        return platform::WorkerThread(std::move(body), CoderStackBytes);
    }
};

} // namespace

TEST(OrderedCoder, FramesCodedOutOfOrderAreWrittenInOrder) {
    for (const int threads : {1, 2, 3, 8}) {
        SCOPED_TRACE(threads);
        EXPECT_EQ(writtenWith(61, threads, StartCoderThread{}), upTo(61));
    }
}

// However many threads start, down to none, every frame is written once, in order, and the run
// ends: it never waits for a coder that was never started.
TEST(OrderedCoder, GoesOnWithTheThreadsThatStart) {
    for (const int allowed : {0, 1, 3}) {
        SCOPED_TRACE(allowed);
        const StartAtMost start{allowed};
        EXPECT_EQ(writtenWith(40, 4, start), upTo(40));
        EXPECT_EQ(start.started, allowed);
    }
}

// Each coder codes with one scratch of its own, kept from frame to frame: never another thread's,
// never a new one for a frame. Coding alone, the calling thread has one too.
TEST(OrderedCoder, EachCoderKeepsAScratchOfItsOwn) {
    struct Scratch {
        std::thread::id owner;
        int frames = 0;
    };
    for (const int allowed : {0, 3}) {
        SCOPED_TRACE(allowed);
        std::mutex guard;
        std::map<const Scratch*, int> framesBy;
        codeInOrder<Slot, Scratch>(
            200, 3,
            [&](int frame, Slot& slot, Scratch& scratch) {
                if (scratch.frames++ == 0)
                    scratch.owner = std::this_thread::get_id();
                EXPECT_EQ(scratch.owner, std::this_thread::get_id());
                slowEarly(frame, slot);
                const std::lock_guard lock(guard);
                framesBy[&scratch] = scratch.frames;
            },
            [](int, const Slot&) {}, StartAtMost{allowed});
        EXPECT_LE(framesBy.size(), static_cast<std::size_t>(std::max(allowed, 1)));
        int frames = 0;
        for (const auto& [scratch, count] : framesBy)
            frames += count;
        EXPECT_EQ(frames, 200) << "each scratch counted every frame it coded";
    }
}

// The coders run ahead of a slow writer, but never more frames ahead than they may hold.
TEST(OrderedCoder, CodersRunAheadOfTheWriterNoFurtherThanTheyMay) {
    constexpr int Threads = 2, Ahead = FramesAheadPerCoder * Threads;
    std::atomic<int> highest{-1};
    int furthest = 0;
    codeInOrder<Slot>(
        4 * Ahead, Threads,
        [&highest](int frame, Slot& slot) {
            int seen = highest.load();
            while (frame > seen && !highest.compare_exchange_weak(seen, frame)) {
            }
            slot.frame = frame;
        },
        [&](int frame, const Slot&) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            EXPECT_LE(highest.load(), frame + Ahead) << "at frame " << frame;
            furthest = std::max(furthest, highest.load() - frame);
        });
    EXPECT_GE(furthest, Ahead / 2) << "the coders waited for the writer without need";
}

TEST(OrderedCoder, AFailingFrameStopsTheRun) {
    for (const int allowed : {0, 4}) {
        SCOPED_TRACE(allowed);
        std::vector<int> written;
        std::atomic<int> coded{0};
        EXPECT_THROW(codeInOrder<Slot>(
                         1000, 4,
                         [&coded](int frame, Slot& slot) {
                             if (frame == 9)
                                 throw std::runtime_error("frame 9");
                             ++coded;
                             slot.frame = frame;
                         },
                         [&written](int frame, const Slot&) { written.push_back(frame); },
                         StartAtMost{allowed}),
                     std::runtime_error);
        // In order and none from it on: which of the frames before it were written by then
        // depends on the coders, and the file they went to is thrown away.
        EXPECT_LE(written.size(), 9u);
        EXPECT_EQ(written, upTo(static_cast<int>(written.size())));
        if (allowed == 0) {
            EXPECT_EQ(written, upTo(9)) << "the calling thread alone writes each as it codes it";
        }
        EXPECT_LT(coded.load(), 9 + 4 * FramesAheadPerCoder + 4) << "the coders stopped";
    }
}

TEST(OrderedCoder, AFailingWriteStopsTheCoders) {
    std::atomic<int> coded{0};
    EXPECT_THROW(codeInOrder<Slot>(
                     1000, 3, [&coded](int, Slot&) { ++coded; },
                     [](int frame, const Slot&) {
                         if (frame == 5)
                             throw std::runtime_error("disk full");
                     }),
                 std::runtime_error);
    EXPECT_LE(coded.load(), 6 + 3 * FramesAheadPerCoder) << "no frame coded far past the failure";
}

// A coder short of memory leaves as a thread that could not start does, its frame given back:
// every frame is still written once, in order, whichever coders ran short and when, down to the
// calling thread coding what is left alone. Only where the calling thread too is short of
// memory for a frame does the run fail, with nothing written from that frame on.
TEST(OrderedCoder, ACoderShortOfMemoryLeavesItsFramesToTheOthers) {
    const struct {
        const char* what;
        int threads, allowed, frame, failures; // `frame` fails its first `failures` codings
        bool fails;
    } cases[] = {
        {"one coder, once", 4, 4, 7, 1, false},
        {"all coders but one", 4, 4, 7, 3, false},
        {"every coder", 4, 4, 7, 4, false},
        {"every coder, late in the run", 3, 3, 150, 3, false},
        {"every coder and the calling thread", 4, 4, 7, 5, true},
        {"the calling thread alone", 4, 0, 7, 1, true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        std::atomic<int> failures{0};
        std::vector<int> written;
        const auto code = [&](int frame, Slot& slot) {
            if (frame == k.frame && failures.fetch_add(1) < k.failures)
                throw std::bad_alloc();
            slowEarly(frame, slot);
        };
        const auto write = [&](int frame, const Slot& slot) {
            EXPECT_EQ(slot.frame, frame);
            written.push_back(frame);
        };
        if (k.fails) {
            EXPECT_THROW(codeInOrder<Slot>(200, k.threads, code, write, StartAtMost{k.allowed}),
                         std::bad_alloc);
            EXPECT_EQ(written, upTo(k.frame));
        } else {
            codeInOrder<Slot>(200, k.threads, code, write, StartAtMost{k.allowed});
            EXPECT_EQ(written, upTo(200));
        }
        EXPECT_EQ(failures.load(), k.fails ? k.failures : k.failures + 1)
            << "the frame coded again until it was coded, once";
    }
}

// A coder that finds no memory for its scratch leaves before its first frame; the others, or
// the calling thread, code every frame.
TEST(OrderedCoder, ACoderWithoutMemoryForItsScratchLeavesTheWorkToTheOthers) {
    static std::atomic<int> refused;
    struct Scratch {
        Scratch() {
            if (refused.fetch_sub(1) > 0)
                throw std::bad_alloc();
        }
    };
    for (const int refusals : {1, 2, 3}) {
        SCOPED_TRACE(refusals);
        refused = refusals;
        std::vector<int> written;
        codeInOrder<Slot, Scratch>(
            80, 3, [](int frame, Slot& slot, Scratch&) { slowEarly(frame, slot); },
            [&](int frame, const Slot& slot) {
                EXPECT_EQ(slot.frame, frame);
                written.push_back(frame);
            });
        EXPECT_EQ(written, upTo(80));
    }
}
