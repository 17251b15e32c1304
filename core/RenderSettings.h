#pragma once

// Run-time switches flipped by the function keys and read by the update and the passes
// on the next frame. A restart leaves them as they are, except that it ends a pause. Each
// starts at the value its definition gives it (core/RenderSettings.cpp); their rows in
// core/Settings.h give each its key and its lines, and take their defaults from here.
extern int freeCameraMode;    // 1 = user flies the camera, 0 = camera follows its path
extern bool showDebugInfo;    // statistics overlay
extern bool drawWireframe;    // scene geometry as lines
extern int textureFilterMode; // 3 * texel filter (0 nearest, 1 linear) + mipmapping (0 off, 1 nearest, 2 linear)
extern bool sunColorChange;   // the sun's colour follows the time of day
extern bool drawSkybox;
extern bool debugLightbeams; // show the light-beam image instead of the frame
extern bool useShadows;
extern bool useVSM; // variance shadow maps instead of PCF
extern bool frustumCulling;
extern bool debugShadowMap; // show the shadow map over the frame
extern bool ssaoEnabled;    // screen-space ambient occlusion pre-pass and its use in the main pass
// Always equal to ssaoEnabled: F1 switches both. It stays a switch of its own, the one the
// occlusion pass asks before it blurs, so the blur remains a step that can be left out.
extern bool ssaoBlurEnabled;
extern bool paused; // nothing moves while set

// The value a switch above had as the program started: the one its definition gives it. (Any
// other variable is answered with its value now.)
int startValue(const int& setting);
bool startValue(const bool& setting);

// Puts every switch back to its start value (the tests), printing nothing.
void resetRenderSettings();
