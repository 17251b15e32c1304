#include "app/Controls.h"

#include "app/Application.h"
#include "app/SceneSetup.h"
#include "app/SceneUpdate.h"
#include "app/SettingsPanel.h"
#include "core/RenderSettings.h"

#include <GLFW/glfw3.h>

#include <iostream>

namespace {

void report(const char* message)
{
    std::cout << message << std::endl;
}

void toggle(bool& setting, const char* enabledMessage, const char* disabledMessage)
{
    setting = !setting;
    report(setting ? enabledMessage : disabledMessage);
}

} // namespace

void toggleCameraMode()
{
    if (freeCameraMode == 0 || freeCameraMode == 1)
        freeCameraMode = 1 - freeCameraMode;
}

void restartFromKey()
{
    restartGame();
    report("GAME RESTARTED");
}

void toggleDebugInfo()
{
    toggle(showDebugInfo, "DEBUG INFO ENABLED", "DEBUG INFO DISABLED");
}

void toggleWireframe()
{
    toggle(drawWireframe, "DRAW WIREFRAME ENABLED", "DRAW WIREFRAME DISABLED");
}

void switchTexelFilter()
{
    textureFilterMode = (textureFilterMode + 3) % 6;
    report(textureFilterMode < 3 ? "TEXTURE FILTER NEAREST" : "TEXTURE FILTER LINEAR");
}

void stepMipmapFilter()
{
    textureFilterMode = (textureFilterMode / 3) * 3 + (textureFilterMode + 1) % 3;
    static const char* const messages[] = {"MIPMAP OFF", "MIPMAP FILTER NEAREST", "MIPMAP FILTER LINEAR"};
    report(messages[textureFilterMode % 3]);
}

void toggleSunColorChange()
{
    toggle(sunColorChange, "SUN DAYTIME COLOR CHANGE ENABLED", "SUN DAYTIME COLOR CHANGE DISABLED");
}

void toggleSkybox()
{
    toggle(drawSkybox, "DRAW SKYBOX ENABLED", "DRAW SKYBOX DISABLED");
}

void toggleLightbeamsDebug()
{
    toggle(debugLightbeams, "DRAW LIGHTBEAMS DEBUG ENABLED", "DRAW LIGHTBEAMS DEBUG DISABLED");
}

// Variance shadows -> off -> PCF -> variance shadows.
void cycleShadowMode()
{
    if (!useShadows) {
        useShadows = true;
        useVSM = false;
        report("PCF SHADOWS ENABLED");
    } else if (useVSM) {
        useShadows = false;
        report("SHADOWS DISABLED");
    } else {
        useVSM = true;
        report("VSM SHADOWS ENABLED");
    }
}

void toggleFrustumCulling()
{
    toggle(frustumCulling, "VIEW FRUSTUM CULLING ENABLED", "VIEW FRUSTUM CULLING DISABLED");
}

void toggleShadowMapDebug()
{
    toggle(debugShadowMap, "DEBUG DRAW SHADOW MAP ENABLED", "DEBUG DRAW SHADOW MAP DISABLED");
}

// The occlusion and its blur go on and off together.
void toggleSSAO()
{
    toggle(ssaoEnabled, "SSAO ENABLED", "SSAO DISABLED");
    ssaoBlurEnabled = ssaoEnabled;
}

void togglePause()
{
    toggle(paused, "GAME PAUSED", "GAME RESUMED");
}

const std::vector<KeyBinding>& keyBindings()
{
    static const std::vector<KeyBinding> table = {
        {GLFW_KEY_TAB, "TAB", toggleCameraMode},
        {GLFW_KEY_BACKSPACE, "BACKSPACE", restartFromKey},
        {GLFW_KEY_F2, "F2", toggleDebugInfo},
        {GLFW_KEY_F3, "F3", toggleWireframe},
        {GLFW_KEY_F4, "F4", switchTexelFilter},
        {GLFW_KEY_F5, "F5", stepMipmapFilter},
        {GLFW_KEY_F6, "F6", toggleSunColorChange},
        {GLFW_KEY_F7, "F7", toggleSkybox},
        {GLFW_KEY_F8, "F8", toggleLightbeamsDebug},
        {GLFW_KEY_F9, "F9", cycleShadowMode},
        {GLFW_KEY_F10, "F10", toggleFrustumCulling},
        {GLFW_KEY_F11, "F11", toggleShadowMapDebug},
        {GLFW_KEY_F1, "F1", toggleSSAO},
        {GLFW_KEY_P, "P", togglePause},
        {GLFW_KEY_F12, "F12", toggleSettingsPanel},
    };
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
        if (glfwGetKey(eventWindow, binding.key) == GLFW_PRESS)
            binding.action();
    }
}
