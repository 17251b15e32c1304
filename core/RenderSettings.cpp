#include "core/RenderSettings.h"

#include <iterator>

int freeCameraMode = 1;
bool showDebugInfo = false;
bool drawWireframe = false;
int textureFilterMode = 5;
bool sunColorChange = true;
bool drawSkybox = true;
bool debugLightbeams = false;
bool useShadows = true;
bool useVSM = true;
bool frustumCulling = false;
bool debugShadowMap = false;
bool ssaoEnabled = false;
bool ssaoBlurEnabled = false;
bool paused = false;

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
