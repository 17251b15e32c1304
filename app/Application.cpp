#include "app/Application.h"

#include "app/Controls.h"
#include "app/FrameStep.h"
#include "app/SceneSetup.h"
#include "app/SettingsPanel.h"
#include "app/WindowResize.h"
#include "render/DebugOverlay.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <iostream>
#include <sstream>

bool running = true;

const char* const usageText = "USAGE: <resolution width> <resolution height> <fullscreen? 0/1>\n";

bool parseArguments(int argc, const char* const* argv, LaunchOptions& options)
{
    if (argc == 1)
        return true;
    if (argc != 4)
        return false;
    // Each value is read like a stream extraction: a leading number counts, the rest is
    // ignored ("800px" is 800); the full-screen flag accepts 0 or 1 only.
    std::istringstream width(argv[1]);
    if (!(width >> options.width))
        return false;
    std::istringstream height(argv[2]);
    if (!(height >> options.height))
        return false;
    std::istringstream fullscreen(argv[3]);
    return static_cast<bool>(fullscreen >> options.fullscreen);
}

namespace {

// Opens the window and its GL 4.5 core context, loads the GL entry points and registers the
// callbacks. Prints the failure line itself; returns false when no window could be opened
// (GLFW is then terminated).
bool openWindow(const LaunchOptions& options)
{
    glfwWindowHint(GLFW_REFRESH_RATE, 60);
    glfwWindowHint(GLFW_SAMPLES, 16);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 4);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 5);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    if (options.debugContext)
        glfwWindowHint(GLFW_OPENGL_DEBUG_CONTEXT, GLFW_TRUE);

    GLFWmonitor* monitor = glfwGetPrimaryMonitor();
    const GLFWvidmode* mode = monitor ? glfwGetVideoMode(monitor) : nullptr;

    // GLFW asserts on a negative size instead of failing, so such sizes never reach it.
    const bool sizeAllowed = windowWidth > 0 && windowHeight > 0;
    window = sizeAllowed ? glfwCreateWindow(windowWidth, windowHeight, "VELDRANE",
                                            options.fullscreen ? monitor : nullptr, nullptr)
                         : nullptr;
    if (!window) {
        std::cerr << "ERROR: Failed to open GLFW window.\n";
        glfwTerminate();
        return false;
    }
    if (mode)
        glfwSetWindowPos(window, mode->width / 2 - windowWidth / 2, mode->height / 2 - windowHeight / 2);
    glfwMakeContextCurrent(window);

    // The free camera reads the cursor's offset from (0, 0) every frame and puts it back.
    glfwSetInputMode(window, GLFW_CURSOR, GLFW_CURSOR_DISABLED);
    glfwSetCursorPos(window, 0.0, 0.0);

    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glViewport(0, 0, windowWidth, windowHeight);

    std::cout << "OpenGL " << glGetString(GL_VERSION) << "\n";
    std::cout << "GLSL " << glGetString(GL_SHADING_LANGUAGE_VERSION) << "\n";

    glewExperimental = GL_TRUE;
    const GLenum glewStatus = glewInit();
    if (glewStatus != GLEW_OK)
        std::cerr << glewGetErrorString(glewStatus);

    glfwSetFramebufferSizeCallback(window, framebufferSizeCallback);
    glfwSetKeyCallback(window, keyCallback);
    return true;
}

} // namespace

std::string windowTitle(double frameTime)
{
    return "VELDRANE [" + std::to_string(framesPerSecond(frameTime)) + " FPS]";
}

void runFrameLoop()
{
    double previousTime = 0.0;
    deltaTime = 0.0;
    while (running && !glfwWindowShouldClose(window)) {
        // A restart sets the clock back to 0: measure this frame from there.
        if (previousTime > glfwGetTime())
            previousTime = 0.0;
        const double now = glfwGetTime();
        const double frameTime = now - previousTime;
        previousTime = now;
        glfwSetWindowTitle(window, windowTitle(frameTime).c_str());

        runFrameStep(frameTime);
        // The key callback ends the loop on Escape's press event, during the step's poll.
        if (running)
            running = glfwGetKey(window, GLFW_KEY_ESCAPE) != GLFW_PRESS;
    }
}

bool startScene(const LaunchOptions& options, const std::function<void()>& beforeScene)
{
    windowWidth = options.width;
    windowHeight = options.height;
    if (!glfwInit() || !openWindow(options))
        return false;
    if (beforeScene)
        beforeScene();
    initScene();
    // Last: the camera has installed the scroll callback, which the panel passes events on to.
    initSettingsPanel(window);
    return true;
}

void endScene()
{
    shutdownSettingsPanel();
    cleanupScene();
    glfwTerminate();
}

int runApplication(int argc, char** argv)
{
    LaunchOptions options;
    if (!parseArguments(argc, argv, options)) {
        std::cout << usageText;
        return 1;
    }
    if (!startScene(options))
        return 1;
    runFrameLoop();
    endScene();
    return 0;
}
