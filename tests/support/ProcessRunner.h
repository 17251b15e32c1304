#pragma once

#include <functional>
#include <string>
#include <vector>

// Runs a program as a child process and collects what it writes and how it ends.
struct ProcessOptions {
    std::vector<std::string> environment; // extra NAME=value entries
    std::string workingDirectory;         // empty: the repository root
};

class ChildProcess {
public:
    ChildProcess(const std::vector<std::string>& arguments, const ProcessOptions& options = {});
    ~ChildProcess(); // kills the child if it still runs
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Reads output until standard output contains the text; false on timeout or exit.
    bool waitForOutput(const std::string& text, double timeoutSeconds);
    // Reads output until the condition holds for standard output; false on timeout or exit.
    bool waitUntil(const std::function<bool(const std::string& standardOutput)>& condition, double timeoutSeconds);
    // Reads output until the child ends; false (and the child is killed) on timeout.
    bool waitForExit(double timeoutSeconds);

    int pid() const { return childPid; }
    int exitStatus() const { return status; } // exit code, or -1 when killed by a signal
    const std::string& standardOutput() const { return out; }
    const std::string& standardError() const { return err; }

private:
    void pump(double timeoutSeconds);
    bool reap(bool block);

    int childPid = -1;
    int outFd = -1;
    int errFd = -1;
    bool exited = false;
    int status = -1;
    std::string out;
    std::string err;
};

struct ProcessResult {
    int exitStatus = -1;
    std::string standardOutput;
    std::string standardError;
    bool timedOut = false;
};

// Runs to the end (or kills the child after the timeout).
ProcessResult runProcess(const std::vector<std::string>& arguments, double timeoutSeconds = 60.0,
                         const ProcessOptions& options = {});

// Absolute path of a file in the repository.
std::string repositoryPath(const std::string& relative);
