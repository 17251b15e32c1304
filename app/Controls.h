#pragma once

#include <functional>
#include <string>
#include <vector>

struct GLFWwindow;

// One row of the key table: the key polled on every key event and the action it triggers
// while held. Tools and tests call the actions directly to apply a key without a keyboard.
struct KeyBinding {
    int key;
    const char* name; // as the tools take it on their command lines ("TAB", "F9")
    std::function<void()> action;
    int modifiers = 0; // GLFW_MOD_CONTROL etc. that must be held too; 0: held or not
};

// The key table in its fixed order.
const std::vector<KeyBinding>& keyBindings();
// The bound key of that name, or -1 when no key of the table has it.
int boundKeyNamed(const std::string& name);
// Runs the action bound to a key; false when the key has none.
bool applyKeyAction(int key);

// N and the panel's button: one step of the paused scene in the next frame (SceneUpdate.h),
// with its line.
void stepOneFrame();

// GLFW's key callback: every key event polls the whole table.
void keyCallback(GLFWwindow* window, int key, int scancode, int action, int mods);
