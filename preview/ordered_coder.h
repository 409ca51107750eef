#pragma once
// Frames coded on several threads and written in order: coder threads each take the next frame
// not yet taken and code it into a slot of its own; the calling thread writes the slots in
// frame order. At most FramesAheadPerCoder frames a coder started run ahead of the writer, so that
// one coder late with its frame does not stall the others, and each slot's memory is reused for the
// frame `ahead` later, so that the memory held does not grow with the frame count. What a coder
// works with from frame to frame (a code table, a line) is a Scratch of its own, which stays in
// its core's cache, where a slot's memory comes back to it only every `ahead` frames.
//
// The first failure, a coder's or the writer's, stops every thread and is thrown. Where fewer
// coder threads can be started than asked for, the export goes on with those it has; where none
// can, the calling thread codes each frame itself before writing it. A coder short of memory
// (std::bad_alloc, as under an address-space limit) leaves as a thread that could not start
// does: it gives its frame back to the others, from then on the coders run fewer frames ahead
// and each slot's memory is given back once written, and when the last coder has left the
// calling thread codes what is left itself; only its own failure fails the run. Either way the
// frames and their order are the same.

#include "platform.h"

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

constexpr int FramesAheadPerCoder = 16;

// A coder's stack: a frame (31 KB), a line and the coder's own locals, with room to spare.
constexpr std::size_t CoderStackBytes = 512 * 1024;

// When a coder waiting for a frame, and the writer waiting for the next, may go on: the same
// for every instance of the coder, so that their branches count once for all of them.
inline bool coderMayGoOn(bool stop, bool open, bool givenBack, bool done, bool slotFree) {
    return stop || (open && (givenBack || done || slotFree));
}
inline bool writerMayGoOn(bool stop, bool ready, bool noCoderLeft) {
    return stop || ready || noCoderLeft;
}

// Starts a coder thread with a stack of CoderStackBytes; throws (std::system_error) where the
// system cannot start one.
struct StartCoderThread {
    platform::WorkerThread operator()(std::function<void()> body) const {
        return platform::WorkerThread(std::move(body), CoderStackBytes);
    }
};

// For coders that keep nothing of their own.
struct NoScratch {};

