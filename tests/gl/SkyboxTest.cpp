/*
 * Tests a cube map sky on a live GL context, first how its six face files load and what is
 * printed, then how the cube draws. The load tests write small single-colour images into a
 * temporary directory, build a Skybox from the path list with the console captured, and read the
 * texture back face by face. The draw tests reuse those files and add an off-screen sRGB target
 * and a light buffer, both set up before the first draw. Colours, paths and view directions share
 * one face order, so an index means the same face in all of them.
 */
#include "effects/Skybox.h"

#include "core/Bindings.h"
#include "gl/EffectTestSupport.h"
#include "render/SceneUniforms.h"
#include "scene/SkyLight.h"
#include "support/GlContext.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <fstream>

namespace {

constexpr unsigned faceSize = 3; // 9 bytes a row: the image rows carry padding
constexpr size_t greyFace = 4;
constexpr int greyLevel = 90;
// Differs from greyLevel, so a substituted face cannot be mistaken for the grey image.
constexpr int neutralLevel = 128;

// +X, -X, +Y, -Y, +Z (written as an 8-bit grey image), -Z. Mid levels show a wrong colour
// space; the red face shows swapped channels.
const std::array<Rgb, 6> faceColors = {{
    {255, 0, 0},
    {50, 200, 100},
    {100, 50, 200},
    {150, 150, 30},
    {greyLevel, greyLevel, greyLevel},
    {150, 30, 150},
}};

class SkyboxTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The GL context has to exist before anything below makes a texture.
        sharedGlWindow();
        takeGlError();
        for (size_t i = 0; i < faceColors.size(); ++i) {
            facePaths.push_back(files.filePath("face" + std::to_string(i) + ".tga"));
            if (i == greyFace)
                writeGreyTga(facePaths[i], faceSize, greyLevel);
            else
                writeSolidTga(facePaths[i], faceSize, faceColors[i]);
        }
    }

    // The size is asserted before the colours, so a face of the wrong size is reported as such. A
    // failed ASSERT leaves only this helper; the calling test carries on with its next check. The
    // tolerance is 0: levels must come back exactly as they were written.
    void expectFace(const Skybox& sky, size_t face, const Rgb& color) const
    {
        const TexelImage image = readTexture(sky.cubemapTexture, static_cast<int>(face));
        ASSERT_EQ(image.width, static_cast<int>(faceSize));
        ASSERT_EQ(image.height, static_cast<int>(faceSize));
        expectFilledWith(image, color, 0, "face " + std::to_string(face));
    }

    TemporaryDirectory files;
    std::vector<std::string> facePaths;
};

TEST_F(SkyboxTest, LoadsTheFacesInOrderWithTheirOwnColours)
{
    // The capture has to span the constructor, since loading and its messages happen there.
    testing::internal::CaptureStdout();
    const Skybox sky(facePaths);
    const std::string output = testing::internal::GetCapturedStdout();

    std::string expected;
    for (size_t i = 0; i < facePaths.size(); ++i)
        expected += "loaded cubemap face " + std::to_string(i) + ": " + facePaths[i] + "\n";
    // Comparing the whole text also catches a repeated line, a line out of order or an extra
    // message.
    EXPECT_EQ(output, expected);
    for (size_t i = 0; i < faceColors.size(); ++i)
        expectFace(sky, i, faceColors[i]);
    EXPECT_EQ(takeGlError(), 0u);
}

struct UnusableFace {
    const char* description;
    size_t index;
    // Makes the file at the path (or not); returns the error line expected for it.
    std::string (*make)(const std::string& path);
};

// The rows strike the first, a middle and the last face. With face 0 missing, the cube must still
// come out 3 x 3, so the common size cannot depend on the first file being readable.
const UnusableFace unusableFaces[] = {
    {"missing first face", 0,
     [](const std::string& path) {
         return "ERROR: FreeImage could not load image file '" + path + "'.\nERROR: reason: not found\n";
     }},
    {"file that is no image", 2,
     [](const std::string& path) {
         // The temporary stream closes at the end of this statement, so the file is complete
         // before the sky reads it.
         std::ofstream(path) << "not an image";
         return "ERROR: FreeImage could not load image file '" + path +
                "'.\nERROR: reason: not an image format the image library reads\n";
     }},
    {"face of another size", 5,
     [](const std::string& path) {
         // 5 x 5 against the 3 x 3 of the others: a readable, square image that fails only by its
         // size.
         writeSolidTga(path, 5, {1, 2, 3});
         return "ERROR: cubemap face '" + path + "' is 5 x 5; faces must be square and of one size.\n";
     }},
};

