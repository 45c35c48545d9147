/*
 * Starts external programs by fork and exec, reads each one's output and error through pipes, and
 * waits for all of them together. Spawn sets up the child's descriptors and signals. RunTogether
 * makes two pipes per child, polls every read end, hands chunks to callbacks, ticks on a timer and
 * reaps a child once both its pipes close. A failed start or a nonzero exit kills the children
 * still running at that moment.
 */
#include "encoder/childProcess.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace encoder {

namespace {

// Everything a child needs is prepared before fork: after it only
// async-signal-safe calls are allowed.
pid_t Spawn(const std::vector<std::string>& argv, int outFd, int errFd) {
    std::vector<char*> raw;
    for (const std::string& arg : argv)
        raw.push_back(const_cast<char*>(arg.c_str()));
    raw.push_back(nullptr);
    // This is read before fork because the child needs the encoder's id to notice that it has been
    // reparented.
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    // The child dies when the encoder dies, however it dies; if the encoder
    // is already gone, the signal would never come, so give up at once.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent)
        _exit(127);
    const int devNull = open("/dev/null", O_RDONLY);
    // The pipe ends were made with O_CLOEXEC, but their dup2 copies are not, so only descriptors 1
    // and 2 carry the pipes past exec.
    if (devNull < 0 || dup2(devNull, STDIN_FILENO) < 0 || dup2(outFd, STDOUT_FILENO) < 0 ||
        dup2(errFd, STDERR_FILENO) < 0)
        _exit(127);
    // An ignored SIGPIPE would survive exec; the default lets the program end when its reader
    // goes.
    signal(SIGPIPE, SIG_DFL);
    execvp(raw[0], raw.data());
    // This is reached only when exec fails; the message goes to the error pipe and the exit code
    // becomes 127.
    static const char message[] = "cannot start the program\n";
    [[maybe_unused]] const auto written = write(STDERR_FILENO, message, sizeof message - 1);
    _exit(127);
}

} // namespace

