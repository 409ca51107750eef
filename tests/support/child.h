#pragma once
// Runs a piece of a test in a child process: with a deadline of its own, so that a call which
// blocks fails the test with a message, and optionally as an unprivileged user, so that
// permission checks mean something when the tests run as root.

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

namespace testing_support {

struct ChildOutcome {
    bool finished = false; // false: killed at the deadline
    std::string result;    // what `body` returned, or the text of what it threw
};

// The user an unprivileged child runs as when the tests run as root.
constexpr unsigned UnprivilegedId = 65534;

// Ends a child at once, as _exit does, with its coverage counts written in a coverage build.
[[noreturn]] void endChild(int status);

ChildOutcome inChild(const std::function<std::string()>& body,
                     std::chrono::milliseconds deadline = std::chrono::seconds(10),
                     bool unprivileged = false);

// Hands `path` (and, for a folder, what it holds) to the unprivileged user when running as root,
// so that a child dropped to that user is its owner.
void giveToUnprivileged(const std::filesystem::path& path);

} // namespace testing_support