TEST_F(SkyboxTest, UnusableFaceIsReportedAndFilledWithGrey)
{
    for (const UnusableFace& bad : unusableFaces) {
        SCOPED_TRACE(bad.description);
        // The index makes each row's name its own (bad0, bad2, bad5) and none matches a good face,
        // so the file meant to be missing really is.
        const std::string badPath = files.filePath(std::string("bad") + std::to_string(bad.index) + ".tga");
        // Has to run before the Skybox is built, because this call also puts the unusable file in
        // place.
        const std::string errorLine = bad.make(badPath);
        std::vector<std::string> paths = facePaths;
        paths[bad.index] = badPath;

        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const Skybox sky(paths);
        const std::string errors = testing::internal::GetCapturedStderr();
        const std::string output = testing::internal::GetCapturedStdout();

        EXPECT_EQ(errors, errorLine);
        // The success line must be absent for this face; the captured output is shown if it is
        // not.
        EXPECT_EQ(output.find("loaded cubemap face " + std::to_string(bad.index)), std::string::npos) << output;
        // The grey face takes the others' size, so the cube map stays complete.
        expectFace(sky, bad.index, {neutralLevel, neutralLevel, neutralLevel});
        EXPECT_EQ(takeGlError(), 0u);
    }
}

TEST_F(SkyboxTest, PathListOfAnotherLengthIsReportedAndTheCubeStaysWhole)
{
    // Five paths, so index 5 is the one without a file.
    std::vector<std::string> tooFew(facePaths.begin(), facePaths.end() - 1);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const Skybox shortSky(tooFew);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "ERROR: no image file given for cubemap face 5\n");
    // The text is not needed, but the capture must end: GoogleTest allows one stdout capture at a
    // time, and another starts below.
    testing::internal::GetCapturedStdout();
    expectFace(shortSky, 5, {neutralLevel, neutralLevel, neutralLevel});

    std::vector<std::string> tooMany = facePaths;
    // The seventh path repeats face 0. Were it to wrap round or replace another face, the colour
    // checks below would show red in the wrong place or a face out of order.
    tooMany.push_back(facePaths[0]);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const Skybox longSky(tooMany);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "ERROR: a cubemap has 6 faces; ignoring 1 more image file(s)\n");
    testing::internal::GetCapturedStdout();
    for (size_t i = 0; i < faceColors.size(); ++i)
        expectFace(longSky, i, faceColors[i]);
    EXPECT_EQ(takeGlError(), 0u);
}

// Draws into an sRGB image as the window does, with back faces culled as in the scene.
class SkyboxDrawTest : public SkyboxTest {
protected:
    static constexpr int imageSize = 16;

    void SetUp() override
    {
        // Makes the context and writes the face files that the Skybox below loads.
        SkyboxTest::SetUp();
        testing::internal::CaptureStdout();
        sky = std::make_unique<Skybox>(facePaths);
        testing::internal::GetCapturedStdout();
        target = std::make_unique<ImageTarget>(imageSize, imageSize, GL_SRGB8_ALPHA8);
        // With this on and an sRGB target, GL encodes the shader's linear output as it is written,
        // which is why the expected colours end in an sRGB level.
        glEnable(GL_FRAMEBUFFER_SRGB);
        glEnable(GL_CULL_FACE);
        glEnable(GL_DEPTH_TEST);
        // While this is enabled, clipping is undefined for a vertex shader that does not write
        // gl_ClipDistance[0], so the sky's program has to cope with it being on.
        glEnable(GL_CLIP_DISTANCE0);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClearDepth(1.0);

        // Noon's light, under which the sky shows its images untinted away from the horizon.
        const LightBlock light = lightBlockFor(glm::vec3(0.0f, 30.0f, -100.0f), noonSunColor, glm::vec3(0.0f));
        glCreateBuffers(1, &lightBuffer);
        glNamedBufferData(lightBuffer, sizeof light, &light, GL_STATIC_DRAW);
        // The buffer stays bound at this point for the whole test; TearDown deletes it after the
        // last draw.
        glBindBufferBase(GL_UNIFORM_BUFFER, UniformBlockBinding::lightValues, lightBuffer);
    }

    void TearDown() override
    {
        glDisable(GL_FRAMEBUFFER_SRGB);
        glDisable(GL_CULL_FACE);
        glDisable(GL_CLIP_DISTANCE0);
        glDeleteBuffers(1, &lightBuffer);
        target.reset();
        sky.reset();
    }

