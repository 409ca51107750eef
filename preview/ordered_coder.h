#pragma once
// Frames coded on several threads and written in order: coder threads each take the next frame
// not yet taken and code it into a slot of its own; the calling thread writes the slots in
// frame order. At most FramesAheadPerCoder frames a coder run ahead of the writer, so that one
// coder late with its frame does not stall the others, and each slot's memory is reused for the
// frame `ahead` later, so that the memory held does not grow with the frame count. What a coder
// works with from frame to frame (a code table, a line) is a Scratch of its own, which stays in
// its core's cache, where a slot's memory comes back to it only every `ahead` frames.
//
// The first failure, a coder's or the writer's, stops every thread and is thrown. Where fewer
// coder threads can be started than asked for, the export goes on with those it has; where none
// can, the calling thread codes each frame itself before writing it. Either way the frames and
// their order are the same.

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

constexpr int FramesAheadPerCoder = 16;

// A coder thread, joined when it goes: std::jthread, which Emscripten's standard library (LLVM
// 14's) lacks.
class CoderThread {
public:
    explicit CoderThread(std::thread thread) : thread_(std::move(thread)) {}
    CoderThread(CoderThread&&) noexcept = default;
    CoderThread& operator=(CoderThread&&) = delete;
    ~CoderThread() {
        if (thread_.joinable())
            thread_.join();
    }

private:
    std::thread thread_;
};

// Starts a coder thread; throws (std::system_error) where the system cannot start one.
struct StartCoderThread {
    template <typename Function> CoderThread operator()(Function&& function) const {
        return CoderThread(std::thread(std::forward<Function>(function)));
    }
};

// For coders that keep nothing of their own.
struct NoScratch {};

template <typename Slot, typename Scratch> class OrderedCoder {
public:
    OrderedCoder(int count, int threads)
        : count_(count), ahead_(FramesAheadPerCoder * threads),
          places_(static_cast<std::size_t>(ahead_)) {}

    // `code(frame, slot)` on the coders, `write(frame, slot)` on the calling thread.
    template <typename Code, typename Write, typename Start>
    void run(const Code& code, const Write& write, const Start& start, int threads) {
        std::vector<CoderThread> coders;
        try {
            startCoders(coders, code, start, threads);
            if (coders.empty())
                codeAndWriteEach(code, write);
            else
                writeInOrder(write);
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

    template <typename Code, typename Start>
    void startCoders(std::vector<CoderThread>& coders, const Code& code, const Start& start,
                     int threads) {
        coders.reserve(static_cast<std::size_t>(threads));
        for (int t = 0; t < threads; ++t) {
            try {
                coders.push_back(start([this, &code] { codeFrames(code); }));
            } catch (const std::system_error&) {
                return; // no more threads: the coders started so far do the work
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
        Scratch scratch;
        for (;;) {
            std::unique_lock lock(guard_);
            slotFreed_.wait(
                lock, [this] { return stop_ || next_ >= count_ || next_ < written_ + ahead_; });
            if (stop_ || next_ >= count_)
                return;
            const int frame = next_++;
            lock.unlock();
            try {
                codeOne(code, frame, placeOf(frame).slot, scratch);
                lock.lock();
                placeOf(frame).ready = true;
            } catch (...) {
                lock.lock();
                if (!failure_)
                    failure_ = std::current_exception();
                stop_ = true;
                slotFreed_.notify_all();
            }
            frameCoded_.notify_one(); // the writer is the only one waiting for a frame
        }
    }

    template <typename Write> void writeInOrder(const Write& write) {
        for (int frame = 0; frame < count_; ++frame) {
            Place& place = placeOf(frame);
            {
                std::unique_lock lock(guard_);
                frameCoded_.wait(lock, [&] { return stop_ || place.ready; });
                if (!place.ready)
                    return; // a coder failed
            }
            write(frame, place.slot);
            {
                const std::lock_guard lock(guard_);
                place.ready = false;
                ++written_;
            }
            slotFreed_.notify_one();
        }
    }

    void stopAll(std::vector<CoderThread>& coders) {
        {
            const std::lock_guard lock(guard_);
            stop_ = true;
        }
        slotFreed_.notify_all();
        coders.clear(); // joins them
    }

    const int count_, ahead_;
    std::vector<Place> places_;
    std::mutex guard_;
    // Each side wakes only the other: a coded frame the writer, a written frame one coder.
    std::condition_variable frameCoded_, slotFreed_;
    int next_ = 0, written_ = 0;
    bool stop_ = false;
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
