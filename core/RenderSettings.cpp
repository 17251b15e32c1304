#include "core/RenderSettings.h"

#include <cstddef>

// The start values, with the key that changes each.
int freeCameraMode = 1;       // Tab
bool showDebugInfo = false;   // F2
bool drawWireframe = false;   // F3
int textureFilterMode = 5;    // F4, F5
bool sunColorChange = true;   // F6
bool drawSkybox = true;       // F7
bool debugLightbeams = false; // F8
bool useShadows = true;       // F9
bool useVSM = true;           // F9
bool frustumCulling = false;  // F10
bool debugShadowMap = false;  // F11
bool ssaoEnabled = false;     // F1
bool ssaoBlurEnabled = false; // F1
bool paused = false;          // P

namespace {

// A switch and the value its definition above gives it.
template <class Value>
struct StartValue {
    Value* setting;
    Value value;
};

// Copied as the program loads: the definitions above are constants, set before any code runs,
// and nothing writes a switch before main().
const StartValue<int> wholeStartValues[] = {{&freeCameraMode, freeCameraMode}, {&textureFilterMode, textureFilterMode}};
const StartValue<bool> switchStartValues[] = {
    {&showDebugInfo, showDebugInfo},
    {&drawWireframe, drawWireframe},
    {&sunColorChange, sunColorChange},
    {&drawSkybox, drawSkybox},
    {&debugLightbeams, debugLightbeams},
    {&useShadows, useShadows},
    {&useVSM, useVSM},
    {&frustumCulling, frustumCulling},
    {&debugShadowMap, debugShadowMap},
    {&ssaoEnabled, ssaoEnabled},
    {&ssaoBlurEnabled, ssaoBlurEnabled},
    {&paused, paused},
};

template <class Value, size_t count>
Value startValueIn(const StartValue<Value> (&startValues)[count], const Value& setting)
{
    for (const StartValue<Value>& start : startValues)
        if (start.setting == &setting)
            return start.value;
    return setting;
}

template <class Value, size_t count>
void restore(const StartValue<Value> (&startValues)[count])
{
    for (const StartValue<Value>& start : startValues)
        *start.setting = start.value;
}

} // namespace

int startValue(const int& setting)
{
    return startValueIn(wholeStartValues, setting);
}

bool startValue(const bool& setting)
{
    return startValueIn(switchStartValues, setting);
}

void resetRenderSettings()
{
    restore(wholeStartValues);
    restore(switchStartValues);
}