template <typename Slot, typename Scratch> class OrderedCoder {
public:
    OrderedCoder(int count, int threads)
        : count_(count), ahead_(FramesAheadPerCoder * threads),
          places_(static_cast<std::size_t>(ahead_)) {
        givenBack_.reserve(static_cast<std::size_t>(threads)); // a coder gives back one at most
    }

    // `code(frame, slot)` on the coders, `write(frame, slot)` on the calling thread.
    template <typename Code, typename Write, typename Start>
    void run(const Code& code, const Write& write, const Start& start, int threads) {
        std::vector<std::invoke_result_t<const Start&, std::function<void()>>> coders;
        try {
            startCoders(coders, code, start, threads);
            open(static_cast<int>(coders.size()));
            if (coders.empty())
                codeAndWriteEach(code, write);
            else
                writeInOrder(code, write, coders);
        } catch (...) {
            stopAll(coders);
            throw;
        }
        stopAll(coders);
        if (failure_)
            std::rethrow_exception(failure_);
    }

private:
    // A cache line of its own: a coder writes its slot (a vector's end, byte by byte) while the
    // coders of the frames beside it write theirs, and a line shared would pass between their
    // cores at every write.
    struct alignas(64) Place {
        Slot slot;
        bool ready = false;
    };
    Place& placeOf(int frame) { return places_[static_cast<std::size_t>(frame % ahead_)]; }

    // `code(frame, slot, scratch)`, or `code(frame, slot)` for a coder with no scratch.
    template <typename Code>
    static void codeOne(const Code& code, int frame, Slot& slot, Scratch& scratch) {
        if constexpr (std::is_invocable_v<const Code&, int, Slot&, Scratch&>)
            code(frame, slot, scratch);
        else
            code(frame, slot);
    }

    template <typename Coders, typename Code, typename Start>
    void startCoders(Coders& coders, const Code& code, const Start& start, int threads) {
        coders.reserve(static_cast<std::size_t>(threads));
        for (int t = 0; t < threads; ++t) {
            {
                const std::lock_guard lock(guard_);
                ++coding_;
            }
            try {
                coders.push_back(start(std::function<void()>([this, &code] { codeFrames(code); })));
            } catch (const std::system_error&) {
                leave();
                return; // no more threads: the coders started so far do the work
            } catch (const std::bad_alloc&) {
                leave();
                return; // no memory for another thread: likewise
            }
        }
    }

    // The calling thread alone: each frame coded, then written.
    template <typename Code, typename Write>
    void codeAndWriteEach(const Code& code, const Write& write) {
        Slot& slot = places_.front().slot;
        Scratch scratch;
        for (int frame = 0; frame < count_; ++frame) {
            codeOne(code, frame, slot, scratch);
            write(frame, slot);
        }
    }

    // A coder's loop: the next frame not yet taken, while its slot's frame - ahead is written.
    template <typename Code> void codeFrames(const Code& code) {
        int frame = -1;
        try {
            Scratch scratch;
            while ((frame = takeFrame()) >= 0) {
                codeOne(code, frame, placeOf(frame).slot, scratch);
                const std::lock_guard lock(guard_);
                placeOf(frame).ready = true;
                frameCoded_.notify_one(); // the writer is the only one waiting for a frame
            }
        } catch (const std::bad_alloc&) {
            shortOfMemory(frame);
            return;
        } catch (...) {
            const std::lock_guard lock(guard_);
            if (!failure_)
                failure_ = std::current_exception();
            stop_ = true;
            slotFreed_.notify_all();
            frameCoded_.notify_one();
        }
        leave();
    }

    // How many frames past the last written the coders may take: fewer once memory ran short.
    int reach() const {
        return shortOfMemory_ ? FramesAheadPerCoder * std::max(coding_, 1) : ahead_;
    }

    // The coders begin once it is known how many started: as many frames ahead, and slots, as
    // those can use, since each slot keeps its memory for the frame `ahead` later.
    void open(int started) {
        {
            const std::lock_guard lock(guard_);
            ahead_ = FramesAheadPerCoder * std::max(started, 1);
            open_ = true;
        }
        slotFreed_.notify_all();
    }

    // A frame given back first, it is the oldest one missing; -1 once there is none to take.
    int takeFrame() {
        std::unique_lock lock(guard_);
        slotFreed_.wait(lock, [this] {
            const bool slotFree = next_ < written_ + reach();
            return coderMayGoOn(stop_, open_, !givenBack_.empty(), next_ >= count_, slotFree);
        });
        if (stop_)
            return -1;
        if (!givenBack_.empty()) {
            const auto oldest = std::min_element(givenBack_.begin(), givenBack_.end());
            const int frame = *oldest;
            givenBack_.erase(oldest);
            return frame;
        }
        return next_ < count_ ? next_++ : -1;
    }

    // A coder leaves, its frame (if any) left to the others or to the writer.
    void shortOfMemory(int frame) {
        const std::lock_guard lock(guard_);
        if (frame >= 0)
            givenBack_.push_back(frame);
        shortOfMemory_ = true;
        --coding_;
        slotFreed_.notify_all();
        frameCoded_.notify_one();
    }

    void leave() {
        const std::lock_guard lock(guard_);
        --coding_;
        frameCoded_.notify_one();
    }

    // Frame `frame`, which no coder holds, is the writer's to code: taken from those given back,
    // or the next not yet taken.
    void takeForTheWriter(int frame) {
        const auto given = std::find(givenBack_.begin(), givenBack_.end(), frame);
        if (given != givenBack_.end())
            givenBack_.erase(given);
        else
            next_ = frame + 1;
    }

    // Once every coder has left, the writer codes each frame still missing itself, their threads
    // joined first: a thread's stack and memory stay the process's until it is joined.
    template <typename Code, typename Write, typename Coders>
    void writeInOrder(const Code& code, const Write& write, Coders& coders) {
        std::optional<Scratch> own;
        for (int frame = 0; frame < count_; ++frame) {
            Place& place = placeOf(frame);
            bool codeHere = false, giveMemoryBack = false;
            {
                std::unique_lock lock(guard_);
                frameCoded_.wait(lock,
                                 [&] { return writerMayGoOn(stop_, place.ready, coding_ == 0); });
                if (stop_ && !place.ready)
                    return; // a coder failed
                if (!place.ready) {
                    takeForTheWriter(frame);
                    codeHere = true;
                }
                giveMemoryBack = shortOfMemory_;
            }
            if (codeHere) {
                if (!own) {
                    coders.clear();
                    own.emplace();
                }
                codeOne(code, frame, place.slot, *own);
            }
            write(frame, place.slot);
            if (giveMemoryBack)
                place.slot = Slot{};
            {
                const std::lock_guard lock(guard_);
                place.ready = false;
                ++written_;
            }
            slotFreed_.notify_one();
        }
    }

    template <typename Coders> void stopAll(Coders& coders) {
        {
            const std::lock_guard lock(guard_);
            stop_ = true;
        }
        slotFreed_.notify_all();
        coders.clear(); // joins them
    }

    const int count_;
    int ahead_; // frames the coders may run ahead of the writer, and slots in use
    std::vector<Place> places_;
    std::mutex guard_;
    // Each side wakes only the other: a coded frame the writer, a written frame one coder.
    std::condition_variable frameCoded_, slotFreed_;
    int next_ = 0, written_ = 0;
    int coding_ = 0;             // coders started and not yet left
    std::vector<int> givenBack_; // frames taken by a coder that left short of memory
    bool open_ = false, stop_ = false, shortOfMemory_ = false;
    std::exception_ptr failure_;
};

// Codes frames 0 .. count - 1 on `threads` coders (at least 1) into slots of type `Slot`, each
// coder with a `Scratch` of its own, and writes them in order; see above.
template <typename Slot, typename Scratch = NoScratch, typename Code, typename Write,
          typename Start = StartCoderThread>
void codeInOrder(int count, int threads, const Code& code, const Write& write,
                 const Start& start = {}) {
    OrderedCoder<Slot, Scratch>(count, threads).run(code, write, start, threads);
}
