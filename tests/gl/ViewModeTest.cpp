#include "app/SceneUpdate.h"
#include "core/ApplicationState.h"
#include "core/RenderSettings.h"
#include "core/SceneObjects.h"
#include "effects/ParticleSystem.h"
#include "render/FrameComposition.h"
#include "resources/Shader.h"
#include "resources/Texture.h"
#include "scene/Camera.h"
#include "scene/Geometry.h"
#include "support/GlContext.h"
#include "support/SceneFrameTest.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

// The view modes on the whole scene: each view against what its term must be.
class ViewModeTest : public SceneFrameTest {
protected:
    void SetUp() override
    {
        SceneFrameTest::SetUp();
        set("day.time=25");
        lookFrom(glm::vec3(-30.0f, 14.0f, 30.0f), glm::vec3(0.0f, 7.0f, 0.0f));
    }

    static Pixels frameIn(const char* view)
    {
        set(("debug.view=" + std::string(view)).c_str());
        return composedFrame();
    }

    static size_t pixelCount() { return static_cast<size_t>(windowWidth) * static_cast<size_t>(windowHeight); }

    // A stored number of a view that shows numbers as they are.
    static float stored(const Pixels& rgba, size_t pixel, int channel)
    {
        return static_cast<float>(rgba[pixel * 4 + static_cast<size_t>(channel)]) / 255.0f;
    }

    static float linearFromSrgb(unsigned char byte)
    {
        const float encoded = static_cast<float>(byte) / 255.0f;
        return encoded <= 0.04045f ? encoded / 12.92f : std::pow((encoded + 0.055f) / 1.055f, 2.4f);
    }
};

TEST_F(ViewModeTest, FinalViewDrawsWithTheProgramsAsTheyAreBeforeAndAfterAnotherView)
{
    paused = true;
    const size_t programs = Shader::livePrograms().size();
    const Pixels before = frameIn("final");
    EXPECT_EQ(Shader::livePrograms().size(), programs) << "the final view builds no variant";
    const Pixels normals = frameIn("normals");
    EXPECT_EQ(Shader::livePrograms().size(), programs + 3) << "the scene's, the water's and the smoke's variants";
    EXPECT_FALSE(normals == before);
    EXPECT_TRUE(frameIn("final") == before) << "the final view changed";
    EXPECT_EQ(takeGlError(), 0u);
}

// A term switched off is 1 on every surface, which its view shows white; switched on, it darkens
// some of them partly.
TEST_F(ViewModeTest, TermSwitchedOffReadsOneOnEverySurface)
{
    struct Case {
        const char* view;
        const char* off; // the setting that switches the term off
        const char* on;
    };
    for (const Case& term : {Case{"shadow", "shadows.mode=off", "shadows.mode=pcf"},
                             Case{"occlusion", "ssao.enabled=off", "ssao.enabled=on"}}) {
        SCOPED_TRACE(term.view);
        set(term.off);
        const Pixels off = frameIn(term.view);
        set(term.on);
        const Pixels on = frameIn(term.view);
        size_t whiteWhenOff = 0;
        size_t otherWhenOff = 0;
        size_t partlyWhenOn = 0;
        for (size_t pixel = 0; pixel < pixelCount(); ++pixel) {
            const unsigned char* offPixel = &off[pixel * 4];
            whiteWhenOff += offPixel[0] == 255 && offPixel[1] == 255 && offPixel[2] == 255 ? 1 : 0;
            otherWhenOff +=
                !black(off, pixel) && !(offPixel[0] == 255 && offPixel[1] == 255 && offPixel[2] == 255) ? 1 : 0;
            partlyWhenOn += on[pixel * 4] > 10 && on[pixel * 4] < 245 ? 1 : 0;
        }
        EXPECT_GT(whiteWhenOff, pixelCount() / 2);
        EXPECT_EQ(otherWhenOff, 0u);
        EXPECT_GT(partlyWhenOn, pixelCount() / 500);
    }
    EXPECT_EQ(takeGlError(), 0u);
}

using Pixels = std::vector<unsigned char>;