    // A face spans 90 degrees and the view 60, so the view reaches tan 30 = 0.58 of the way from
    // the face's centre to its edge. The outer texel centres of a 3 x 3 face lie at 0.67, so even
    // a filtered lookup does not blend in a neighbouring face.
    void drawLookingAlong(const glm::vec3& eye, const glm::vec3& direction)
    {
        // Looking along +Y or -Y with Y as up would make lookAt normalise a zero cross product, so
        // those two views take -Z as up.
        const glm::vec3 up = std::abs(direction.y) > 0.5f ? glm::vec3(0.0f, 0.0f, -1.0f) : glm::vec3(0.0f, 1.0f, 0.0f);
        // Narrower than the face, so every pixel samples inside it.
        const glm::mat4 projection = glm::perspective(glm::radians(60.0f), 1.0f, 0.1f, 10.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // For one direction, the view matrices of different eyes differ only in their translation,
        // which must not show in the picture.
        sky->draw(glm::lookAt(eye, eye + direction, up), projection);
    }

    std::unique_ptr<Skybox> sky;
    std::unique_ptr<ImageTarget> target;
    GLuint lightBuffer = 0;
};

TEST_F(SkyboxDrawTest, ShowsTheFaceAheadAsInItsImageWhereverTheEyeIs)
{
    const std::array<glm::vec3, 6> faceDirections = {{
        {1.0f, 0.0f, 0.0f},
        {-1.0f, 0.0f, 0.0f},
        {0.0f, 1.0f, 0.0f},
        {0.0f, -1.0f, 0.0f},
        {0.0f, 0.0f, 1.0f},
        {0.0f, 0.0f, -1.0f},
    }};
    // Around the horizon the sky turns into the haze: the faces at the sides are compared in their
    // upper and lower rows, 19 degrees and more from it.
    constexpr int rowsBesideTheHorizon = 3;
    // The sky shader ends with the tone curve.
    std::array<Rgb, 6> tonedFaceColors{};
    for (size_t face = 0; face < faceDirections.size(); ++face)
        for (size_t channel = 0; channel < 3; ++channel)
            tonedFaceColors[face][channel] = srgbLevel(tonedInDaylight(linearFromSrgbLevel(faceColors[face][channel])));
    // The second eye is far outside the far plane's distance of 10, so a cube that stayed at the
    // origin would be missing or shifted.
    for (const glm::vec3& eye : {glm::vec3(0.0f), glm::vec3(40.0f, -25.0f, 13.0f)}) {
        for (size_t face = 0; face < faceDirections.size(); ++face) {
            drawLookingAlong(eye, faceDirections[face]);
            const TexelImage image = target->read();
            const bool atTheSide = faceDirections[face].y == 0.0f;
            for (int y = 0; y < image.height; ++y) {
                // Of the 16 rows, 0 to 2 and 13 to 15 are compared. The centre of row 2 is 0.69 x
                // 0.58 = 0.40 below the axis, and in the outermost column that is an elevation of
                // about 19 degrees, the smallest one compared.
                if (atTheSide && y >= rowsBesideTheHorizon && y < image.height - rowsBesideTheHorizon)
                    continue;
                for (int x = 0; x < image.width; ++x)
                    expectColorNear(image.at(x, y), tonedFaceColors[face], 1,
                                    "face " + std::to_string(face) + ", eye x " + std::to_string(eye.x) + ", at " +
                                        std::to_string(x) + ", " + std::to_string(y));
            }
        }
    }
    EXPECT_EQ(takeGlError(), 0u);
}

TEST_F(SkyboxDrawTest, LeavesDepthUntouchedWritesOnAndItsCubeMapOnUnitZero)
{
    // Any unit other than 0 will do: the check below then shows that the draw itself selected unit
    // 0.
    glActiveTexture(GL_TEXTURE3);
    drawLookingAlong(glm::vec3(0.0f), glm::vec3(0.0f, 0.0f, -1.0f));

    GLboolean depthWrites = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    EXPECT_EQ(depthWrites, GL_TRUE);
    GLint activeUnit = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &activeUnit);
    EXPECT_EQ(activeUnit, GL_TEXTURE0);
    GLint boundCubeMap = 0;
    // This query answers for the active unit, so it speaks of unit 0 only because of the check
    // just above.
    glGetIntegerv(GL_TEXTURE_BINDING_CUBE_MAP, &boundCubeMap);
    EXPECT_EQ(static_cast<GLuint>(boundCubeMap), sky->cubemapTexture);

    // Drawn first with depth writes off, the sky leaves every later fragment in front of it.
    std::vector<float> depths(imageSize * imageSize, 0.0f);
    // The buffer starts at 0, so a read that delivers nothing fails too. The expected 1 is the
    // cleared depth, compared exactly because nothing may have written to it.
    glReadPixels(0, 0, imageSize, imageSize, GL_DEPTH_COMPONENT, GL_FLOAT, depths.data());
    for (float depth : depths)
        ASSERT_EQ(depth, 1.0f);
    EXPECT_EQ(takeGlError(), 0u);
}

} // namespace
