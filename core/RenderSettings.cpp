#include "core/RenderSettings.h"

int freeCameraMode;
bool showDebugInfo;
bool drawWireframe;
int textureFilterMode;
bool sunColorChange;
bool drawSkybox;
bool debugLightbeams;
bool useShadows;
bool useVSM;
bool frustumCulling;
bool debugShadowMap;
bool ssaoEnabled;
bool ssaoBlurEnabled;
bool paused;

// Free camera, trilinear filtering, colour following the day, sky, variance shadows;
// everything else off.
void resetRenderSettings()
{
    freeCameraMode = 1;
    showDebugInfo = false;
    drawWireframe = false;
    textureFilterMode = 5;
    sunColorChange = true;
    drawSkybox = true;
    debugLightbeams = false;
    useShadows = true;
    useVSM = true;
    frustumCulling = false;
    debugShadowMap = false;
    ssaoEnabled = false;
    ssaoBlurEnabled = false;
    paused = false;
}

// The switches hold their start values before main() runs.
static const bool startValuesSet = (resetRenderSettings(), true);
