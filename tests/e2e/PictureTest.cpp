// Pictures of the real scene, taken with the capture tool and checked pixel by pixel.

#include "support/ProcessRunner.h"

#include <FreeImage.h>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int width = 800;
constexpr int height = 500;

// One captured frame; pixel (x, y) counts from the lower left, as in GL.
class Picture {
public:
    explicit Picture(const std::string& path)
        : bitmap(FreeImage_Load(FIF_PNG, path.c_str(), PNG_DEFAULT), FreeImage_Unload)
    {
    }
    bool valid() const { return bitmap && FreeImage_GetWidth(bitmap.get()) == static_cast<unsigned>(width); }

    glm::vec3 pixel(int x, int y) const
    {
        RGBQUAD colour{};
        FreeImage_GetPixelColor(bitmap.get(), x, y, &colour);
        return glm::vec3(colour.rgbRed, colour.rgbGreen, colour.rgbBlue);
    }

    // Mean of the three channels over a rectangle.
    double meanBrightness(int x0, int y0, int x1, int y1) const
    {
        double sum = 0.0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const glm::vec3 p = pixel(x, y);
                sum += (p.r + p.g + p.b) / 3.0;
            }
        return sum / ((x1 - x0) * (y1 - y0));
    }

private:
    std::unique_ptr<FIBITMAP, void (*)(FIBITMAP*)> bitmap;
};

// Counts the pixels of a rectangle that are darker in `a` than in `b` by more than `margin`.
int pixelsDarker(const Picture& a, const Picture& b, int x0, int y0, int x1, int y1, float margin)
{
    int count = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const glm::vec3 difference = b.pixel(x, y) - a.pixel(x, y);
            if ((difference.r + difference.g + difference.b) / 3.0f > margin)
                ++count;
        }
    return count;
}

double linearFromSrgb(double value)
{
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double srgbFromLinear(double value)
{
    const double c = value <= 0.0031308 ? value * 12.92 : 1.055 * std::pow(value, 1.0 / 2.4) - 0.055;
    return std::min(255.0, c * 255.0);
}

struct Shot {
    std::string name;
    int frame;
    glm::vec3 sunColour;
    glm::vec3 eaglePosition;
};

// Runs the capture tool once with a schedule of keys and shots, and keeps the pictures.
class CaptureRun {
public:
    CaptureRun(double startTime, const std::vector<std::pair<int, std::string>>& keys,
               const std::vector<std::pair<int, std::string>>& shots, double frameTime = 1.0 / 30.0)
    {
        char pattern[] = "/tmp/veldrane-pictures-XXXXXX";
        directory = mkdtemp(pattern) ? pattern : "/tmp";
        std::vector<std::string> command = {std::string(VELDRANE_CAPTURE_EXECUTABLE),
                                            "--size",
                                            std::to_string(width) + "x" + std::to_string(height),
                                            "--dt",
                                            std::to_string(frameTime),
                                            "--time",
                                            std::to_string(startTime)};
        int lastFrame = 0;
        for (const auto& [frame, key] : keys) {
            command.insert(command.end(), {"--key", std::to_string(frame) + ":" + key});
            lastFrame = std::max(lastFrame, frame);
        }
        for (const auto& [frame, name] : shots) {
            command.insert(command.end(), {"--shot", std::to_string(frame) + ":" + directory + "/" + name + ".png"});
            lastFrame = std::max(lastFrame, frame);
        }
        command.insert(command.end(), {"--frames", std::to_string(lastFrame + 1)});
        result = runProcess(command, 600.0);

        std::istringstream lines(result.standardOutput);
        std::string line;
        while (std::getline(lines, line)) {
            char path[512];
            Shot shot;
            if (std::sscanf(line.c_str(), "captured frame %d: %511s sun colour %f %f %f eagle %f %f %f", &shot.frame,
                            path, &shot.sunColour.r, &shot.sunColour.g, &shot.sunColour.b, &shot.eaglePosition.x,
                            &shot.eaglePosition.y, &shot.eaglePosition.z) == 8) {
                shot.name = std::string(path).substr(directory.size() + 1);
                shot.name = shot.name.substr(0, shot.name.size() - 4);
                shotsByName[shot.name] = shot;
            }
        }
    }

    ~CaptureRun() { runProcess({"/bin/rm", "-rf", directory}, 30.0); }

    Picture picture(const std::string& name) const { return Picture(directory + "/" + name + ".png"); }
    const Shot& shot(const std::string& name) { return shotsByName[name]; }

    ProcessResult result;

private:
    std::string directory;
    std::map<std::string, Shot> shotsByName;
};

// Where a world point lands in the picture from the start camera (at (0, 10, 50), looking
// along -Z). The camera starts with a 90-degree field of view, which its first free-flight
// frame clamps to the widest zoom, 80 degrees.
glm::vec2 startViewPixel(const glm::vec3& world)
{
    const glm::mat4 view = glm::inverse(glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, 10.0f, 50.0f)));
    const glm::mat4 projection = glm::perspective(1.3962634f, float(width) / float(height), 0.2f, 600.0f);
    const glm::vec4 clip = projection * view * glm::vec4(world, 1.0f);
    return glm::vec2((clip.x / clip.w + 1.0f) * 0.5f * width, (clip.y / clip.w + 1.0f) * 0.5f * height);
}

