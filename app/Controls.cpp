#include "app/Controls.h"

#include "app/Application.h"
#include "app/SceneUpdate.h"
#include "app/SettingsPanel.h"
#include "app/ShaderReload.h"
#include "core/Settings.h"

#include <GLFW/glfw3.h>

#include <iostream>

namespace {

void restartFromKey()
{
    restartGame();
    std::cout << "GAME RESTARTED" << std::endl;
}

// A key that steps its row of the settings table and prints the row's line for the new value.
KeyBinding settingKey(int key, const char* name)
{
    const SettingRow* row = findSettingOfKey(name);
    return KeyBinding{key, name, [row] { stepSettingByKey(*row); }};
}

bool modifiersHeld(GLFWwindow* eventWindow, int modifiers)
{
    const auto held = [eventWindow](int left, int right) {
        return glfwGetKey(eventWindow, left) == GLFW_PRESS || glfwGetKey(eventWindow, right) == GLFW_PRESS;
    };
    return (!(modifiers & GLFW_MOD_CONTROL) || held(GLFW_KEY_LEFT_CONTROL, GLFW_KEY_RIGHT_CONTROL)) &&
           (!(modifiers & GLFW_MOD_SHIFT) || held(GLFW_KEY_LEFT_SHIFT, GLFW_KEY_RIGHT_SHIFT)) &&
           (!(modifiers & GLFW_MOD_ALT) || held(GLFW_KEY_LEFT_ALT, GLFW_KEY_RIGHT_ALT));
}

} // namespace

void stepOneFrame()
{
    std::cout << (requestFrameStep() ? "STEPPED ONE FRAME" : "FRAME STEP ONLY WHILE PAUSED") << std::endl;
}

const std::vector<KeyBinding>& keyBindings()
{
    // One row a key; a row may ask for a modifier held with its key.
    // clang-format off
    static const std::vector<KeyBinding> table = {
        settingKey(GLFW_KEY_TAB, "TAB"),
        {GLFW_KEY_BACKSPACE, "BACKSPACE", restartFromKey},
        settingKey(GLFW_KEY_F2, "F2"),
        settingKey(GLFW_KEY_F3, "F3"),
        settingKey(GLFW_KEY_F4, "F4"),
        settingKey(GLFW_KEY_F5, "F5"),
        settingKey(GLFW_KEY_F6, "F6"),
        settingKey(GLFW_KEY_F7, "F7"),
        settingKey(GLFW_KEY_F8, "F8"),
        settingKey(GLFW_KEY_F9, "F9"),
        settingKey(GLFW_KEY_F10, "F10"),
        settingKey(GLFW_KEY_F11, "F11"),
        settingKey(GLFW_KEY_F1, "F1"),
        settingKey(GLFW_KEY_P, "P"),
        {GLFW_KEY_N, "N", stepOneFrame},
        {GLFW_KEY_F12, "F12", toggleSettingsPanel},
        {GLFW_KEY_R, "CTRL+R", [] { reloadSceneShaders(); }, GLFW_MOD_CONTROL},
    };
    // clang-format on
    return table;
}

int boundKeyNamed(const std::string& name)
{
    for (const KeyBinding& binding : keyBindings()) {
        if (name == binding.name)
            return binding.key;
    }
    return -1;
}

bool applyKeyAction(int key)
{
    for (const KeyBinding& binding : keyBindings()) {
        if (binding.key == key) {
            binding.action();
            return true;
        }
    }
    return false;
}

// Polls every key of the table instead of reading the event: a held key acts again on every
// further key event, and a release never acts. Escape alone acts on its press event, so that a
// tap within one frame still ends the loop. While the settings panel types into a text field,
// only F12 (which hides the panel) acts.
void keyCallback(GLFWwindow* eventWindow, int key, int, int action, int)
{
    if (key == GLFW_KEY_ESCAPE && action == GLFW_PRESS)
        running = false;
    const bool panelTakesKeys = settingsPanelTakesKeys();
    for (const KeyBinding& binding : keyBindings()) {
        if (panelTakesKeys && binding.key != GLFW_KEY_F12)
            continue;
        if (glfwGetKey(eventWindow, binding.key) == GLFW_PRESS && modifiersHeld(eventWindow, binding.modifiers))
            binding.action();
    }
}
