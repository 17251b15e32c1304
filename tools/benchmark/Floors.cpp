/*
 * Draws passes of the frame again with trivial shader programs and times them, so a pass's cost
 * can be set beside the least its target and geometry take. timeFloors walks the pass numbers,
 * which double as timer slots, and draws a floor for each pass that was timed and has a name in
 * floorProgramName. The draws read the live scene's globals, so the scene must be running.
 * timeClearAndSwap uses none of this and measures an otherwise empty frame.
 */
#include "tools/benchmark/Floors.h"

#include "core/ApplicationState.h"
#include "core/RenderSettings.h"
#include "core/SceneObjects.h"
#include "core/ScreenQuad.h"
#include "core/Tunables.h"
#include "effects/LightbeamsEffect.h"
#include "effects/WaterEffect.h"
#include "render/FrameComposition.h"
#include "render/MainPass.h"
#include "render/ShadowMapping.h"
#include "resources/Shader.h"
#include "scene/Camera.h"
#include "scene/Geometry.h"
#include "scene/Light.h"
#include "scene/SceneDrawing.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

namespace {

// The cheapest programs that write each pass's target, drawn with the pass's own geometry,
// framebuffer and viewport.
class Floors {
public:
    Floors()
        : copy("tools/benchmark/shaders/floor_quad.vert", "tools/benchmark/shaders/floor_copy.frag"),
          rays("tools/benchmark/shaders/floor_quad.vert", "tools/benchmark/shaders/floor_rays.frag"),
          constant("tools/benchmark/shaders/floor_constant.vert", "tools/benchmark/shaders/floor_constant.frag")
    {
    }

    // Draws the floor of the pass, timed in the pass's slot.
    void draw(FramePass pass, SlotTimers& timers)
    {
        // Worked out before the slot opens, so the matrix is not part of the measured time. The
        // water height is the translation in the model matrix's fourth column.
        const glm::mat4 cameraVolume = cameraViewProjection();
        const float waterHeight = waterModel->modelMatrix[3].y;
        timers.begin(static_cast<int>(pass));
        switch (pass) {
        case FramePass::ShadowMap:
            beginTarget(shadowFramebuffer, shadowMapSize, shadowMapSize);
            drawConstantScene(lightViewProjection(sun->worldPosition()), glm::vec4(0.0f), false);
            break;
        case FramePass::ShadowBlur:
            // copyInto clears nothing, so depth left in the target could reject the quads; with
            // the test off, GL also writes no depth.
            glDisable(GL_DEPTH_TEST);
            copyInto(shadowBlurFramebuffer, shadowMapSize, shadowMapSize, shadowTexture);
            copyInto(shadowFramebuffer, shadowMapSize, shadowMapSize, shadowBlurTexture);
            glEnable(GL_DEPTH_TEST);
            break;
        case FramePass::WaterReflection: {
            beginTarget(waterEffect->reflectionFramebuffer, waterEffect->reflectionWidth,
                        waterEffect->reflectionHeight);
            // Mirroring reverses the winding of triangles, so the front face is swapped for this
            // draw and must go back to counter-clockwise before the next one.
            glFrontFace(GL_CW);
            drawConstantScene(mirroredCameraViewProjection(waterHeight), glm::vec4(0.0f, -1.0f, 0.0f, waterHeight),
                              true);
            glFrontFace(GL_CCW);
            break;
        }
        case FramePass::WaterRefraction:
            beginTarget(waterEffect->refractionFramebuffer, waterEffect->refractionWidth,
                        waterEffect->refractionHeight);
            // For a point at height y this plane gives y - waterHeight, the reverse of the
            // reflection's: with water at 2 and a point at 5, 3 here and -3 there.
            drawConstantScene(cameraVolume, glm::vec4(0.0f, 1.0f, 0.0f, -waterHeight), true);
            break;
        case FramePass::BeamOcclusion:
            beginTarget(lightbeamsEffect->occlusionFramebuffer, lightbeamsEffect->occlusionWidth,
                        lightbeamsEffect->occlusionHeight);
            drawConstantScene(cameraVolume, glm::vec4(0.0f), false);
            drawModel(*sun, cameraVolume);
            break;
        case FramePass::Sky:
            // The quad must leave depth alone, or geometry drawn later could fail the depth test
            // against it.
            glDepthMask(GL_FALSE);
            copyInto(0, windowWidth, windowHeight, lightbeamsEffect->occlusionTexture);
            glDepthMask(GL_TRUE);
            break;
        case FramePass::MainPass:
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glViewport(0, 0, windowWidth, windowHeight);
            drawConstantScene(cameraVolume, mainPassClippingPlane(), false);
            drawModel(*sun, cameraVolume);
            break;
        case FramePass::WaterSurface:
            // Binds no framebuffer and sets no viewport, so it draws into whatever the floor
            // before it left bound; the order of the passes matters here.
            useConstant(cameraVolume, glm::vec4(0.0f));
            waterModel->draw(&constant, frustumCulling ? &cameraVolume : nullptr, textureFilterMode);
            break;
        case FramePass::BeamComposite:
            drawRays(cameraVolume);
            break;
        case FramePass::ShadowDebug:
            glDisable(GL_DEPTH_TEST);
            copyInto(0, windowWidth, windowHeight, shadowTexture);
            glEnable(GL_DEPTH_TEST);
            break;
        default: // a pass without a floor
            break;
        }
        timers.end();
    }

private:
    // glClear obeys the depth mask, so depth writes must be on here; a case that left them off
    // would keep old depth in the next target.
    static void beginTarget(GLuint framebuffer, int width, int height)
    {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glViewport(0, 0, width, height);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    void useConstant(const glm::mat4& viewProjection, const glm::vec4& clippingPlane)
    {
        currentShader = &constant;
        glUseProgram(constant.programHandle);
        constant.setMat4("viewProjection", viewProjection);
        constant.setVec4("clippingPlane", clippingPlane);
    }

    // The scene geometry in one colour, after a full-screen quad in place of the sky when the
    // pass draws one.
    void drawConstantScene(const glm::mat4& viewProjection, const glm::vec4& clippingPlane, bool withSky)
    {
        if (withSky && drawSkybox) {
            // Identity matrices leave the quad's coordinates as they are, and a zero plane gives 0
            // for every point.
            useConstant(glm::mat4(1.0f), glm::vec4(0.0f));
            constant.setMat4("modelMat", glm::mat4(1.0f));
            glDepthMask(GL_FALSE);
            drawScreenQuad();
            glDepthMask(GL_TRUE);
        }
        useConstant(viewProjection, clippingPlane);
        drawSceneGeometry(viewProjection);
    }

    void copyInto(GLuint framebuffer, int width, int height, GLuint texture)
    {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glViewport(0, 0, width, height);
        glUseProgram(copy.programHandle);
        copy.setInt("image", 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture);
        drawScreenQuad();
    }

    // The sample count, density and sun position come from the live scene, so the fetches follow
    // the current settings. The parameter hides the function of the same name.
    void drawRays(const glm::mat4& cameraViewProjection)
    {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, windowWidth, windowHeight);
        glUseProgram(rays.programHandle);
        rays.setInt("image", 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, lightbeamsEffect->occlusionTexture);
        const glm::vec2 sunOnScreen = sunScreenPosition(sun->worldPosition(), cameraViewProjection);
        rays.setVec2("sunPosScreenSpace", sunOnScreen);
        rays.setFloat("sampleDensityBias", tunables.beams.density);
        rays.setInt("numSamples", tunables.beams.samples);
        drawScreenQuad();
    }

