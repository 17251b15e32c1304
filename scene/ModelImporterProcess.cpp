#include "scene/ModelImporterProcess.h"

#include "scene/ModelImportAnswer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <vector>

extern char** environ;

namespace {

// More than any model the helper can import within its memory: a header claiming more is not
// believed.
constexpr uint64_t largestAnswer = uint64_t(1) << 30;
// The most of the helper's standard error kept: its last line is all that is passed on.
constexpr size_t errorTextKept = 4096;

// Beside the running program (the installed layout, the build's own program), else the one the
// build made (the tests and tools, which run from other folders of the build).
std::string importerPath()
{
    std::error_code error;
    const std::filesystem::path running = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        const std::filesystem::path beside = running.parent_path() / importerExecutableName;
        if (std::filesystem::exists(beside, error))
            return beside.string();
    }
    return VELDRANE_IMPORTER_BUILD_PATH;
}

// The program's environment, with the helper's allocator asked to back its large blocks with huge
// pages (where the system gives them on request). The import fills some hundred megabytes once:
// with the ordinary 4 KiB pages, faulting them in costs more than the import's own work (the five
// models 390 against 90 ms of processor time on the development machine). Tunables the user set
// come after it, so theirs win (the last setting of a name holds).
std::vector<std::string> importerEnvironment()
{
    const std::string tunables = "GLIBC_TUNABLES=";
    const std::string hugePages = "glibc.malloc.hugetlb=1";
    std::vector<std::string> environment;
    bool tuned = false;
    for (char** variable = environ; *variable; ++variable) {
        std::string setting = *variable;
        if (setting.rfind(tunables, 0) == 0) {
            setting.insert(tunables.size(), hugePages + ":");
            tuned = true;
        }
        environment.push_back(std::move(setting));
    }
    if (!tuned)
        environment.push_back(tunables + hugePages);
    return environment;
}

// What the helper last wrote on standard error comes with a crash: the importer's own assertions
// print their reason there before they abort.
std::string describeEnd(int status, const std::string& lastErrorLine)
{
    if (WIFSIGNALED(status))
        return "the importer ended on signal " + std::to_string(WTERMSIG(status)) + " (" + strsignal(WTERMSIG(status)) +
               ")" + (lastErrorLine.empty() ? "" : ": " + lastErrorLine);
    if (WIFEXITED(status))
        return "the importer ended with status " + std::to_string(WEXITSTATUS(status));
    return "the importer ended";
}

class ImporterHelper {
public:
    bool running() const { return pid > 0; }
    const std::filesystem::path& workingFolder() const { return startFolder; }

    // Starts a helper with the path as its first request; returns an empty string or why not.
    std::string start(const std::string& path, const std::filesystem::path& folder)
    {
        startFolder = folder;
        errorText.clear();
        errorsOpen = true;
        int request[2];
        int answer[2] = {-1, -1};
        int errors[2] = {-1, -1};
        if (pipe2(request, O_CLOEXEC) != 0)
            return std::string("no pipe for the importer: ") + std::strerror(errno);
        if (pipe2(answer, O_CLOEXEC) != 0 || pipe2(errors, O_CLOEXEC) != 0) {
            const int error = errno;
            for (int fd : {request[0], request[1], answer[0], answer[1], errors[0], errors[1]})
                if (fd >= 0)
                    close(fd);
            return std::string("no pipe for the importer: ") + std::strerror(error);
        }
        // Read as it comes, beside the answer, so that a helper that writes much there never waits.
        fcntl(errors[0], F_SETFL, O_NONBLOCK);
        // A larger pipe halves the switches between the two processes while the island's
        // megabytes pass; the system's default stays where it refuses.
        fcntl(answer[0], F_SETPIPE_SZ, 1 << 20);
        // The helper gets the request, answer and error pipes; every other descriptor of the
        // program (the display's socket, the driver's files) is closed.
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, request[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, answer[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, errors[1], STDERR_FILENO);
        posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
        const std::string program = importerPath();
        // An argument list, no shell: the path after "--" is never read as an option.
        std::string dashes = "--";
        std::string pathArgument = path;
        char* const arguments[] = {const_cast<char*>(program.c_str()), dashes.data(), pathArgument.data(), nullptr};
        std::vector<std::string> environment = importerEnvironment();
        std::vector<char*> environmentList;
        environmentList.reserve(environment.size() + 1);
        for (std::string& variable : environment)
            environmentList.push_back(variable.data());
        environmentList.push_back(nullptr);
        const int error = posix_spawn(&pid, program.c_str(), &actions, nullptr, arguments, environmentList.data());
        posix_spawn_file_actions_destroy(&actions);
        close(request[0]);
        close(answer[1]);
        close(errors[1]);
        requestFd = request[1];
        answerFd = answer[0];
        errorFd = errors[0];
        if (error != 0) {
            pid = -1;
            end();
            return "the importer '" + program + "' could not be started: " + std::strerror(error);
        }
        return "";
    }

    // False when the helper no longer reads.
    bool send(const std::string& path)
    {
        // A line the helper wrote during an earlier import says nothing of this one.
        readErrors();
        errorText.clear();
        // Writing to a helper that has ended raises SIGPIPE, which would end the program: the
        // signal is held back while writing and taken off again.
        sigset_t pipeSignal;
        sigset_t previous;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
        const std::string request = importRequest(path);
        const bool sent = writeWhole(requestFd, request.data(), request.size());
        if (!sent && errno == EPIPE) {
            const timespec noWait{};
            sigtimedwait(&pipeSignal, nullptr, &noWait);
        }
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        return sent;
    }

    // Reads one answer into `model`, the meshes' arrays straight from the pipe into their
    // vectors; returns an empty string or what went wrong.
    std::string receive(ImportedModel& model)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(importTimeLimitSeconds);
        char header[importAnswerHeaderSize];
        std::string fault = read(header, sizeof(header), deadline);
        if (!fault.empty())
            return fault;
        const uint64_t payloadSize = importAnswerPayloadSize(std::string_view(header, sizeof(header)));
        if (payloadSize == 0)
            return "the importer's answer does not begin with its header";
        if (payloadSize > largestAnswer)
            return "the importer's answer claims " + std::to_string(payloadSize) + " bytes";
        // A fault of the pipe is reported as it is; any other names what is malformed.
        const AnswerSource pipe = [this, deadline, &fault](char* destination, size_t size) {
            fault = read(destination, size, deadline);
            return fault;
        };
        const std::string malformation = readImportAnswerPayload(payloadSize, pipe, model);
        if (!fault.empty())
            return fault;
        return malformation.empty() ? "" : "the importer's answer is malformed: " + malformation;
    }