// Every texture's colour, level 0, read back as RGBA bytes.
std::vector<Pixels> modelTexels()
{
    std::vector<Pixels> texels;
    for (const std::shared_ptr<Texture>& texture : loadedTextures) {
        GLint width = 0;
        GLint height = 0;
        glGetTextureLevelParameteriv(texture->handle, 0, GL_TEXTURE_WIDTH, &width);
        glGetTextureLevelParameteriv(texture->handle, 0, GL_TEXTURE_HEIGHT, &height);
        texels.emplace_back(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
        glGetTextureImage(texture->handle, 0, GL_RGBA, GL_UNSIGNED_BYTE, static_cast<GLsizei>(texels.back().size()),
                          texels.back().data());
    }
    return texels;
}

// With texels taken one each (no filter, no mipmaps), the albedo view of the models is made of
// their texels' colours, and no light changes it: it is the same at noon and at night.
TEST_F(ViewModeTest, AlbedoViewShowsTheTexelsOfTheSurfacesInAnyLight)
{
    set("textures.filter=nearest");
    set("textures.mipmap=off");
    // Far enough that the fine detail, which varies the colour up close, has faded out.
    lookFrom(glm::vec3(-20.0f, 24.0f, 20.0f), glm::vec3(0.0f, 7.0f, 0.0f));
    std::unordered_set<uint32_t> texels;
    for (const Pixels& rgba : modelTexels())
        for (size_t texel = 0; texel < rgba.size(); texel += 4)
            texels.insert(uint32_t{rgba[texel]} | uint32_t{rgba[texel + 1]} << 8 | uint32_t{rgba[texel + 2]} << 16);
    // The water has no texels: its pixels are those its fresnel view shows.
    const Pixels water = frameIn("water_fresnel");
    const Pixels noon = frameIn("albedo");
    const Pixels finalAtNoon = frameIn("final");
    set("day.time=2");
    const Pixels night = frameIn("albedo");
    // The water's colour is its daylit colour divided by the daylight: a level off at most.
    size_t changed = 0;
    for (size_t byte = 0; byte < noon.size(); ++byte)
        changed += std::abs(noon[byte] - night[byte]) > 1 ? 1 : 0;
    EXPECT_EQ(changed, 0u) << "the albedo view changed with the light";
    EXPECT_FALSE(frameIn("final") == finalAtNoon);
    size_t models = 0;
    size_t texelColours = 0;
    for (size_t pixel = 0; pixel < pixelCount(); ++pixel) {
        if (black(noon, pixel) || !black(water, pixel))
            continue;
        ++models;
        const unsigned char* colour = &noon[pixel * 4];
        texelColours += texels.count(uint32_t{colour[0]} | uint32_t{colour[1]} << 8 | uint32_t{colour[2]} << 16);
    }
    EXPECT_GT(models, pixelCount() / 2);
    EXPECT_GT(texelColours, models * 99 / 100);
    EXPECT_EQ(takeGlError(), 0u);
}

// Level 0 of every texture replaced (the mipmaps made again from it, as the loader makes them).
void paintModels(const std::vector<Pixels>& texels)
{
    for (size_t index = 0; index < loadedTextures.size(); ++index) {
        const GLuint handle = loadedTextures[index]->handle;
        GLint width = 0;
        GLint height = 0;
        glGetTextureLevelParameteriv(handle, 0, GL_TEXTURE_WIDTH, &width);
        glGetTextureLevelParameteriv(handle, 0, GL_TEXTURE_HEIGHT, &height);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTextureSubImage2D(handle, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, texels[index].data());
        glGenerateTextureMipmap(handle);
    }
}

// The lighting view is the light on white surfaces: painting every model another colour (its
// alpha kept, which cuts leaves and carries gloss) leaves it as it was where no fine detail
// reads the texture, and the albedo view shows the paint. The specular part is a part of it.
TEST_F(ViewModeTest, LightingViewIsTheLightOnWhiteSurfacesAndHoldsTheSpecular)
{
    set("ssao.enabled=on");
    // The first frame after the occlusion is switched on may come out darker than the next ones.
    frameIn("lighting");
    const Pixels lighting = frameIn("lighting");
    const Pixels specular = frameIn("specular");
    const std::vector<Pixels> texels = modelTexels();
    std::vector<Pixels> painted = texels;
    for (Pixels& texture : painted)
        for (size_t texel = 0; texel < texture.size(); texel += 4)
            std::copy_n(std::array<unsigned char, 3>{200, 40, 90}.begin(), 3, texture.begin() + texel);
    paintModels(painted);
    const Pixels paintedLighting = frameIn("lighting");
    const Pixels paintedAlbedo = frameIn("albedo");
    const Pixels water = frameIn("water_fresnel");
    paintModels(texels);

    size_t models = 0;
    size_t paint = 0;
    size_t changed = 0;
    size_t brighter = 0;
    size_t highlights = 0;
    for (size_t pixel = 0; pixel < pixelCount(); ++pixel) {
        for (size_t channel = pixel * 4; channel < pixel * 4 + 3; ++channel) {
            changed += std::abs(lighting[channel] - paintedLighting[channel]) > 1 ? 1 : 0;
            brighter += specular[channel] > lighting[channel] + 1 ? 1 : 0;
        }
        highlights += specular[pixel * 4] > 8 ? 1 : 0;
        if (black(paintedAlbedo, pixel) || !black(water, pixel))
            continue;
        ++models;
        const unsigned char* colour = &paintedAlbedo[pixel * 4];
        paint += std::abs(colour[0] - 200) <= 1 && std::abs(colour[1] - 40) <= 1 && std::abs(colour[2] - 90) <= 1;
    }
    EXPECT_GT(models, pixelCount() / 3);
    EXPECT_GT(paint, models * 99 / 100);
    EXPECT_EQ(changed, 0u) << "the lighting view followed the textures";
    EXPECT_EQ(brighter, 0u);
    EXPECT_GT(highlights, pixelCount() / 1000);
    EXPECT_EQ(takeGlError(), 0u);
}

// Over the water: its normals, made nearly straight by the flattest ripples, point up, and its
// fresnel weight depends on the view angle alone, growing as the view grazes the water.
TEST_F(ViewModeTest, WaterViewsShowItsNormalAndItsFresnelWeight)
{
    set("water.ripple_flatness=16");
    const glm::vec3 eye(-30.0f, 3.0f, 45.0f);
    lookFrom(eye, glm::vec3(-10.0f, 0.0f, 0.0f));
    const Pixels fresnel = frameIn("water_fresnel");
    const Pixels normals = frameIn("normals");
    const glm::mat4 toWorld = glm::inverse(camera->getProjectionMatrix() * camera->getViewMatrix());
    // The weight's range seen in each band of the view ray's steepness.
    constexpr int bands = 200;
    std::vector<float> lowest(bands, 1.0f);
    std::vector<float> highest(bands, 0.0f);
    size_t water = 0;
    float worstNormal = 0.0f;
    size_t notUnit = 0;
    for (size_t pixel = 0; pixel < pixelCount(); ++pixel) {
        if (black(normals, pixel))
            continue;
        const glm::vec3 normal =
            glm::vec3(stored(normals, pixel, 0), stored(normals, pixel, 1), stored(normals, pixel, 2)) * 2.0f - 1.0f;
        notUnit += std::abs(glm::length(normal) - 1.0f) > 0.03f ? 1 : 0;
        if (black(fresnel, pixel))
            continue;
        ++water;
        worstNormal = std::max(worstNormal, 1.0f - normal.y);
        const float x =
            (static_cast<float>(pixel % static_cast<size_t>(windowWidth)) + 0.5f) / windowWidth * 2.0f - 1.0f;
        const float y =
            (static_cast<float>(pixel / static_cast<size_t>(windowWidth)) + 0.5f) / windowHeight * 2.0f - 1.0f;
        const glm::vec4 far = toWorld * glm::vec4(x, y, 1.0f, 1.0f);
        const float steepness = std::abs(glm::normalize(glm::vec3(far) / far.w - eye).y);
        const int band = std::min(static_cast<int>(steepness * bands), bands - 1);
        lowest[band] = std::min(lowest[band], stored(fresnel, pixel, 0));
        highest[band] = std::max(highest[band], stored(fresnel, pixel, 0));
    }
    EXPECT_GT(water, pixelCount() / 5);
    EXPECT_EQ(notUnit, 0u);
    EXPECT_LT(worstNormal, 0.02f);
    int bandsSeen = 0;
    float previousLowest = 1.0f;
    for (int band = 0; band < bands; ++band) {
        if (highest[band] < lowest[band])
            continue;
        ++bandsSeen;
        SCOPED_TRACE(band);
        // One band spans a small range of angles: its weights lie close together.
        EXPECT_LT(highest[band] - lowest[band], 0.04f);
        // A steeper band reflects less than the flatter one before it.
        EXPECT_LE(highest[band], previousLowest + 2.0f / 255.0f);
        previousLowest = lowest[band];
    }
    EXPECT_GT(bandsSeen, 5);
    EXPECT_EQ(takeGlError(), 0u);
}

// Each pixel's depth view against the depth buffer under it, made linear with the camera's near
// and far; nothing drawn is black.
TEST_F(ViewModeTest, DepthViewIsTheLinearViewDepth)
{
    set("debug.view=depth");
    composeFrame();
    const Pixels depthView = windowPixels();
    std::vector<float> depths(pixelCount());
    glReadPixels(0, 0, windowWidth, windowHeight, GL_DEPTH_COMPONENT, GL_FLOAT, depths.data());
    endFrame();
    const float near = camera->nearPlane;
    const float far = camera->farPlane;
    size_t surfaces = 0;
    size_t wrong = 0;
    for (size_t pixel = 0; pixel < pixelCount(); ++pixel) {
        if (depths[pixel] >= 1.0f) {
            wrong += black(depthView, pixel) ? 0 : 1;
            continue;
        }
        ++surfaces;
        const float distance = near * far / (far - depths[pixel] * (far - near));
        const float expected = (distance - near) / (far - near);
        wrong += std::abs(stored(depthView, pixel, 0) - expected) > 1.5f / 255.0f ? 1 : 0;
    }
    EXPECT_GT(surfaces, pixelCount() / 2);
    EXPECT_EQ(wrong, 0u);
    EXPECT_EQ(takeGlError(), 0u);
}

// The overdraw view counts sprite fragments: every pixel reads as one whole count on the ramp,
// and the same smoke drawn twice over counts twice as much in every pixel.
TEST_F(ViewModeTest, OverdrawViewCountsEverySpriteFragment)
{
    for (int frame = 0; frame < 60; ++frame)
        updateScene(1.0f / 30.0f);
    ASSERT_GT(smokeParticles->particles.size(), 20u);
    lookFrom(glm::vec3(-12.0f, 9.6f, 1.5f), glm::vec3(0.0f, 8.9f, 0.0f));
    const auto countsOf = [](const Pixels& rgba) {
        std::vector<int> counts(pixelCount());
        for (size_t pixel = 0; pixel < pixelCount(); ++pixel) {
            const glm::vec3 heat(linearFromSrgb(rgba[pixel * 4]), linearFromSrgb(rgba[pixel * 4 + 1]),
                                 linearFromSrgb(rgba[pixel * 4 + 2]));
            // Green reads a count up to 16, blue beyond.
            int count = static_cast<int>(std::lround(heat.g * 16.0f));
            if (count >= 16)
                count = static_cast<int>(std::lround(heat.b * 64.0f));
            const glm::vec3 ramp(std::min(count / 4.0f, 1.0f), std::min(count / 16.0f, 1.0f), count / 64.0f);
            counts[pixel] = glm::all(glm::lessThan(glm::abs(heat - ramp), glm::vec3(0.02f))) ? count : -1;
        }
        return counts;
    };
    smokeParticles->update(0.0f, camera->getViewMatrix());
    const std::vector<int> once = countsOf(frameIn("smoke_overdraw"));
    const auto particles = smokeParticles->particles;
    smokeParticles->particles.insert(smokeParticles->particles.end(), particles.begin(), particles.end());
    smokeParticles->update(0.0f, camera->getViewMatrix());
    const std::vector<int> twice = countsOf(frameIn("smoke_overdraw"));
    smokeParticles->particles = particles;
    smokeParticles->update(0.0f, camera->getViewMatrix());

    size_t unreadable = 0;
    size_t layered = 0;
    size_t notDoubled = 0;
    for (size_t pixel = 0; pixel < pixelCount(); ++pixel) {
        unreadable += once[pixel] < 0 || twice[pixel] < 0 ? 1 : 0;
        layered += once[pixel] >= 2 ? 1 : 0;
        if (once[pixel] >= 0 && once[pixel] <= 7)
            notDoubled += twice[pixel] == 2 * once[pixel] ? 0 : 1;
    }
    EXPECT_EQ(unreadable, 0u);
    EXPECT_GT(layered, pixelCount() / 100);
    EXPECT_EQ(notDoubled, 0u);
    EXPECT_EQ(takeGlError(), 0u);
}

} // namespace