// The island seen from the start camera: the lower middle of the picture.
constexpr int islandX0 = 200, islandY0 = 60, islandX1 = 600, islandY1 = 200;

TEST(PictureTest, DaySwitchesAndPath)
{
    CaptureRun run(30.0,
                   {{1, "F7"}, {2, "F8"}, {3, "F8"}, {3, "F7"}, {3, "F3"}, {4, "F3"}, {7, "F2"}, {8, "F2"},
                    {8, "F11"}, {9, "F11"}, {9, "BACKSPACE"}, {10, "TAB"}},
                   {{0, "noon"},
                    {1, "nosky"},
                    {2, "nosky-beams"},
                    {3, "wireframe"},
                    {7, "overlay"},
                    {8, "shadowmap"},
                    {9, "night"},
                    {12, "path-early"},
                    {40, "path-later"}});
    ASSERT_EQ(run.result.exitStatus, 0) << run.result.standardError;
    EXPECT_EQ(run.result.standardError.find("ERROR"), std::string::npos) << run.result.standardError;

    const Picture noon = run.picture("noon");
    const Picture nosky = run.picture("nosky");
    ASSERT_TRUE(noon.valid() && nosky.valid());

    {
        SCOPED_TRACE("without the sky the background is the sun's colour (plus the beams)");
        const Picture beams = run.picture("nosky-beams");
        const glm::vec3 sun = run.shot("nosky").sunColour;
        for (const glm::ivec2& corner : {glm::ivec2(5, height - 5), glm::ivec2(width - 5, height - 5)}) {
            const glm::vec3 background = nosky.pixel(corner.x, corner.y);
            const glm::vec3 beam = beams.pixel(corner.x, corner.y);
            for (int channel = 0; channel < 3; ++channel) {
                const double expected = srgbFromLinear(sun[channel] + linearFromSrgb(beam[channel]));
                EXPECT_NEAR(background[channel], expected, 2.5) << "channel " << channel;
            }
        }
        // With the sky on, the same corner shows the sky instead.
        EXPECT_NE(noon.pixel(5, height - 5), nosky.pixel(5, height - 5));
    }
    {
        SCOPED_TRACE("the island covers the middle of the view");
        const glm::vec3 centre = nosky.pixel(width / 2, height / 3);
        const glm::vec3 background = nosky.pixel(5, height - 5);
        EXPECT_GT(glm::length(centre - background), 40.0f);
    }
    {
        SCOPED_TRACE("noon is brighter than night");
        EXPECT_GT(noon.meanBrightness(islandX0, islandY0, islandX1, islandY1),
                  run.picture("night").meanBrightness(islandX0, islandY0, islandX1, islandY1) + 30.0);
    }
    {
        SCOPED_TRACE("wireframe changes the island's pixels");
        const Picture wireframe = run.picture("wireframe");
        EXPECT_GT(pixelsDarker(wireframe, noon, islandX0, islandY0, islandX1, islandY1, 20.0f) +
                      pixelsDarker(noon, wireframe, islandX0, islandY0, islandX1, islandY1, 20.0f),
                  2000);
    }
    {
        SCOPED_TRACE("the overlay draws white text at the upper left");
        const Picture overlay = run.picture("overlay");
        int whiteText = 0;
        for (int y = 430; y < 490; ++y)
            for (int x = 25; x < 250; ++x)
                if (overlay.pixel(x, y) == glm::vec3(255.0f) && noon.pixel(x, y) != glm::vec3(255.0f))
                    ++whiteText;
        EXPECT_GT(whiteText, 150);
    }
    {
        SCOPED_TRACE("the shadow-map view is grey");
        const Picture shadowMap = run.picture("shadowmap");
        int grey = 0;
        for (int y = 0; y < height; y += 10)
            for (int x = 0; x < width; x += 10) {
                const glm::vec3 p = shadowMap.pixel(x, y);
                grey += (p.r == p.g && p.g == p.b) ? 1 : 0;
            }
        EXPECT_GT(grey, 0.95 * (width / 10) * (height / 10));
    }
    {
        SCOPED_TRACE("the camera path moves the view");
        const Picture early = run.picture("path-early");
        const Picture later = run.picture("path-later");
        EXPECT_GT(pixelsDarker(early, later, 0, 0, width, height, 20.0f) +
                      pixelsDarker(later, early, 0, 0, width, height, 20.0f),
                  width * height / 10);
    }
}

