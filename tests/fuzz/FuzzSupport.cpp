/*
 * Supplies the steps the fuzz targets share: a setup that takes effect once per process, a file
 * holding the input bytes, and a final check that turns a pending GL error into an abort.
 */
#include "FuzzSupport.h"

#include "support/GlContext.h"

#include <GL/glew.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

void prepareFuzzing()
{
    static bool prepared = false;
    if (prepared)
        return;
    prepared = true;
    if (!sharedGlWindow()) {
        std::fprintf(stderr, "no GL window: the fuzzers need a display\n");
        std::abort();
    }
    // Static, because cout and cerr keep writing into this buffer after the function returns;
    // messages sent with fprintf still reach stderr.
    static std::ostringstream discarded;
    std::cout.rdbuf(discarded.rdbuf());
    std::cerr.rdbuf(discarded.rdbuf());
}

std::string writeInput(const std::string& name, const uint8_t* data, size_t size)
{
    static const std::string folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "veldrane-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        return pattern;
    }();
    const std::string path = folder + "/" + name;
    // The temporary stream closes the file at the end of this statement, so the bytes are on disk
    // before the path is returned.
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path;
}

void abortOnGlError(const char* afterWhat)
{
    const GLenum error = glGetError();
    if (error == GL_NO_ERROR)
        return;
    std::fprintf(stderr, "GL error %u after %s\n", error, afterWhat);
    std::abort();
}
