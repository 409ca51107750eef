#include "child.h"

#include <csignal>
#include <exception>
#include <grp.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#ifdef INVMAP_COVERAGE
extern "C" void __gcov_dump(); // NOLINT(bugprone-reserved-identifier): gcov's own
#endif

namespace testing_support {

void endChild(int status) {
#ifdef INVMAP_COVERAGE
    // A child dropped to the unprivileged user is root again to write root's counts; in any
    // other this fails and changes nothing.
    (void)::seteuid(0);
    __gcov_dump();
#endif
    ::_exit(status);
}

namespace {

// Where branches are counted the saved user stays root, so that the child's counts can be
// written at its end: with a real and an effective user not root it has no privilege meanwhile.
#ifdef INVMAP_COVERAGE
constexpr uid_t SavedId = 0;
#else
constexpr uid_t SavedId = UnprivilegedId;
#endif

void dropPrivileges() {
    if (::geteuid() != 0)
        return;
    if (::setgroups(0, nullptr) != 0 ||
        ::setresgid(UnprivilegedId, UnprivilegedId, UnprivilegedId) != 0 ||
        ::setresuid(UnprivilegedId, UnprivilegedId, SavedId) != 0)
        ::_exit(3);
}

[[noreturn]] void runChild(int out, const std::function<std::string()>& body, bool unprivileged) {
    if (unprivileged)
        dropPrivileges();
    std::string result;
    try {
        result = body();
    } catch (const std::exception& error) {
        result = error.what();
    }
    for (std::size_t done = 0; done < result.size();) {
        const ssize_t n = ::write(out, result.data() + done, result.size() - done);
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    endChild(0);
}

} // namespace

ChildOutcome inChild(const std::function<std::string()>& body, std::chrono::milliseconds deadline,
                     bool unprivileged) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return {false, "no pipe"};
    // The parent must close its copy of the write end, or its read would never see end of file.
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        runChild(pipeEnds[1], body, unprivileged);
    }
    ::close(pipeEnds[1]);
    ChildOutcome outcome;
    const auto stop = std::chrono::steady_clock::now() + deadline;
    for (;;) {
        // Recomputed each round, so output that trickles in cannot stretch the deadline.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            stop - std::chrono::steady_clock::now());
        pollfd ready{pipeEnds[0], POLLIN, 0};
        if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) == 0) {
            ::kill(child, SIGKILL);
            break;
        }
        char buffer[4096];
        const ssize_t n = ::read(pipeEnds[0], buffer, sizeof buffer);
        if (n <= 0) {
            outcome.finished = true;
            break;
        }
        outcome.result.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    outcome.finished = outcome.finished && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return outcome;
}

void giveToUnprivileged(const std::filesystem::path& path) {
    if (::geteuid() != 0)
        return;
    if (::lchown(path.c_str(), UnprivilegedId, UnprivilegedId) != 0)
        return; // then the child's checks fail and say why
    // symlink_status does not follow links, so a link to a folder is handed over itself and not
    // walked into.
    if (std::filesystem::is_directory(std::filesystem::symlink_status(path)))
        for (const auto& entry : std::filesystem::directory_iterator(path))
            giveToUnprivileged(entry.path());
}

} // namespace testing_support
