/*
 * Storage of the run-time switches; resetRenderSettings in core/Settings.cpp writes their start
 * values before main() runs.
 */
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
