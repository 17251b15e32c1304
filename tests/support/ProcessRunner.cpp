/*
 * Runs a program as a child process and collects its output through two pipes, one for each
 * stream. The waiting methods call `pump` in short steps until their condition holds, the pipes
 * close or time runs out; `reap` then fetches the exit status once. `runProcess` wraps this for
 * programs that end by themselves.
 */
#include "support/ProcessRunner.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

} // namespace

std::string repositoryPath(const std::string& relative)
{
    return std::string(VELDRANE_SOURCE_DIR) + "/" + relative;
}

ChildProcess::ChildProcess(const std::vector<std::string>& arguments, const ProcessOptions& options)
{
    int outPipe[2];
    int errPipe[2];
    if (pipe(outPipe) != 0 || pipe(errPipe) != 0)
        return;
    childPid = fork();
    if (childPid == 0) {
        dup2(outPipe[1], STDOUT_FILENO);
        dup2(errPipe[1], STDERR_FILENO);
        close(outPipe[0]);
        close(outPipe[1]);
        close(errPipe[0]);
        close(errPipe[1]);
        // The change of directory comes before `execv`, so a relative program path is resolved
        // against the new directory.
        const std::string directory =
            options.workingDirectory.empty() ? std::string(VELDRANE_SOURCE_DIR) : options.workingDirectory;
        // `_exit` skips the exit handlers and the buffered output that the child copied from the
        // test process.
        if (chdir(directory.c_str()) != 0)
            _exit(127);
        // `putenv` keeps the pointer it is given, so each entry needs a copy that stays allocated.
        for (const std::string& entry : options.environment)
            putenv(strdup(entry.c_str()));
        std::vector<char*> argv;
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached only when `execv` fails.
        _exit(127);
    }
    // While the parent held a write end open, the pipes would never report their end and
    // `waitForExit` would run into its timeout.
    close(outPipe[1]);
    close(errPipe[1]);
    outFd = outPipe[0];
    errFd = errPipe[0];
}

ChildProcess::~ChildProcess()
{
    if (childPid > 0 && !exited) {
        kill(childPid, SIGKILL);
        reap(true);
    }
    if (outFd >= 0)
        close(outFd);
    if (errFd >= 0)
        close(errFd);
}

// Moves whatever the child has written into the buffers, waiting at most the timeout.
void ChildProcess::pump(double timeoutSeconds)
{
    // `poll` skips negative descriptors, so a pipe closed earlier and set to -1 needs no special
    // case.
    pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    const int ready = poll(fds, 2, static_cast<int>(timeoutSeconds * 1000.0));
    if (ready <= 0)
        return;
    char buffer[4096];
    for (pollfd& entry : fds) {
        // A hang-up counts as well, because the read that returns 0 is what closes the pipe here.
        if (entry.fd < 0 || !(entry.revents & (POLLIN | POLLHUP)))
            continue;
        const ssize_t count = read(entry.fd, buffer, sizeof buffer);
        if (count > 0)
            (entry.fd == outFd ? out : err).append(buffer, static_cast<size_t>(count));
        else if (entry.fd == outFd) {
            close(outFd);
            outFd = -1;
        } else {
            close(errFd);
            errFd = -1;
        }
    }
}

bool ChildProcess::reap(bool block)
{
    // A child can be waited for only once, so the stored result answers later calls.
    if (exited)
        return true;
    int waitStatus = 0;
    if (waitpid(childPid, &waitStatus, block ? 0 : WNOHANG) != childPid)
        return false;
    exited = true;
    // A child ended by a signal has no exit code and gets -1.
    status = WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : -1;
    return true;
}

bool ChildProcess::waitForOutput(const std::string& text, double timeoutSeconds)
{
    return waitUntil([&text](const std::string& output) { return output.find(text) != std::string::npos; },
                     timeoutSeconds);
}

bool ChildProcess::waitUntil(const std::function<bool(const std::string&)>& condition, double timeoutSeconds)
{
    const auto start = Clock::now();
    // The condition is tested before the limits, so output that arrived just before the pipe
    // closed still counts.
    while (!condition(out)) {
        if (outFd < 0 || secondsSince(start) > timeoutSeconds)
            return false;
        pump(0.05);
    }
    return true;
}

bool ChildProcess::waitForExit(double timeoutSeconds)
{
    const auto start = Clock::now();
    // Both pipes are drained until they close, because a child blocks once a pipe is full and
    // would then never exit.
    while (outFd >= 0 || errFd >= 0) {
        if (secondsSince(start) > timeoutSeconds) {
            kill(childPid, SIGKILL);
            reap(true);
            return false;
        }
        pump(0.05);
    }
    return reap(true);
}

ProcessResult runProcess(const std::vector<std::string>& arguments, double timeoutSeconds,
                         const ProcessOptions& options)
{
    ChildProcess child(arguments, options);
    ProcessResult result;
    result.timedOut = !child.waitForExit(timeoutSeconds);
    result.exitStatus = child.exitStatus();
    result.standardOutput = child.standardOutput();
    result.standardError = child.standardError();
    return result;
}
