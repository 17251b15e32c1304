#include "tools/capture/HeldResources.h"

#include <GL/glew.h>

#include <malloc.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <new>
#include <set>
#include <sstream>

namespace {

enum Kind { Textures, Buffers, Framebuffers, Renderbuffers, VertexArrays, Queries, Programs, Shaders, KindCount };
const char* const kindNames[KindCount] = {"textures",      "buffers", "framebuffers", "renderbuffers",
                                          "vertex arrays", "queries", "programs",     "shaders"};
std::set<GLuint> liveNames[KindCount];

using NameMaker = void(GLAPIENTRY*)(GLsizei, GLuint*);
using NameDeleter = void(GLAPIENTRY*)(GLsizei, const GLuint*);

// GLEW keeps an entry point in a variable of its own; each wrapper calls the one saved from it.
template <Kind kind, NameMaker* entry>
NameMaker realMaker = nullptr;
template <Kind kind, NameDeleter* entry>
NameDeleter realDeleter = nullptr;

template <Kind kind, NameMaker* entry>
void GLAPIENTRY countingMaker(GLsizei count, GLuint* names)
{
    realMaker<kind, entry>(count, names);
    liveNames[kind].insert(names, names + count);
}

template <Kind kind, NameDeleter* entry>
void GLAPIENTRY countingDeleter(GLsizei count, const GLuint* names)
{
    realDeleter<kind, entry>(count, names);
    for (GLsizei i = 0; i < count; ++i)
        liveNames[kind].erase(names[i]);
}

template <Kind kind, NameMaker* entry>
void wrapMaker()
{
    realMaker<kind, entry> = *entry;
    *entry = countingMaker<kind, entry>;
}

template <Kind kind, NameDeleter* entry>
void wrapDeleter()
{
    realDeleter<kind, entry> = *entry;
    *entry = countingDeleter<kind, entry>;
}

PFNGLCREATETEXTURESPROC realCreateTextures = nullptr;
PFNGLCREATEPROGRAMPROC realCreateProgram = nullptr;
PFNGLDELETEPROGRAMPROC realDeleteProgram = nullptr;
PFNGLCREATESHADERPROC realCreateShader = nullptr;
PFNGLDELETESHADERPROC realDeleteShader = nullptr;

void GLAPIENTRY countingCreateTextures(GLenum target, GLsizei count, GLuint* names)
{
    realCreateTextures(target, count, names);
    liveNames[Textures].insert(names, names + count);
}

GLuint GLAPIENTRY countingCreateProgram()
{
    const GLuint program = realCreateProgram();
    liveNames[Programs].insert(program);
    return program;
}

void GLAPIENTRY countingDeleteProgram(GLuint program)
{
    realDeleteProgram(program);
    liveNames[Programs].erase(program);
}

GLuint GLAPIENTRY countingCreateShader(GLenum type)
{
    const GLuint shader = realCreateShader(type);
    liveNames[Shaders].insert(shader);
    return shader;
}

void GLAPIENTRY countingDeleteShader(GLuint shader)
{
    realDeleteShader(shader);
    liveNames[Shaders].erase(shader);
}

// Bytes handed out through operator new and not yet deleted: the C++ code's own allocations,
// apart from the C allocations of the GL driver, whose pools swing.
std::atomic<long long> newBytesInUse{0};

} // namespace

namespace {

void* countedBlock(std::size_t size) noexcept
{
    void* block = std::malloc(size > 0 ? size : 1);
    if (block)
        newBytesInUse += static_cast<long long>(malloc_usable_size(block));
    return block;
}

} // namespace

// The C++ library's other forms of new and delete go through these, but a sanitizer's runtime
// brings its own of each form: the non-throwing new is replaced too, so that every block the
// replaced delete frees came from malloc.
void* operator new(std::size_t size)
{
    void* block = countedBlock(size);
    if (!block)
        throw std::bad_alloc();
    return block;
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return countedBlock(size);
}

void operator delete(void* block) noexcept
{
    if (!block)
        return;
    newBytesInUse -= static_cast<long long>(malloc_usable_size(block));
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept
{
    operator delete(block);
}

// glGenTextures and glDeleteTextures belong to OpenGL 1.1, which GLEW leaves to the GL library:
// the tool is linked with --wrap for them (tools/CMakeLists.txt), so the program's calls come here.
// NOLINTBEGIN(bugprone-reserved-identifier): --wrap=NAME links calls to __wrap_NAME, and __real_NAME to NAME.
extern "C" void __real_glGenTextures(GLsizei count, GLuint* names);
extern "C" void __real_glDeleteTextures(GLsizei count, const GLuint* names);

extern "C" void __wrap_glGenTextures(GLsizei count, GLuint* names)
{
    __real_glGenTextures(count, names);
    liveNames[Textures].insert(names, names + count);
}

extern "C" void __wrap_glDeleteTextures(GLsizei count, const GLuint* names)
{
    __real_glDeleteTextures(count, names);
    for (GLsizei i = 0; i < count; ++i)
        liveNames[Textures].erase(names[i]);
}
// NOLINTEND(bugprone-reserved-identifier)

void startCountingGlObjects()
{
    realCreateTextures = __glewCreateTextures;
    __glewCreateTextures = countingCreateTextures;
    wrapMaker<Buffers, &__glewGenBuffers>();
    wrapMaker<Buffers, &__glewCreateBuffers>();
    wrapDeleter<Buffers, &__glewDeleteBuffers>();
    wrapMaker<Framebuffers, &__glewGenFramebuffers>();
    wrapMaker<Framebuffers, &__glewCreateFramebuffers>();
    wrapDeleter<Framebuffers, &__glewDeleteFramebuffers>();
    wrapMaker<Renderbuffers, &__glewGenRenderbuffers>();
    wrapMaker<Renderbuffers, &__glewCreateRenderbuffers>();
    wrapDeleter<Renderbuffers, &__glewDeleteRenderbuffers>();
    wrapMaker<VertexArrays, &__glewGenVertexArrays>();
    wrapMaker<VertexArrays, &__glewCreateVertexArrays>();
    wrapDeleter<VertexArrays, &__glewDeleteVertexArrays>();
    wrapMaker<Queries, &__glewGenQueries>();
    wrapDeleter<Queries, &__glewDeleteQueries>();
    realCreateProgram = __glewCreateProgram;
    __glewCreateProgram = countingCreateProgram;
    realDeleteProgram = __glewDeleteProgram;
    __glewDeleteProgram = countingDeleteProgram;
    realCreateShader = __glewCreateShader;
    __glewCreateShader = countingCreateShader;
    realDeleteShader = __glewDeleteShader;
    __glewDeleteShader = countingDeleteShader;
}

std::string heldResourcesLine()
{
    glFinish();
    const struct mallinfo2 heap = mallinfo2();
    // Small blocks come from the arenas, large ones are mapped one by one.
    std::ostringstream line;
    long sizePages = 0;
    long residentPages = 0;
    std::ifstream("/proc/self/statm") >> sizePages >> residentPages;
    line << "heap in use " << (heap.uordblks + heap.hblkhd) / 1024 << " kB (by new " << newBytesInUse / 1024
         << " kB), resident " << residentPages * (sysconf(_SC_PAGESIZE) / 1024) << " kB; GL objects:";
    for (int kind = 0; kind < KindCount; ++kind)
        line << (kind ? ", " : " ") << kindNames[kind] << " " << liveNames[kind].size();
    return line.str();
}
