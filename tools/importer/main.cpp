// The importer helper: imports model files for the program in a process of its own (see
// scene/ModelImporterProcess.h). Usage: veldrane_importer -- [path ...]
// Answers each path of the command line, then each request read on standard input, on standard
// output, until standard input ends.

#include "scene/ModelImport.h"
#include "scene/ModelImportAnswer.h"
#include "scene/ModelImporterProcess.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define VELDRANE_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELDRANE_ADDRESS_SANITIZER 1
#endif
#endif

#ifdef VELDRANE_ADDRESS_SANITIZER
// The sanitizer reserves terabytes of address space for its shadow memory, so the address-space
// limit below cannot apply; its own limit on resident memory holds the helper instead. A crash
// inside the importer ends the helper on its signal, as in the release build, so that the
// program reports it alike.
extern "C" const char* __asan_default_options()
{
    return "hard_rss_limit_mb=2048:handle_segv=0:handle_sigbus=0:handle_sigfpe=0";
}
#endif

namespace {

void limitMemory()
{
#ifndef VELDRANE_ADDRESS_SANITIZER
    const rlim_t bytes = rlim_t(importerMemoryLimitMiB) << 20;
    const rlimit limit{bytes, bytes};
    setrlimit(RLIMIT_AS, &limit);
#endif
}

bool readAll(void* destination, size_t size)
{
    auto* bytes = static_cast<char*>(destination);
    while (size > 0) {
        const ssize_t count = read(STDIN_FILENO, bytes, size);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        bytes += count;
        size -= static_cast<size_t>(count);
    }
    return true;
}

bool nextRequest(std::string& path)
{
    uint32_t size = 0;
    if (!readAll(&size, sizeof(size)))
        return false;
    path.assign(size, '\0');
    return readAll(path.data(), size);
}

bool answer(const std::string& path)
{
    ImportedModel model;
    try {
        model = importModel(path);
    } catch (const std::bad_alloc&) {
        model = ImportedModel();
        model.error = "the import needs more than " + std::to_string(importerMemoryLimitMiB) + " MiB of memory";
    }
    return writeImportAnswer(model,
                             [](const char* bytes, size_t size) { return writeWhole(STDOUT_FILENO, bytes, size); });
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || std::strcmp(argv[1], "--") != 0) {
        std::cerr << "USAGE: " << importerExecutableName << " -- [model path ...]" << std::endl;
        return 2;
    }
    limitMemory();
    for (int i = 2; i < argc; ++i)
        if (!answer(argv[i]))
            return 1;
    std::string path;
    while (nextRequest(path))
        if (!answer(path))
            return 1;
    return 0;
}