std::vector<ChildResult>
RunTogether(const std::vector<std::vector<std::string>>& argvs,
            const std::function<void(std::size_t, const std::string&)>& onOutput,
            const std::function<void()>& onTick, int tickMs,
            const std::function<void(std::size_t, const std::string&)>& onErrorText) {
    struct Child {
        pid_t pid = -1;
        int pipes = 0; // of its two, how many are still open
        bool killed = false;
    };
    const std::size_t count = argvs.size();
    std::vector<ChildResult> results(count);
    std::vector<Child> children(count);
    // Child i uses fds[2i] and fds[2i+1], so a failed start still pushes two -1 entries, which
    // poll skips.
    std::vector<pollfd> fds; // two per child: standard output, then standard error

    // Once one has failed the job has failed; the others need not finish.
    auto stopOthers = [&] {
        for (Child& child : children)
            if (child.pid > 0 && child.pipes > 0 && !child.killed) {
                kill(child.pid, SIGKILL);
                child.killed = true;
            }
    };
    auto reap = [&](std::size_t i) {
        int status = 0;
        // A child ended by a signal, including one killed here, reports -1; any nonzero code kills
        // the rest.
        while (waitpid(children[i].pid, &status, 0) < 0 && errno == EINTR) {
        }
        results[i].exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (results[i].exitCode != 0)
            stopOthers();
    };

    for (std::size_t i = 0; i < count; ++i) {
        int outPipe[2];
        int errPipe[2];
        // When the second pipe fails, the first is closed too, and outPipe[0] = -1 alone marks the
        // failure, so the unset errPipe is never used.
        if (pipe2(outPipe, O_CLOEXEC) != 0) {
            outPipe[0] = outPipe[1] = -1;
        } else if (pipe2(errPipe, O_CLOEXEC) != 0) {
            close(outPipe[0]);
            close(outPipe[1]);
            outPipe[0] = outPipe[1] = -1;
        }
        const pid_t pid = outPipe[0] < 0 ? -1 : Spawn(argvs[i], outPipe[1], errPipe[1]);
        // The parent drops its write ends at once; otherwise the read ends would never reach end
        // of file and the loop below would not end.
        if (outPipe[0] >= 0) {
            close(outPipe[1]);
            close(errPipe[1]);
        }
        if (pid < 0) {
            if (outPipe[0] >= 0) {
                close(outPipe[0]);
                close(errPipe[0]);
            }
            results[i].errorText = "cannot start " + argvs[i].front();
            fds.push_back({-1, POLLIN, 0});
            fds.push_back({-1, POLLIN, 0});
            stopOthers();
            continue;
        }
        children[i] = Child{pid, 2, false};
        fds.push_back({outPipe[0], POLLIN, 0});
        fds.push_back({errPipe[0], POLLIN, 0});
    }

    char buffer[8192];
    auto lastTick = std::chrono::steady_clock::now();
    auto anyOpen = [&] {
        for (const pollfd& fd : fds)
            if (fd.fd >= 0)
                return true;
        return false;
    };
    while (anyOpen()) {
        // tickMs is also the poll timeout, so ticks go on while a child is silent. On EINTR, ready
        // stays below zero and the scan is skipped.
        const int ready = poll(fds.data(), nfds_t(fds.size()), tickMs);
        if (ready < 0 && errno != EINTR)
            break;
        for (std::size_t f = 0; f < fds.size() && ready > 0; ++f) {
            if (fds[f].fd < 0 || !(fds[f].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const std::size_t i = f / 2;
            ChildResult& result = results[i];
            const ssize_t got = read(fds[f].fd, buffer, sizeof buffer);
            if (got > 0) {
                const std::string chunk(buffer, std::size_t(got));
                if (f % 2 == 0) {
                    result.outputText += chunk;
                    if (onOutput)
                        onOutput(i, chunk);
                    // Once streamed, the output is emptied whenever it passes 64 KiB, so a long
                    // run keeps only what came since the last clear.
                    if (onOutput && result.outputText.size() > 64 * 1024)
                        result.outputText.clear(); // streamed already; no need to keep it
                } else {
                    if (onErrorText)
                        onErrorText(i, chunk);
                    // Past 64 KiB the text is cut to its last 32 KiB: at 70000 bytes the first
                    // 37232 go.
                    result.errorText += chunk;
                    // Keep the tail only: some muxers complain on every packet.
                    if (result.errorText.size() > 64 * 1024)
                        result.errorText.erase(0, result.errorText.size() - 32 * 1024);
                }
            } else if (got == 0 || errno != EINTR) {
                // End of file or a read error other than EINTR closes that end; after an EINTR the
                // end is polled again. The child is reaped when its second end closes.
                close(fds[f].fd);
                fds[f].fd = -1;
                if (--children[i].pipes == 0)
                    reap(i);
            }
        }
        const auto now = std::chrono::steady_clock::now();
        if (onTick && now - lastTick >= std::chrono::milliseconds(tickMs)) {
            lastTick = now;
            onTick();
        }
    }
    // Normally every pipe is closed and every child reaped by now; after a poll error, the ends
    // still open are closed and their children waited for here.
    for (std::size_t i = 0; i < count; ++i) {
        for (int f = 0; f < 2; ++f)
            if (fds[2 * i + f].fd >= 0)
                close(fds[2 * i + f].fd);
        if (children[i].pid > 0 && children[i].pipes > 0)
            reap(i);
    }
    return results;
}

ChildResult RunStreaming(const std::vector<std::string>& argv,
                         const std::function<void(const std::string&)>& onOutput,
                         const std::function<void()>& onTick, int tickMs) {
    std::function<void(std::size_t, const std::string&)> forward;
    if (onOutput)
        forward = [&](std::size_t, const std::string& chunk) { onOutput(chunk); };
    return RunTogether({argv}, forward, onTick, tickMs).front();
}

ChildResult RunAndCapture(const std::vector<std::string>& argv) {
    return RunStreaming(argv, nullptr, nullptr, 1000);
}

std::string LastLine(const std::string& text) {
    std::string::size_type end = text.size();
    // Walks back one line at a time, treating both \r and \n as breaks, until a line holds
    // something other than spaces and tabs. Example: "a\nb \n\n" skips two empty lines and returns
    // "b".
    while (end > 0) {
        auto start = text.find_last_of("\r\n", end - 1);
        start = start == std::string::npos ? 0 : start + 1;
        std::string line = text.substr(start, end - start);
        const auto first = line.find_first_not_of(" \t");
        if (first != std::string::npos) {
            const auto last = line.find_last_not_of(" \t");
            return line.substr(first, last - first + 1);
        }
        end = start > 0 ? start - 1 : 0;
    }
    return {};
}

} // namespace encoder