// From the camera path north-east of the island the sun stands behind the camera, so the
// shadows fall on lit ground. The scene is paused while the shadow mode changes.
TEST(PictureTest, ShadowsDarkenLitGroundInBothModes)
{
    CaptureRun run(20.0, {{0, "TAB"}, {28, "P"}, {29, "F9"}, {30, "F9"}, {31, "F9"}},
                   {{29, "unshadowed"}, {30, "pcf"}, {31, "vsm"}}, 0.5);
    ASSERT_EQ(run.result.exitStatus, 0) << run.result.standardError;
    const Picture unshadowed = run.picture("unshadowed");
    ASSERT_TRUE(unshadowed.valid());
    for (const char* mode : {"pcf", "vsm"}) {
        SCOPED_TRACE(mode);
        const Picture shadowed = run.picture(mode);
        EXPECT_GT(pixelsDarker(shadowed, unshadowed, 0, 0, width, height, 15.0f), 300);
        // Shadows only take light away.
        EXPECT_LT(pixelsDarker(unshadowed, shadowed, 0, 0, width, height, 4.0f), 20);
    }
}

// Darkest channel mean in a small square around a pixel.
float darkestNear(const Picture& picture, glm::vec2 centre, int radius)
{
    float darkest = 255.0f;
    for (int y = int(centre.y) - radius; y <= int(centre.y) + radius; ++y)
        for (int x = int(centre.x) - radius; x <= int(centre.x) + radius; ++x) {
            const glm::vec3 p = picture.pixel(x, y);
            darkest = std::min(darkest, (p.r + p.g + p.b) / 3.0f);
        }
    return darkest;
}

TEST(PictureTest, SmokeEagleAndAmbientOcclusion)
{
    CaptureRun run(0.0, {{61, "F1"}}, {{1, "early"}, {60, "later"}, {61, "occlusion"}});
    ASSERT_EQ(run.result.exitStatus, 0) << run.result.standardError;
    const Picture early = run.picture("early");
    const Picture later = run.picture("later");
    ASSERT_TRUE(early.valid() && later.valid());

    {
        SCOPED_TRACE("smoke rises above the campfire");
        const glm::vec2 fire = startViewPixel(glm::vec3(0.0f, 6.84f, 0.0f));
        const glm::vec2 plume = startViewPixel(glm::vec3(0.0f, 8.5f, 0.0f));
        const int x0 = int(fire.x) - 6, x1 = int(fire.x) + 6, y0 = int(fire.y) + 2, y1 = int(plume.y);
        EXPECT_GT(later.meanBrightness(x0, y0, x1, y1), early.meanBrightness(x0, y0, x1, y1) + 8.0);
        // Away from the fire the two frames agree.
        EXPECT_NEAR(later.meanBrightness(x0 - 150, y0, x1 - 150, y1), early.meanBrightness(x0 - 150, y0, x1 - 150, y1),
                    3.0);
    }
    {
        SCOPED_TRACE("the eagle flies where its model matrix puts it");
        const glm::vec2 eagle = startViewPixel(run.shot("later").eaglePosition);
        ASSERT_GT(eagle.x, 20.0f);
        ASSERT_LT(eagle.x, width - 20.0f);
        const float bird = darkestNear(later, eagle, 2);
        // The same spot in the first frame shows the sky: the eagle was elsewhere then.
        EXPECT_LT(bird, darkestNear(early, eagle, 2) - 40.0f);
    }
    {
        SCOPED_TRACE("ambient occlusion darkens creases and nothing gets brighter");
        const Picture occlusion = run.picture("occlusion");
        EXPECT_GT(pixelsDarker(occlusion, later, islandX0, islandY0, islandX1, islandY1, 6.0f), 500);
        EXPECT_LT(pixelsDarker(later, occlusion, islandX0, islandY0, islandX1, islandY1, 6.0f), 50);
    }
}