    // Kills the helper if it still runs and waits for it; returns how it ended.
    int end()
    {
        int status = 0;
        if (pid > 0) {
            kill(pid, SIGKILL);
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }
        readErrors();
        for (int* fd : {&requestFd, &answerFd, &errorFd})
            if (*fd >= 0)
                close(*fd);
        pid = -1;
        requestFd = -1;
        answerFd = -1;
        errorFd = -1;
        return status;
    }

    // The last line the helper wrote on standard error, without its line end.
    std::string lastErrorLine() const
    {
        const size_t last = errorText.find_last_not_of("\r\n");
        if (last == std::string::npos)
            return "";
        const size_t lineStart = errorText.find_last_of('\n', last);
        const size_t first = lineStart == std::string::npos ? 0 : lineStart + 1;
        return errorText.substr(first, last + 1 - first);
    }

private:
    // Reads while the helper writes (the island's answer is far larger than a pipe holds) until
    // `size` bytes have come; returns an empty string or what went wrong.
    std::string read(char* destination, size_t size, std::chrono::steady_clock::time_point deadline)
    {
        size_t filled = 0;
        while (filled < size) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            // The error pipe is left out of the poll once the helper has closed it.
            pollfd readable[2] = {{answerFd, POLLIN, 0}, {errorsOpen ? errorFd : -1, POLLIN, 0}};
            const int ready = left.count() > 0 ? poll(readable, 2, static_cast<int>(left.count())) : 0;
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready <= 0)
                return "the importer gave no answer within " + std::to_string(importTimeLimitSeconds) + " s";
            if (readable[1].revents != 0)
                errorsOpen = readErrors();
            if (readable[0].revents == 0)
                continue;
            const ssize_t count = ::read(answerFd, destination + filled, size - filled);
            if (count < 0 && errno == EINTR)
                continue;
            if (count <= 0) {
                const int status = end();
                return describeEnd(status, lastErrorLine());
            }
            filled += static_cast<size_t>(count);
        }
        return "";
    }

    // Takes what the helper has written on standard error so far; false once it has closed it.
    bool readErrors()
    {
        if (errorFd < 0)
            return false;
        char buffer[4096];
        for (;;) {
            const ssize_t count = ::read(errorFd, buffer, sizeof(buffer));
            if (count < 0 && errno == EINTR)
                continue;
            if (count < 0)
                return errno == EAGAIN;
            if (count == 0)
                return false;
            errorText.append(buffer, static_cast<size_t>(count));
            if (errorText.size() > errorTextKept)
                errorText.erase(0, errorText.size() - errorTextKept);
        }
    }

    pid_t pid = -1;
    std::filesystem::path startFolder;
    int requestFd = -1;
    int answerFd = -1;
    int errorFd = -1;
    bool errorsOpen = true;
    std::string errorText;
};

ImporterHelper helper;

} // namespace

bool writeWhole(int fd, const char* bytes, size_t size)
{
    size_t written = 0;
    while (written < size) {
        const ssize_t count = write(fd, bytes + written, size - written);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        written += static_cast<size_t>(count);
    }
    return true;
}

std::string importRequest(const std::string& path)
{
    const auto size = static_cast<uint32_t>(path.size());
    return std::string(reinterpret_cast<const char*>(&size), sizeof(size)) + path;
}

ImportedModel importModelInHelper(const std::string& path)
{
    std::string fault;
    // The helper opens relative paths from the folder it was started in: after a change of the
    // working folder it would read another file, so a new one is started.
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::current_path(error);
    if (!helper.running() || helper.workingFolder() != folder || !helper.send(path)) {
        helper.end();
        fault = helper.start(path, folder);
    }
    ImportedModel model;
    if (fault.empty())
        fault = helper.receive(model);
    if (!fault.empty()) {
        helper.end();
        model = ImportedModel();
        model.error = fault;
    }
    return model;
}

void stopModelImporter()
{
    helper.end();
}
