/*
 * Draws the island, campfire and eagle for whichever pass is running and prepares the passes'
 * background colour. The pass picks the program first, through useSceneShader or by setting
 * currentShader, which starts null and is dereferenced unchecked by the draw functions.
 */
#include "scene/SceneDrawing.h"

#include "core/RenderSettings.h"
#include "core/SceneObjects.h"
#include "resources/Shader.h"
#include "scene/Camera.h"
#include "scene/Eagle.h"
#include "scene/Geometry.h"
#include "scene/Light.h"

Shader* currentShader = nullptr;

SceneShaderModes userSceneShaderModes(bool withOcclusion)
{
    return SceneShaderModes{useShadows, withOcclusion, useVSM};
}

void useSceneShader(const SceneShaderModes& modes)
{
    currentShader = sceneShader;
    glUseProgram(sceneShader->programHandle);
    sceneShader->setInt("useShadows", modes.shadows ? 1 : 0);
    sceneShader->setInt("useSSAO", modes.occlusion ? 1 : 0);
    sceneShader->setInt("useVSM", modes.variance ? 1 : 0);
}

glm::mat4 cameraViewProjection()
{
    return camera->getProjectionMatrix() * camera->getViewMatrix();
}

void drawModel(Geometry& model, const glm::mat4& passVolume, const glm::vec4* clippingPlane)
{
    // Without a volume the model gets null and culls nothing by frustum, while the clipping plane
    // is handed on either way.
    model.draw(currentShader, frustumCulling ? &passVolume : nullptr, textureFilterMode, clippingPlane);
}

void drawSceneGeometry(const glm::mat4& passVolume, const glm::vec4* clippingPlane)
{
    drawnSurfaceCount = 0;
    if (drawWireframe)
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);

    currentShader->setFloat("drawTransparent", 0.0f);
    currentShader->setVec3("material.specular", glm::vec3(0.2f));

    // The island is seen from both sides; the closed models cull their back faces.
    glDisable(GL_CULL_FACE);
    // Uniforms persist in the program, so the campfire is drawn with 64 too, until the eagle's 32
    // replaces it.
    currentShader->setFloat("material.shininess", 64.0f);
    drawModel(*islandModel, passVolume, clippingPlane);

    // Culling stays enabled on return.
    glEnable(GL_CULL_FACE);
    drawModel(*campfireModel, passVolume, clippingPlane);

    currentShader->setFloat("material.shininess", 32.0f);
    drawModel(*eagle, passVolume, clippingPlane);

    // Polygon mode is context state: left at GL_LINE, later full-screen passes would draw only
    // outlines.
    if (drawWireframe)
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

glm::vec4 sunClearColor()
{
    return glm::vec4(sun->color, 1.0f);
}

OffscreenPass sceneViewPass(const char* name, GLuint framebuffer, GLsizei width, GLsizei height)
{
    OffscreenPass pass = offscreenPassInto(name, framebuffer, width, height);
    pass.depthTest = PassDepthTest::enabled;
    pass.clear = PassClear::toColor;
    // Taken when the pass is built; a later change of the sun does not reach it.
    pass.clearColor = sunClearColor();
    return pass;
}

void clearToSunColor()
{
    const glm::vec4 color = sunClearColor();
    glClearColor(color.r, color.g, color.b, color.a);
    // glClear obeys the write masks and scissor, so depth is cleared only while depth writes are
    // on.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}