// Counts the ups and downs of the picture along rays running down from the brightest spot
// (the sun), over the beams. Along such a ray the beam image changes smoothly; a regular
// pattern in it turns up as many swings. A swing counts once it moves at least `levels`
// away from the last turning point, so rounding to whole levels counts for nothing.
int swingsAlongRaysFromTheSun(const Picture& picture, double levels)
{
    const auto brightness = [&picture](int x, int y) {
        const glm::vec3 p = picture.pixel(x, y);
        return (p.r + p.g + p.b) / 3.0;
    };
    double brightest = 0.0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            brightest = std::max(brightest, brightness(x, y));
    glm::dvec2 sum(0.0);
    int count = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (brightness(x, y) >= brightest - 5.0) {
                sum += glm::dvec2(x, y);
                ++count;
            }
    const glm::dvec2 sun = sum / double(count);
    const auto sampled = [&brightness](const glm::dvec2& at) {
        const glm::ivec2 corner(glm::floor(at));
        const glm::dvec2 f = at - glm::dvec2(corner);
        const double bottom = glm::mix(brightness(corner.x, corner.y), brightness(corner.x + 1, corner.y), f.x);
        const double top = glm::mix(brightness(corner.x, corner.y + 1), brightness(corner.x + 1, corner.y + 1), f.x);
        return glm::mix(bottom, top, f.y);
    };

    int swings = 0;
    for (int degrees = 200; degrees <= 340; degrees += 2) {
        const glm::dvec2 direction(std::cos(glm::radians(double(degrees))), std::sin(glm::radians(double(degrees))));
        double turningPoint = -1.0;
        int heading = 0;  // +1 rising, -1 falling, 0 not yet known
        for (double radius = 40.0;; radius += 1.0) {
            const glm::dvec2 at = sun + radius * direction;
            if (at.x < 0.0 || at.y < 0.0 || at.x > width - 2.0 || at.y > height - 2.0)
                break;
            const double value = sampled(at);
            if (turningPoint < 0.0) {
                turningPoint = value;
            } else if (heading >= 0) {
                if (value > turningPoint) {
                    turningPoint = value;
                } else if (turningPoint - value >= levels) {
                    swings += heading > 0 ? 1 : 0;
                    heading = -1;
                    turningPoint = value;
                }
            } else if (value < turningPoint) {
                turningPoint = value;
            } else if (value - turningPoint >= levels) {
                ++swings;
                heading = 1;
                turningPoint = value;
            }
        }
    }
    return swings;
}

// The beam image alone (F8), with the sun high in the view and beams streaming down past the
// trees. Reading the occlusion image unfiltered left a faint grid there: about 790 swings of
// 2 levels; smooth beams give under 100.
TEST(PictureTest, BeamImageIsFreeOfGridPatterns)
{
    CaptureRun run(30.0, {{1, "F8"}}, {{1, "beams"}});
    ASSERT_EQ(run.result.exitStatus, 0) << run.result.standardError;
    const Picture beams = run.picture("beams");
    ASSERT_TRUE(beams.valid());
    EXPECT_LT(swingsAlongRaysFromTheSun(beams, 2.0), 250);
}

// Pixels whose largest channel difference from the reference exceeds the margin.
int pixelsDifferent(const Picture& picture, const Picture& reference, float margin)
{
    int count = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const glm::vec3 difference = glm::abs(picture.pixel(x, y) - reference.pixel(x, y));
            if (std::max({difference.r, difference.g, difference.b}) > margin)
                ++count;
        }
    return count;
}

// Frames that together pass through every pass (shadows in both modes, water, sky, smoke, eagle,
// beams and the beam image), compared with pictures kept in tests/e2e/reference/. Faster
// shaders must keep the picture: a change beyond rounding on a handful of pixels fails here.
// After an intended change of the picture, the capture tool makes new references with the same
// arguments as this run.
TEST(PictureTest, FramesMatchTheReferencePictures)
{
    CaptureRun run(40.0, {{1, "F9"}, {2, "F9"}, {3, "F8"}}, {{0, "day"}, {2, "pcf"}, {3, "beams"}});
    ASSERT_EQ(run.result.exitStatus, 0) << run.result.standardError;
    const int allowedPixels = width * height / 1000;
    for (const char* name : {"day", "pcf", "beams"}) {
        SCOPED_TRACE(name);
        const Picture picture = run.picture(name);
        const Picture reference(std::string(VELDRANE_SOURCE_DIR) + "/tests/e2e/reference/" + name + ".png");
        ASSERT_TRUE(picture.valid() && reference.valid());
        EXPECT_LE(pixelsDifferent(picture, reference, 6.0f), allowedPixels);
    }
}

} // namespace
