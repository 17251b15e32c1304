#pragma once

struct GLFWwindow;

// GLFW's framebuffer-size callback: reports the new size, makes it the window size and the
// viewport, and resizes what follows the window (the occlusion images, the camera's aspect
// ratio, the overlay's text layout).
void framebufferSizeCallback(GLFWwindow* window, int width, int height);
