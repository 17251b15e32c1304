#pragma once

#include <GL/glew.h>
#include <glm/glm.hpp>

#include <functional>

// Every pass that draws into an image of its own is described by one OffscreenPass and runs
// between beginOffscreenPass and endOffscreenPass with it: the begin makes the changes the row
// lists, in the order the pass's calls need, and the end puts back each of them and leaves the
// window's framebuffer (0) bound, the state every other pass of the frame starts from. Neither
// touches the program or the textures but through the pass's own set-up, which the begin runs
// where the row says.

// Where the viewport over the whole image is set.
enum class PassViewport {
    afterTarget,  // the target bound, then the viewport
    beforeTarget, // the viewport, then the target
    none,         // the image has the window's size and the pass draws with the window's viewport
};

// What the begin does with the depth test before anything else.
enum class PassDepthTest {
    asFound,
    enabled,
    disabled, // and enabled again by the end
};

// Where the begin runs the pass's own set-up (its program and uniforms), when it has one.
enum class PassSetUp {
    afterTarget,  // once the target is bound and its viewport set, before the clear
    beforeTarget, // between the viewport and binding the target
};

enum class PassClear {
    none,
    current,        // colour and depth, to the clear colour in effect
    toColor,        // colour and depth, to clearColor, which then stays the clear colour
    toColorAndBack, // colour and depth, to clearColor; then the clear colour found is put back
};

// One off-screen pass: the image it draws into, how it binds it, what it clears and which GL
// state it changes while it draws. A separable blur draws into a second target of the same
// size after the first (bindSecondTarget).
struct OffscreenPass {
    const char* name = "";
    GLuint framebuffer = 0;
    GLuint secondFramebuffer = 0; // 0: none
    GLsizei width = 0;
    GLsizei height = 0;
    PassViewport viewport = PassViewport::afterTarget;
    PassDepthTest depthTest = PassDepthTest::asFound;
    PassSetUp setUp = PassSetUp::afterTarget;
    // The colour attachments drawn into, from the first, set each time the target is bound; 0
    // keeps the target's own draw buffers.
    GLsizei drawBuffers = 0;
    PassClear clear = PassClear::none;
    glm::vec4 clearColor = glm::vec4(0.0f);
};

// A row for a target of that size that changes nothing else: the viewport set after binding,
// no clear.
OffscreenPass offscreenPassInto(const char* name, GLuint framebuffer, GLsizei width, GLsizei height);

// In order: the depth test, the viewport and the target as the row says with the pass's own
// set-up where the row puts it, the draw buffers, the clear.
void beginOffscreenPass(const OffscreenPass& pass, const std::function<void()>& setUp = nullptr);
// Binds the row's second target; the viewport stays (the same size).
void bindSecondTarget(const OffscreenPass& pass);
// The depth test back on if the row turned it off, then the window passes' target, with its
// viewport unless the row sets none.
void endOffscreenPass(const OffscreenPass& pass);

// Where the window passes draw: the window's framebuffer (0) at the window's size, or, below a
// render scale of 1, an off-screen image of a fraction of it.
struct WindowPassTarget {
    GLuint framebuffer = 0;
    int width = 0; // 0: the window's size
    int height = 0;
};
extern WindowPassTarget windowPassTarget;

// The window passes' target with its viewport.
void bindWindowFramebuffer();