    Shader copy;
    Shader rays;
    Shader constant;
};

} // namespace

// The null result also steers timeFloors: a pass added to the switch in Floors::draw needs a name
// here to be drawn at all.
const char* floorProgramName(FramePass pass)
{
    switch (pass) {
    case FramePass::ShadowMap:
    case FramePass::WaterReflection:
    case FramePass::WaterRefraction:
    case FramePass::BeamOcclusion:
    case FramePass::MainPass:
    case FramePass::WaterSurface:
        return "constant colour";
    case FramePass::ShadowBlur:
        return "2 copies";
    case FramePass::Sky:
    case FramePass::ShadowDebug:
        return "copy";
    case FramePass::BeamComposite:
        return "same 100 fetches";
    default:
        return nullptr;
    }
}

void timeFloors(const SlotTimers& passTimers, SlotTimers& floorTimers, int frames)
{
    Floors floors;
    // One frame more than asked for: with 30 frames, 31 are drawn and frame 0 is not recorded.
    for (int frame = 0; frame < frames + 1; ++frame) {
        floorTimers.startFrame(frame > 0);
        for (int pass = 0; pass < framePassCount; ++pass) {
            if (!passTimers.finishedTimesMs(pass).empty() && floorProgramName(static_cast<FramePass>(pass)))
                floors.draw(static_cast<FramePass>(pass), floorTimers);
        }
        glfwSwapBuffers(window);
        floorTimers.endFrame();
    }
    // Query results are collected some frames late, so without this the timer query times of the
    // last frames would be missing.
    floorTimers.finish();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, windowWidth, windowHeight);
}

std::vector<double> timeClearAndSwap(int frames)
{
    std::vector<double> clearSwapMs;
    Clock::time_point lastSwap = Clock::now();
    for (int frame = 0; frame < frames + 1; ++frame) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glfwSwapBuffers(window);
        // The first interval starts at the clock reading before the loop, not at a swap, so it is
        // dropped: 30 frames take 31 swaps and give 30 values.
        if (frame > 0)
            clearSwapMs.push_back(millisecondsSince(lastSwap));
        lastSwap = Clock::now();
    }
    return clearSwapMs;
}
