// Pictures of the real scene, taken with the capture tool and checked pixel by pixel.

#include "support/ProcessRunner.h"
#include "support/TemporaryDirectory.h"

#include <FreeImage.h>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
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
    bool valid(int expectedWidth = width) const
    {
        return bitmap && FreeImage_GetWidth(bitmap.get()) == static_cast<unsigned>(expectedWidth);
    }
    glm::ivec2 size() const
    {
        return bitmap ? glm::ivec2(FreeImage_GetWidth(bitmap.get()), FreeImage_GetHeight(bitmap.get())) : glm::ivec2(0);
    }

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

// Runs the capture tool once with a schedule of keys and shots, and keeps the pictures. The
// GL debug output is on: a message of the error type or of high severity fails the test.
class CaptureRun {
public:
    // Further arguments go to the capture tool after these (a later --size wins).
    CaptureRun(double startTime, const std::vector<std::pair<int, std::string>>& keys,
               const std::vector<std::pair<int, std::string>>& shots, double frameTime = 1.0 / 30.0,
               const std::vector<std::string>& furtherArguments = {}, const ProcessOptions& options = {})
    {
        char pattern[] = "/tmp/veldrane-pictures-XXXXXX";
        directory = mkdtemp(pattern) ? pattern : "/tmp";
        std::vector<std::string> command = {std::string(VELDRANE_CAPTURE_EXECUTABLE),
                                            "--size",
                                            std::to_string(width) + "x" + std::to_string(height),
                                            "--dt",
                                            std::to_string(frameTime),
                                            "--time",
                                            std::to_string(startTime),
                                            "--debug-output"};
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
        command.insert(command.end(), furtherArguments.begin(), furtherArguments.end());
        result = runProcess(command, 600.0, options);
        EXPECT_EQ(result.standardError.find("GL DEBUG:"), std::string::npos) << result.standardError;

        std::istringstream lines(result.standardOutput);
        std::string line;
        while (std::getline(lines, line)) {
            if (line.rfind("GL renderer: ", 0) == 0)
                renderer = line.substr(13);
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
    std::string renderer;

private:
    std::string directory;
    std::map<std::string, Shot> shotsByName;
};

// Where a world point (w 1) or a direction (w 0) lands in a picture of the given size from a free
// camera at `eye` looking at `target`. The camera starts with a 90-degree field of view, which its
// first free-flight frame clamps to the widest zoom, 80 degrees.
glm::vec2 viewPixel(const glm::vec3& eye, const glm::vec3& target, const glm::vec4& world,
                    glm::ivec2 size = glm::ivec2(width, height))
{
    const glm::mat4 view = glm::lookAt(eye, target, glm::vec3(0.0f, 1.0f, 0.0f));
    const glm::mat4 projection = glm::perspective(1.3962634f, float(size.x) / float(size.y), 0.2f, 600.0f);
    const glm::vec4 clip = projection * view * world;
    return glm::vec2((clip.x / clip.w + 1.0f) * 0.5f * size.x, (clip.y / clip.w + 1.0f) * 0.5f * size.y);
}

// The start camera stands at (0, 10, 50) and looks along -Z.
glm::vec2 startViewPixel(const glm::vec3& world)
{
    return viewPixel(glm::vec3(0.0f, 10.0f, 50.0f), glm::vec3(0.0f, 10.0f, 0.0f), glm::vec4(world, 1.0f));
}

// The island seen from the start camera: the lower middle of the picture.
constexpr int islandX0 = 200, islandY0 = 60, islandX1 = 600, islandY1 = 200;

TEST(PictureTest, DaySwitches)
{
    CaptureRun run(30.0,
                   {{1, "F7"},
                    {2, "F8"},
                    {3, "F8"},
                    {3, "F7"},
                    {3, "F3"},
                    {4, "F3"},
                    {7, "F2"},
                    {8, "F2"},
                    {8, "F11"},
                    {9, "F11"},
                    {9, "BACKSPACE"}},
                   {{0, "noon"},
                    {1, "nosky"},
                    {2, "nosky-beams"},
                    {3, "wireframe"},
                    {7, "overlay"},
                    {8, "shadowmap"},
                    {9, "night"}});
    ASSERT_EQ(run.result.exitStatus, 0) << run.result.standardError;
    EXPECT_EQ(run.result.standardError.find("ERROR"), std::string::npos) << run.result.standardError;

    const Picture noon = run.picture("noon");
    const Picture nosky = run.picture("nosky");
    ASSERT_TRUE(noon.valid() && nosky.valid());

    {
        SCOPED_TRACE("without the sky the background is the sun's colour (plus the beams, screen-blended)");
        const Picture beams = run.picture("nosky-beams");
        const glm::vec3 sun = run.shot("nosky").sunColour;
        for (const glm::ivec2& corner : {glm::ivec2(5, height - 5), glm::ivec2(width - 5, height - 5)}) {
            const glm::vec3 background = nosky.pixel(corner.x, corner.y);
            const glm::vec3 beam = beams.pixel(corner.x, corner.y);
            for (int channel = 0; channel < 3; ++channel) {
                const double expected =
                    srgbFromLinear(sun[channel] + linearFromSrgb(beam[channel]) * (1.0 - sun[channel]));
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
        // Text pixels are mostly covered in part (each averages its footprint in the glyph):
        // count those more than half covered (200 after the sRGB encoding), white where the
        // scene is not.
        const auto nearWhite = [](glm::vec3 p) { return std::min({p.r, p.g, p.b}) >= 200.0f; };
        int whiteText = 0;
        for (int y = 430; y < 490; ++y)
            for (int x = 25; x < 250; ++x)
                if (nearWhite(overlay.pixel(x, y)) && !nearWhite(noon.pixel(x, y)))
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
}

// Two frames almost half a path segment apart (half-second frames: few frames to draw).
TEST(PictureTest, CameraPathMovesTheView)
{
    CaptureRun run(30.0, {{0, "TAB"}}, {{0, "path-early"}, {3, "path-later"}}, 0.5);
    ASSERT_EQ(run.result.exitStatus, 0) << run.result.standardError;
    const Picture early = run.picture("path-early");
    const Picture later = run.picture("path-later");
    ASSERT_TRUE(early.valid() && later.valid());
    EXPECT_GT(pixelsDarker(early, later, 0, 0, width, height, 20.0f) +
                  pixelsDarker(later, early, 0, 0, width, height, 20.0f),
              width * height / 10);
}

// From the camera path north-east of the island the sun stands behind the camera, so the
// shadows fall on lit ground (14 one-second frames along the path: 4.2 segments, at 34 s of
// the day). The scene is paused while the shadow mode changes.
TEST(PictureTest, ShadowsDarkenLitGroundInBothModes)
{
    CaptureRun run(20.0, {{0, "TAB"}, {14, "P"}, {15, "F9"}, {16, "F9"}, {17, "F9"}},
                   {{15, "unshadowed"}, {16, "pcf"}, {17, "vsm"}}, 1.0);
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

// The first frames of the day beside frames two seconds later; the capture tool runs those two
// seconds without drawing them.
TEST(PictureTest, SmokeEagleAndAmbientOcclusion)
{
    CaptureRun start(0.0, {}, {{1, "early"}});
    ASSERT_EQ(start.result.exitStatus, 0) << start.result.standardError;
    CaptureRun run(2.0, {{1, "F1"}}, {{0, "later"}, {1, "occlusion"}});
    ASSERT_EQ(run.result.exitStatus, 0) << run.result.standardError;
    const Picture early = start.picture("early");
    const Picture later = run.picture("later");
    ASSERT_TRUE(early.valid() && later.valid());

    {
        SCOPED_TRACE("smoke rises above the campfire");
        const glm::vec2 fire = startViewPixel(glm::vec3(0.0f, 6.84f, 0.0f));
        const glm::vec2 plume = startViewPixel(glm::vec3(0.0f, 8.5f, 0.0f));
        const int x0 = int(fire.x) - 6, x1 = int(fire.x) + 6, y0 = int(fire.y) + 2, y1 = int(plume.y);
        // The smoke is lit by the sun, so at this hour of the night it is faint (its daylight
        // look is checked by SmokeIsLitByTheSun): the column above the fire brightens, by less
        // than dawn brightens the sky beside it.
        const double aboveTheFire = later.meanBrightness(x0, y0, x1, y1) - early.meanBrightness(x0, y0, x1, y1);
        EXPECT_GT(aboveTheFire, 8.0);
    }
    {
        SCOPED_TRACE("the eagle flies where its model matrix puts it");
        const glm::vec2 eagle = startViewPixel(run.shot("later").eaglePosition);
        ASSERT_GT(eagle.x, 20.0f);
        ASSERT_LT(eagle.x, width - 20.0f);
        const float bird = darkestNear(later, eagle, 2);
        // The sky just above the bird, clear of its wings, is far brighter.
        const glm::vec2 above = eagle + glm::vec2(0.0f, 12.0f);
        EXPECT_LT(bird,
                  later.meanBrightness(int(above.x) - 2, int(above.y) - 2, int(above.x) + 3, int(above.y) + 3) - 40.0f);
    }
    {
        SCOPED_TRACE("ambient occlusion darkens creases and nothing gets brighter");
        const Picture occlusion = run.picture("occlusion");
        EXPECT_GT(pixelsDarker(occlusion, later, islandX0, islandY0, islandX1, islandY1, 6.0f), 500);
        EXPECT_LT(pixelsDarker(later, occlusion, islandX0, islandY0, islandX1, islandY1, 6.0f), 50);
    }
}

// The occlusion view: a free camera over the meadow looking at the campfire and the hill, the
// scene paused so that only F1 differs between the two frames. Rectangles count from the
// top-left of the 960 x 600 picture. Limits on single pixels keep a margin over the spread of
// the driver's arithmetic between processors, vector widths and drivers (docs/reliability.md).
TEST(PictureTest, AmbientOcclusionShadesContactsAndLeavesOpenGround)
{
    constexpr int viewWidth = 960, viewHeight = 600;
    CaptureRun run(25.0, {{1, "P"}, {2, "F1"}}, {{1, "off"}, {2, "on"}}, 1.0 / 30.0,
                   {"--size", "960x600", "--view", "14,12,10,0,7,0"});
    ASSERT_EQ(run.result.exitStatus, 0) << run.result.standardError;
    const Picture off = run.picture("off");
    const Picture on = run.picture("on");
    ASSERT_TRUE(off.valid(viewWidth) && on.valid(viewWidth));

    // Over a rectangle from the top-left, per pixel the largest darkening of a channel (off -
    // on, negative where it brightens): their mean, their sorted values and the mean absolute
    // change of every channel.
    struct Change {
        double meanDarkening = 0.0;
        double meanAbsolute = 0.0;
        std::vector<float> darkening;
        float percentile(double share) const
        {
            return darkening[std::min(darkening.size() - 1, static_cast<size_t>(share * darkening.size()))];
        }
    };
    const auto change = [&](int x0, int y0, int x1, int y1) {
        Change found;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const glm::vec3 difference = off.pixel(x, viewHeight - 1 - y) - on.pixel(x, viewHeight - 1 - y);
                found.darkening.push_back(std::max({difference.r, difference.g, difference.b}));
                found.meanDarkening += (difference.r + difference.g + difference.b) / 3.0;
                found.meanAbsolute += (std::abs(difference.r) + std::abs(difference.g) + std::abs(difference.b)) / 3.0;
            }
        const double count = double(x1 - x0) * (y1 - y0);
        found.meanDarkening /= count;
        found.meanAbsolute /= count;
        std::sort(found.darkening.begin(), found.darkening.end());
        return found;
    };

    const Change whole = change(0, 0, viewWidth, viewHeight);
    // Measured: 0.0030 and 31 levels (0.0064 and 60 before the occlusion was reshaped).
    EXPECT_GE(whole.meanAbsolute / 255.0, 0.002) << "normalised mean absolute difference";
    EXPECT_LE(whole.percentile(0.999), 45.0f) << "99.9th percentile of the darkening";
    EXPECT_GE(whole.percentile(0.0), -1.0f) << "occlusion only takes light away";

    struct Region {
        const char* name;
        int x0, y0, x1, y1;
    };
    // Open ground, at the middle of the frame and along its edges (the edge pixels once lost
    // half their neighbours and darkened): at most a speck here and there changes by more
    // than rounding. Measured: mean at most 0.04, 99th percentile at most 1 level, the same
    // with llvmpipe at 128 and 256 bits and with zink; another processor may add a level.
    for (const Region& open :
         {Region{"meadow in front", 480, 420, 900, 580}, Region{"meadow to the right", 600, 300, 900, 380},
          Region{"left edge", 0, 0, 2, viewHeight}, Region{"bottom edge", 0, viewHeight - 2, viewWidth, viewHeight}}) {
        SCOPED_TRACE(open.name);
        const Change ground = change(open.x0, open.y0, open.x1, open.y1);
        EXPECT_LE(ground.meanAbsolute, 0.5);
        EXPECT_LE(ground.percentile(0.99), 3.0f);
    }
    // Contact shading: strong where the rock and the campfire stones meet the ground, a little
    // a third of the rock's width away, none on the open ground beyond (above). Measured: 17,
    // 17, 5 and 7 levels.
    for (const auto& [contact, least] : {std::pair{Region{"the rock's foot", 360, 410, 410, 425}, 8.0},
                                         std::pair{Region{"between the campfire stones", 455, 295, 505, 310}, 8.0},
                                         std::pair{Region{"ground left of the rock", 330, 385, 355, 410}, 2.0},
                                         std::pair{Region{"ground right of the rock", 410, 385, 435, 410}, 2.0}}) {
        SCOPED_TRACE(contact.name);
        EXPECT_GT(change(contact.x0, contact.y0, contact.x1, contact.y1).meanDarkening, least);
    }
}

// The meadow below the hill is a mesh of flat facets 0.75 units apart: the occlusion must see the
// ground they make, not their creases, which once darkened a grid of lines across the open
// meadow to 0.92 of their neighbours. Over the meadow in front of the hill (rows from the top),
// each pixel's share of its light kept with the occlusion on. Measured: 1st percentile 0.864
// with the grid, 0.991 without; the lines were 0.93 of the median of their 25 x 25 pixels.
TEST(PictureTest, OcclusionLeavesNoGridOnTheFacetedMeadow)
{
    CaptureRun run(30.0, {{1, "P"}, {2, "F1"}}, {{1, "off"}, {2, "on"}}, 1.0 / 30.0, {"--view", "-2,12,4,-14,9,-15"});
    ASSERT_EQ(run.result.exitStatus, 0) << run.result.standardError;
    const Picture off = run.picture("off");
    const Picture on = run.picture("on");
    ASSERT_TRUE(off.valid() && on.valid());
    std::vector<double> kept;
    for (int y = 360; y < height; ++y)
        for (int x = 250; x < 750; ++x) {
            const glm::vec3 lit = off.pixel(x, height - 1 - y);
            const glm::vec3 occluded = on.pixel(x, height - 1 - y);
            kept.push_back((occluded.r + occluded.g + occluded.b) / std::max(1.0f, lit.r + lit.g + lit.b));
        }
    std::sort(kept.begin(), kept.end());
    EXPECT_GE(kept[kept.size() / 100], 0.975) << "1st percentile of the light kept";
}

// The white pixels of a picture region (x0, y0 from the top-left; a pixel from the lower left
// in the picture), as a mask in window coordinates from the top-left.
std::vector<glm::ivec2> whitePixelsFromTopLeft(const Picture& picture, int x0, int y0, int x1, int y1, float least)
{
    std::vector<glm::ivec2> found;
    const int rows = picture.size().y;
    for (int y = y0; y < std::min(y1, rows); ++y)
        for (int x = x0; x < std::min(x1, picture.size().x); ++x) {
            const glm::vec3 p = picture.pixel(x, rows - 1 - y);
            if (std::min({p.r, p.g, p.b}) >= least)
                found.push_back(glm::ivec2(x, y));
        }
    return found;
}

// After a resize the camera's aspect is the window's: the sun's disc stays round in every
// shape of window. The overlay text keeps its shape and its place from the top-left corner in
// windows tall enough for all of the overlay (the pause notice stands 450 pixels below the
// top). The off-screen images keep their start-up size and only their sampling follows.
TEST(PictureTest, ResizedWindowKeepsCirclesRoundAndTextInPlace)
{
    const glm::ivec2 sizes[] = {{500, 700}, {1000, 500}};
    std::vector<std::string> resizes;
    std::vector<std::pair<int, std::string>> shots = {{0, "start"}};
    for (int i = 0; i < 2; ++i) {
        const std::string frame = std::to_string(i + 1);
        resizes.insert(resizes.end(),
                       {"--resize", frame + ":" + std::to_string(sizes[i].x) + "x" + std::to_string(sizes[i].y)});
        shots.push_back({i + 1, "resized" + frame});
    }
    // The same frames twice, with the sky off: by night, when the text is the only white, and
    // looking up at the noon sun from 45 units, when only the disc and its glow are white.
    const auto runFacingTheSun = [&](double time, const std::string& view) {
        std::vector<std::string> arguments = resizes;
        arguments.insert(arguments.end(), {"--size", "800x600", "--view", view});
        return CaptureRun(time, {{0, "F7"}, {0, "F2"}}, shots, 1.0 / 30.0, arguments);
    };
    const CaptureRun run = runFacingTheSun(0.0, "-20,30,-60,-20,30,-100");
    const CaptureRun noon = runFacingTheSun(30.0, "50,10,-60,50,30,-100");
    for (const CaptureRun* each : {&run, &noon}) {
        ASSERT_EQ(each->result.exitStatus, 0) << each->result.standardError;
        EXPECT_EQ(each->result.standardError.find("ERROR"), std::string::npos) << each->result.standardError;
    }

    const Picture start = run.picture("start");
    ASSERT_EQ(start.size(), glm::ivec2(800, 600));
    // The overlay's lines stand in the upper left, well away from the sun.
    const std::vector<glm::ivec2> startText = whitePixelsFromTopLeft(start, 0, 0, 300, 200, 200.0f);
    ASSERT_GT(startText.size(), 300u);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(testing::Message() << sizes[i].x << " x " << sizes[i].y);
        const Picture resized = run.picture("resized" + std::to_string(i + 1));
        ASSERT_EQ(resized.size(), sizes[i]);

        // The disc: the pure white pixels around the window's centre.
        const Picture facingTheSun = noon.picture("resized" + std::to_string(i + 1));
        const std::vector<glm::ivec2> disc = whitePixelsFromTopLeft(facingTheSun, sizes[i].x / 4, sizes[i].y / 4,
                                                                    3 * sizes[i].x / 4, 3 * sizes[i].y / 4, 255.0f);
        ASSERT_GT(disc.size(), 100u);
        glm::ivec2 lowest(1 << 20), highest(-1);
        for (const glm::ivec2& pixel : disc) {
            lowest = glm::min(lowest, pixel);
            highest = glm::max(highest, pixel);
        }
        const glm::vec2 extent = glm::vec2(highest - lowest + 1);
        EXPECT_NEAR(extent.x / extent.y, 1.0f, 0.05f) << extent.x << " x " << extent.y;

        // The same text pixels, counted from the top-left corner.
        const std::vector<glm::ivec2> text = whitePixelsFromTopLeft(resized, 0, 0, 300, 200, 200.0f);
        std::vector<glm::ivec2> common;
        const auto before = [](glm::ivec2 a, glm::ivec2 b) { return a.y < b.y || (a.y == b.y && a.x < b.x); };
        std::set_intersection(startText.begin(), startText.end(), text.begin(), text.end(), std::back_inserter(common),
                              before);
        EXPECT_GT(common.size(), 0.95 * startText.size());
        EXPECT_GT(common.size(), 0.95 * text.size());
    }
}

// Root mean square difference, in [0, 1], between `picture` and the columns of `source` from
// x0 on, where every `stride`-th source column stands for one column of the picture (stride 2
// squeezes a picture twice as wide into the same space).
double rootMeanSquareAgainstColumns(const Picture& picture, const Picture& source, int x0, int stride)
{
    const glm::ivec2 size = picture.size();
    double sum = 0.0;
    for (int y = 0; y < size.y; ++y)
        for (int x = 0; x < size.x; ++x) {
            const glm::vec3 difference = (picture.pixel(x, y) - source.pixel(x0 + stride * x, y)) / 255.0f;
            sum += glm::dot(difference, difference) / 3.0;
        }
    return std::sqrt(sum / (double(size.x) * size.y));
}

// Paused, the window is made half as wide: the scene must follow the new shape as the sky
// does, so the narrow frame is the middle of the wide one, not the wide one squeezed.
TEST(PictureTest, ResizeWhilePausedKeepsTheSceneInProportion)
{
    CaptureRun run(30.0, {{1, "P"}}, {{1, "wide"}, {2, "narrow"}}, 1.0 / 30.0,
                   {"--resize", "2:" + std::to_string(width / 2) + "x" + std::to_string(height)});
    ASSERT_EQ(run.result.exitStatus, 0) << run.result.standardError;
    const Picture wide = run.picture("wide");
    const Picture narrow = run.picture("narrow");
    ASSERT_TRUE(wide.valid() && narrow.valid(width / 2));
    const double againstCrop = rootMeanSquareAgainstColumns(narrow, wide, width / 4, 1);
    const double againstSqueezed = rootMeanSquareAgainstColumns(narrow, wide, 0, 2);
    EXPECT_LT(againstCrop, 0.5 * againstSqueezed) << againstCrop << " against " << againstSqueezed;
}

// Relative luminance of an sRGB pixel, 0 to 1.
double relativeLuminance(const glm::vec3& pixel)
{
    return 0.2126 * linearFromSrgb(pixel.r) + 0.7152 * linearFromSrgb(pixel.g) + 0.0722 * linearFromSrgb(pixel.b);
}

// Where the statistics lines cross the brightest clouds of the noon sky, the white ink stands
// out from a ring one to two pixels around it: the text's shadow darkens the cloud there. The
// ink is found against the flat background of a frame without the sky.
TEST(PictureTest, OverlayTextReadsOverTheBrightestCloud)
{
    constexpr int viewWidth = 960, viewHeight = 600;
    CaptureRun run(30.0, {{1, "F2"}, {2, "F7"}, {3, "F2"}},
                   {{0, "sky"}, {1, "sky-text"}, {2, "flat-text"}, {3, "flat"}}, 1.0 / 30.0, {"--size", "960x600"});
    ASSERT_EQ(run.result.exitStatus, 0) << run.result.standardError;
    const Picture sky = run.picture("sky");
    const Picture skyText = run.picture("sky-text");
    const Picture flatText = run.picture("flat-text");
    const Picture flat = run.picture("flat");
    ASSERT_TRUE(sky.valid(viewWidth) && skyText.valid(viewWidth) && flatText.valid(viewWidth) && flat.valid(viewWidth));

    // The text area at the upper left, from the top-left corner.
    constexpr int x0 = 10, y0 = 40, x1 = 400, y1 = 200;
    const auto at = [&](const Picture& picture, int x, int y) { return picture.pixel(x, viewHeight - 1 - y); };
    // Ink: more than half covered, so at least half-way from the flat background to white.
    const auto isInk = [&](int x, int y) {
        const glm::vec3 background = at(flat, x, y);
        const glm::vec3 text = at(flatText, x, y);
        return text.b - background.b > 0.5f * (255.0f - background.b);
    };
    const auto overBrightCloud = [&](int x, int y) { return relativeLuminance(at(sky, x, y)) >= 0.6; };

    double inkSum = 0.0, ringSum = 0.0;
    int inkCount = 0, ringCount = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            if (!overBrightCloud(x, y))
                continue;
            if (isInk(x, y)) {
                inkSum += relativeLuminance(at(skyText, x, y));
                ++inkCount;
                continue;
            }
            bool nearInk = false;
            for (int dy = -2; dy <= 2 && !nearInk; ++dy)
                for (int dx = -2; dx <= 2 && !nearInk; ++dx)
                    nearInk = isInk(x + dx, y + dy);
            if (nearInk) {
                ringSum += relativeLuminance(at(skyText, x, y));
                ++ringCount;
            }
        }
    ASSERT_GT(inkCount, 100) << "too little text over the bright clouds";
    const double contrast = (inkSum / inkCount + 0.05) / (ringSum / ringCount + 0.05);
    EXPECT_GE(contrast, 4.5) << inkCount << " ink pixels, " << ringCount << " ring pixels";
}

// In a window lower than the overlay's layout (the lines stand 440-520 pixels above the bottom
// of the default window) the lines and the pause notice move down into the window, whole.
TEST(PictureTest, OverlayLinesAndPauseNoticeShowInALowWindow)
{
    constexpr int viewWidth = 640, viewHeight = 400;
    CaptureRun run(30.0, {{0, "F7"}, {1, "F2"}, {2, "F2"}, {2, "P"}}, {{0, "flat"}, {1, "lines"}, {2, "paused"}},
                   1.0 / 30.0, {"--size", "640x400"});
    ASSERT_EQ(run.result.exitStatus, 0) << run.result.standardError;
    const Picture flat = run.picture("flat");
    ASSERT_TRUE(flat.valid(viewWidth));

    // Rows (from the top) holding pixels of the text's colour that the flat frame lacks.
    const auto textRows = [&](const Picture& picture, glm::vec3 color) {
        std::vector<int> rows;
        for (int y = 0; y < viewHeight; ++y)
            for (int x = 0; x < viewWidth / 2; ++x) {
                const glm::vec3 p = picture.pixel(x, viewHeight - 1 - y);
                if (glm::length(p - color) < 40.0f && glm::length(flat.pixel(x, viewHeight - 1 - y) - color) >= 40.0f) {
                    rows.push_back(y);
                    break;
                }
            }
        return rows;
    };
    {
        SCOPED_TRACE("the four statistics lines");
        const std::vector<int> rows = textRows(run.picture("lines"), glm::vec3(255.0f));
        ASSERT_FALSE(rows.empty());
        // From the countdown's top to the first line's descenders: about 95 pixels of text.
        EXPECT_GE(rows.back() - rows.front(), 85);
        EXPECT_GT(rows.front(), 0);
        EXPECT_LT(rows.back(), viewHeight - 1);
    }
    {
        SCOPED_TRACE("the pause notice");
        const std::vector<int> rows = textRows(run.picture("paused"), glm::vec3(255.0f, 160.0f, 218.0f));
        ASSERT_FALSE(rows.empty());
        EXPECT_GE(rows.back() - rows.front(), 20);
        EXPECT_GT(rows.front(), 0);
        EXPECT_LT(rows.back(), viewHeight - 1);
    }
}

// Bright blue pixels standing out from the pixels three rows above and below them: the line
// the water once drew along the shore, where its depth image read the cleared far depth. The
// sun's sparks on the ripples are not counted: their white cores and the few pixels around them.
int shorelinePixels(const Picture& picture)
{
    const glm::ivec2 size = picture.size();
    const auto nearSpark = [&](int x, int y) {
        constexpr int reach = 3;
        for (int dy = -reach; dy <= reach; ++dy)
            for (int dx = -reach; dx <= reach; ++dx) {
                const glm::ivec2 at = glm::clamp(glm::ivec2(x + dx, y + dy), glm::ivec2(0), size - 1);
                const glm::vec3 p = picture.pixel(at.x, at.y);
                if (std::min({p.r, p.g, p.b}) > 200.0f)
                    return true;
            }
        return false;
    };
    int count = 0;
    for (int y = 3; y < size.y - 3; ++y)
        for (int x = 0; x < size.x; ++x) {
            const glm::vec3 p = picture.pixel(x, y);
            if (p.b - p.r > 30.0f && p.b - picture.pixel(x, y + 3).b > 15.0f &&
                p.b - picture.pixel(x, y - 3).b > 15.0f && !nearSpark(x, y))
                ++count;
        }
    return count;
}

// From above the shore the water meets the sand without a line, at the test size and at the
// default window size (the depth image is 0.8 of the window at either).
TEST(PictureTest, ShorelineHasNoBrightLine)
{
    for (const char* size : {"800x500", "1440x900"}) {
        SCOPED_TRACE(size);
        CaptureRun run(30.0, {}, {{0, "shore"}}, 1.0 / 30.0, {"--size", size, "--view", "-30,40,0,-45,0,0"});
        ASSERT_EQ(run.result.exitStatus, 0) << run.result.standardError;
        const Picture shore = run.picture("shore");
        ASSERT_GT(shore.size().x, 0);
        // Before: 1,009 and 1,913. After: 17 and 59, a small patch beside a stone at the water's
        // edge at 1440 x 900 that no longer reads as a line; with the sparks under the toned
        // exposure, 166 at 1440 x 900 but for the sparks' rims, 53 without them.
        EXPECT_LE(shorelinePixels(shore), 100);
    }
}

// Hue in degrees and saturation (0 to 1) of a colour, as HSV has them.
glm::vec2 hueAndSaturation(const glm::vec3& colour)
{
    const float high = std::max({colour.r, colour.g, colour.b});
    const float spread = high - std::min({colour.r, colour.g, colour.b});
    if (spread <= 0.0f)
        return glm::vec2(0.0f);
    float sector = high == colour.r   ? (colour.g - colour.b) / spread
                   : high == colour.g ? 2.0f + (colour.b - colour.r) / spread
                                      : 4.0f + (colour.r - colour.g) / spread;
    return glm::vec2(std::fmod(60.0f * sector + 360.0f, 360.0f), spread / high);
}

// The water in two views. Under the low afternoon sun the ripples throw a glittering path of its
// light across the sea. Along the beach the shallow water between the shelf, where the floor
// drops away, and the waterline is clear turquoise, not murky (a greyish blue, hue 197 and
// saturation 0.31, before), and neither line runs as a straight step: the profile across each
// line, averaged along it, changes by at most 20 levels over three pixels. Rows count from the
// top; the two lines are where the shore view's geometry puts them.
TEST(PictureTest, WaterGlittersUnderTheSunAndTurnsTurquoiseInTheShallows)
{
    CaptureRun sea(38.0, {}, {{1, "sea"}}, 1.0 / 30.0, {"--view", "0,2,95,0,6,0"});
    ASSERT_EQ(sea.result.exitStatus, 0) << sea.result.standardError;
    CaptureRun beach(30.0, {}, {{1, "shore"}}, 1.0 / 30.0, {"--view", "0,1.7,44,-21,0.5,37"});
    ASSERT_EQ(beach.result.exitStatus, 0) << beach.result.standardError;
    const Picture glitter = sea.picture("sea");
    const Picture shore = beach.picture("shore");
    ASSERT_TRUE(glitter.valid() && shore.valid());
    const auto fromTop = [](int y0, int y1) { return std::pair{height - y1, height - y0}; };

    {
        SCOPED_TRACE("the glitter path under the sun");
        const auto [y0, y1] = fromTop(300, 360);
        const double path = glitter.meanBrightness(460, y0, 520, y1);
        const double beside =
            std::max(glitter.meanBrightness(250, y0, 310, y1), glitter.meanBrightness(670, y0, 730, y1));
        // Measured: 224 against 143 (167 against 146 before).
        EXPECT_GE(path - beside, 60.0);
    }

    const auto waterline = [](int y) { return y <= 345 ? 347.0 - (y - 270) * 21.0 / 75.0 : 326.0; };
    const auto shelf = [](int y) { return 345.0 - (y - 270) * 255.0 / 225.0; };
    {
        SCOPED_TRACE("the shallow band");
        glm::dvec3 sum(0.0);
        int count = 0;
        for (int y = 320; y < height; ++y)
            for (int x = int(shelf(y)) + 6; x < int(waterline(y)) - 10; ++x, ++count)
                sum += glm::dvec3(shore.pixel(x, height - 1 - y));
        ASSERT_GT(count, 5000);
        const glm::vec2 colour = hueAndSaturation(glm::vec3(sum / double(count)));
        // Measured: hue 166, saturation 0.43; over the gentler shelf, whose shallows are twice as
        // wide, hue 162, saturation 0.39 (hue 115, saturation 0.19 with the old colour through the water).
        EXPECT_GE(colour.x, 150.0f);
        EXPECT_LE(colour.x, 200.0f);
        EXPECT_GE(colour.y, 0.36f) << "saturation";
    }
    const auto stepAcross = [&](double (*line)(int), int y0, int y1) {
        constexpr int halfWidth = 24;
        std::vector<glm::dvec3> profile(2 * halfWidth, glm::dvec3(0.0));
        for (int y = y0; y < y1; ++y) {
            const int centre = int(std::lround(line(y)));
            for (int offset = 0; offset < 2 * halfWidth; ++offset)
                profile[offset] +=
                    glm::dvec3(shore.pixel(centre - halfWidth + offset, height - 1 - y)) / double(y1 - y0);
        }
        double largest = 0.0;
        for (size_t x = 3; x < profile.size(); ++x) {
            const glm::dvec3 step = glm::abs(profile[x] - profile[x - 3]);
            largest = std::max({largest, step.r, step.g, step.b});
        }
        return largest;
    };
    // Measured: 17 and 16 levels (20 and 5 before); 10 and 17 over the gentler shelf.
    EXPECT_LE(stepAcross(+waterline, 265, 346), 20.0) << "across the waterline";
    EXPECT_LE(stepAcross(+shelf, 300, 480), 20.0) << "across the shelf";
}

// The campfire's flame and its light in the fire view, and the stars of the night sky. The
// flame is the warm, bright pixels among the logs, by night and by day. At night its light makes
// the ground 2.5 units from the fire at least three times as bright as the ground 10 units away,
// which only the moon lights; it flickers over a second of consecutive frames, by a few levels a
// frame. At 2 s the top third of the sky seen from the start camera shows at least 40 separate
// points of light above their surroundings. Points count from the top-left.
TEST(PictureTest, CampfireBurnsAtNightAndStarsShow)
{
    const std::string fireView = "4,9,6,0,7.8,0";
    constexpr int flickerFrames = 24;
    std::vector<std::pair<int, std::string>> nightShots;
    for (int frame = 1; frame <= flickerFrames; ++frame)
        nightShots.emplace_back(frame, "night" + std::to_string(frame));
    CaptureRun night(0.0, {}, nightShots, 1.0 / 30.0, {"--view", fireView});
    ASSERT_EQ(night.result.exitStatus, 0) << night.result.standardError;
    CaptureRun day(22.0, {}, {{1, "day"}}, 1.0 / 30.0, {"--view", fireView});
    ASSERT_EQ(day.result.exitStatus, 0) << day.result.standardError;
    CaptureRun start(2.0, {}, {{1, "sky"}});
    ASSERT_EQ(start.result.exitStatus, 0) << start.result.standardError;

    const auto box = [](const Picture& picture, int x, int y) {
        return picture.meanBrightness(x - 6, height - y - 6, x + 6, height - y + 6);
    };
    // The ground 2.5 units from the fire on three sides, and about 10 units away.
    const auto nearGround = [&](const Picture& picture) {
        return (box(picture, 408, 330) + box(picture, 498, 290) + box(picture, 299, 292)) / 3.0;
    };
    const auto farGround = [&](const Picture& picture) {
        return (box(picture, 661, 262) + box(picture, 760, 292)) / 2.0;
    };
    const auto flamePixels = [](const Picture& picture) {
        int count = 0;
        for (int y = 230; y < 290; ++y)
            for (int x = 375; x < 425; ++x) {
                const glm::vec3 p = picture.pixel(x, height - 1 - y);
                count += p.r >= 150.0f && p.r - p.b >= 70.0f;
            }
        return count;
    };

    const Picture first = night.picture("night1");
    const Picture daylight = day.picture("day");
    ASSERT_TRUE(first.valid() && daylight.valid());
    // Measured: 76 against 22 (27 against 22 before); flame pixels 577 by night, 171 by day (none
    // before).
    EXPECT_GE(nearGround(first), 3.0 * farGround(first)) << nearGround(first) << " against " << farGround(first);
    EXPECT_GE(flamePixels(first), 60) << "the flame at night";
    EXPECT_GE(flamePixels(daylight), 60) << "the flame by day";

    {
        SCOPED_TRACE("the light flickers without jumping");
        // The night brightens everything a little from frame to frame: the fire's part is the
        // near ground's brightness over the far ground's. Measured: it spans 8.6 levels over the
        // frames (0.7 before), the near ground changes by at most 1.8 levels a frame.
        std::vector<double> lit, firesPart;
        for (int frame = 1; frame <= flickerFrames; ++frame) {
            const Picture picture = night.picture("night" + std::to_string(frame));
            ASSERT_TRUE(picture.valid());
            lit.push_back(nearGround(picture));
            firesPart.push_back(nearGround(picture) - farGround(picture));
        }
        double largestStep = 0.0;
        for (size_t frame = 1; frame < lit.size(); ++frame)
            largestStep = std::max(largestStep, std::abs(lit[frame] - lit[frame - 1]));
        const auto [darkest, brightest] = std::minmax_element(firesPart.begin(), firesPart.end());
        EXPECT_GE(*brightest - *darkest, 4.0) << "range of the fire's part over the frames";
        EXPECT_LE(largestStep, 4.0) << "largest change between consecutive frames";
    }
    {
        SCOPED_TRACE("stars");
        const Picture sky = start.picture("sky");
        ASSERT_TRUE(sky.valid());
        constexpr int rows = height / 3, reach = 4;
        // A star is a group of touching pixels at least 12 levels above the mean of the 9 x 9
        // pixels around each: sums over the rectangles from the top-left give those means.
        std::vector<double> sums(size_t(rows + 1) * (width + 1), 0.0);
        const auto sumAt = [&](int x, int y) -> double& { return sums[size_t(y) * (width + 1) + x]; };
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < width; ++x) {
                const glm::vec3 p = sky.pixel(x, height - 1 - y);
                sumAt(x + 1, y + 1) = (p.r + p.g + p.b) / 3.0 + sumAt(x, y + 1) + sumAt(x + 1, y) - sumAt(x, y);
            }
        const auto boxSum = [&](int x0, int y0, int x1, int y1) {
            return sumAt(x1, y1) - sumAt(x0, y1) - sumAt(x1, y0) + sumAt(x0, y0);
        };
        constexpr int side = 2 * reach + 1;
        std::vector<char> bright(size_t(rows) * width, 0);
        for (int y = reach; y < rows - reach; ++y)
            for (int x = reach; x < width - reach; ++x) {
                const double around = boxSum(x - reach, y - reach, x + reach + 1, y + reach + 1) / (side * side);
                bright[size_t(y) * width + x] = boxSum(x, y, x + 1, y + 1) - around >= 12.0;
            }
        int stars = 0;
        for (size_t seed = 0; seed < bright.size(); ++seed) {
            if (!bright[seed])
                continue;
            ++stars;
            std::vector<size_t> group = {seed};
            bright[seed] = 0;
            while (!group.empty()) {
                const size_t at = group.back();
                group.pop_back();
                const int x = int(at % width), y = int(at / width);
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int u = x + dx, v = y + dy;
                        if (u < 0 || u >= width || v < 0 || v >= rows || !bright[size_t(v) * width + u])
                            continue;
                        bright[size_t(v) * width + u] = 0;
                        group.push_back(size_t(v) * width + u);
                    }
            }
        }
        // Measured: 76 (none before).
        EXPECT_GE(stars, 40);
    }
}

// The campfire's smoke seen from close by: in the noon light its base stays below white, and
// at night it is no brighter than the lit ground at noon. Rectangles from the top-left.
TEST(PictureTest, SmokeIsLitByTheSun)
{
    const std::vector<std::string> view = {"--view", "3,9.5,6,0,7.2,0"};
    CaptureRun day(25.0, {}, {{0, "day"}}, 1.0 / 30.0, view);
    CaptureRun night(56.0, {}, {{0, "night"}}, 1.0 / 30.0, view);
    ASSERT_EQ(day.result.exitStatus, 0) << day.result.standardError;
    ASSERT_EQ(night.result.exitStatus, 0) << night.result.standardError;
    const Picture dayPicture = day.picture("day");
    const Picture nightPicture = night.picture("night");
    ASSERT_TRUE(dayPicture.valid() && nightPicture.valid());
    const auto fromTop = [](int y) { return height - 1 - y; };

    // The plume's base, from the fire up to the hill behind it, beside the flames among the logs,
    // whose yellow core may well be white.
    int saturated = 0;
    for (int y = 120; y < 280; ++y)
        for (int x = 330; x < 470; ++x) {
            if (y >= 220 && y < 265 && x >= 388 && x < 416)
                continue;
            const glm::vec3 p = dayPicture.pixel(x, fromTop(y));
            saturated += p.r >= 245.0f && p.g >= 235.0f ? 1 : 0;
        }
    EXPECT_LE(saturated, 50);

    const double nightPlume = nightPicture.meanBrightness(370, fromTop(230), 420, fromTop(150));
    const double noonGround = dayPicture.meanBrightness(50, fromTop(450), 250, fromTop(300));
    EXPECT_LE(nightPlume, noonGround) << "the plume at night against the meadow at noon";
}

// Two frames of the same scene agree when no more than this many pixels differ by more than
// rounding in any channel.
constexpr float pixelMargin = 6.0f;
constexpr int allowedPixels = width * height / 1000;

// A place for the camera and a moment of the day, seen with frustum culling off and on.
struct CullingView {
    const char* name;
    double startTime;
    double frameTime;
    // Frames that run before the scene pauses; the paused frame is drawn without culling and
    // the next one with it.
    int framesBeforePause;
    std::vector<std::string> options;
    std::vector<std::pair<int, std::string>> keys;
};

void PrintTo(const CullingView& view, std::ostream* out)
{
    *out << (view.options.empty() ? "path" : view.name) << ", " << view.framesBeforePause << " frames before the pause";
}

class FrustumCullingPictureTest : public testing::TestWithParam<CullingView> {};

// Culling may only leave out what no pass would have drawn a pixel of: the shadow map, both
// water images, the beam image and the frame come out the same with F10 on.
TEST_P(FrustumCullingPictureTest, CullingChangesNoPixel)
{
    const CullingView& view = GetParam();
    const int paused = view.framesBeforePause;
    std::vector<std::pair<int, std::string>> keys = view.keys;
    keys.insert(keys.end(), {{paused, "P"}, {paused + 1, "F10"}});
    std::vector<std::string> options = view.options;
    options.insert(options.end(), {"--size", "320x200"});
    CaptureRun run(view.startTime, keys, {{paused, "all"}, {paused + 1, "culled"}}, view.frameTime, options);
    ASSERT_EQ(run.result.exitStatus, 0) << run.result.standardError;
    const Picture all = run.picture("all");
    const Picture culled = run.picture("culled");
    ASSERT_TRUE(all.valid(320) && culled.valid(320));
    int differing = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            differing += all.pixel(x, y) != culled.pixel(x, y) ? 1 : 0;
    EXPECT_EQ(differing, 0);
}

std::vector<CullingView> cullingViews()
{
    std::vector<CullingView> views;
    // Along the camera path: with 3 s frames the camera moves 0.9 of a segment each frame.
    for (int frames : {1, 3, 5})
        views.push_back({"", 0.0, 3.0, frames, {}, {{0, "TAB"}}});
    // Free views around the island (looking at it and out to sea), above it, and from the
    // shore looking out, where the sea floor lies under the visible water.
    const char* const freeViews[] = {
        "60,8,0,0,4,0",    "0,8,-60,0,4,0",       "45,30,45,0,0,0", "0,120,1,0,0,0",
        "30,5,30,60,3,60", "-30,5,-30,-60,3,-60", "0,9,0,-40,4,40",
    };
    for (const char* eyeAndTarget : freeViews)
        views.push_back({eyeAndTarget, 20.0, 0.5, 1, {"--view", eyeAndTarget}, {}});
    return views;
}

std::string cullingViewName(const testing::TestParamInfo<CullingView>& info)
{
    if (info.param.options.empty())
        return "PathAfter" + std::to_string(info.param.framesBeforePause) + "Frames";
    std::string name = "View";
    for (char c : std::string(info.param.name))
        name += std::isdigit(static_cast<unsigned char>(c)) ? std::string(1, c) : c == '-' ? "m" : "_";
    return name;
}

INSTANTIATE_TEST_SUITE_P(AlongThePathAndAroundTheIsland, FrustumCullingPictureTest, testing::ValuesIn(cullingViews()),
                         cullingViewName);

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
        int heading = 0; // +1 rising, -1 falling, 0 not yet known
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

// The pictures are the window's multisampled frame resolved: a fir's outline against the sky
// steps through intermediate pixels instead of jumping from sky to needles. Counted are the
// pixels that lie at least 15 levels from both their neighbours on a line across the outline,
// between the two (6 in the unresolved picture, about 390 resolved).
TEST(PictureTest, OutlinesAreSmoothed)
{
    CaptureRun run(30.0, {}, {{0, "firs"}}, 1.0 / 30.0, {"--view", "-38,3,30,-20,0.5,10"});
    ASSERT_EQ(run.result.exitStatus, 0) << run.result.standardError;
    const Picture firs = run.picture("firs");
    ASSERT_TRUE(firs.valid());
    const auto brightness = [&firs](glm::ivec2 p) {
        const glm::vec3 colour = firs.pixel(p.x, p.y);
        return (colour.r + colour.g + colour.b) / 3.0f;
    };
    // The fir on the right edge of the picture, with the sky around its top.
    int intermediate = 0;
    for (int y = height - 215; y < height - 110; ++y)
        for (int x = 701; x < width - 1; ++x)
            for (const glm::ivec2& step : {glm::ivec2(1, 0), glm::ivec2(0, 1)}) {
                const glm::ivec2 p(x, y);
                const float before = brightness(p - step), middle = brightness(p), after = brightness(p + step);
                const float lower = std::min(before, after), upper = std::max(before, after);
                intermediate += middle - lower >= 15.0f && upper - middle >= 15.0f ? 1 : 0;
            }
    EXPECT_GT(intermediate, 120);
}

// Pixels whose largest channel difference from the reference exceeds the margin, in a band of
// rows between two fractions of the height counted from the top (by default all rows).
int pixelsDifferent(const Picture& picture, const Picture& reference, float margin, double fromTop = 0.0,
                    double toTop = 1.0)
{
    const glm::ivec2 size = picture.size();
    int count = 0;
    for (int y = static_cast<int>(size.y * (1.0 - toTop)); y < static_cast<int>(size.y * (1.0 - fromTop)); ++y)
        for (int x = 0; x < size.x; ++x) {
            const glm::vec3 difference = glm::abs(picture.pixel(x, y) - reference.pixel(x, y));
            if (std::max({difference.r, difference.g, difference.b}) > margin)
                ++count;
        }
    return count;
}

// The shadow view of the README's pictures at 480 x 300: sky in the top 30 % of the rows, lit and
// shadowed ground in the bottom 70 %, no water in the bottom 30 %.
const std::vector<std::string> shadowView = {"--size", "480x300", "--view", "24,16,-30,-6,4,6"};
constexpr int shadowViewPixelsPerTenth = 480 * 30;

// A setting given with --set reaches the frame: the sky switched off changes every pixel of the
// sky and none of the ground.
TEST(PictureTest, SettingFromTheCommandLineChangesItsPartOfTheFrame)
{
    std::vector<std::string> withoutSky = shadowView;
    withoutSky.insert(withoutSky.end(), {"--set", "display.sky=off"});
    CaptureRun plain(25.0, {}, {{0, "plain"}}, 1.0 / 30.0, shadowView);
    CaptureRun changed(25.0, {}, {{0, "changed"}}, 1.0 / 30.0, withoutSky);
    ASSERT_EQ(changed.result.exitStatus, 0) << changed.result.standardError;
    EXPECT_NE(changed.result.standardOutput.find("DRAW SKYBOX DISABLED"), std::string::npos);
    const Picture before = plain.picture("plain");
    const Picture after = changed.picture("changed");
    ASSERT_TRUE(before.valid(480) && after.valid(480));
    EXPECT_GT(pixelsDifferent(after, before, 0.0f, 0.0, 0.3), 0.9 * 3 * shadowViewPixelsPerTenth);
    EXPECT_EQ(pixelsDifferent(after, before, 0.0f, 0.7, 1.0), 0);
}

// A wipe is the case's own frame left of its column and, from the column on, the same moment
// drawn with the wipe's change (here the sky switched off, which changes the top of every column).
TEST(PictureTest, WipeShowsTheCaseLeftOfItsColumnAndTheChangedCaseRightOfIt)
{
    const int column = 160;
    std::vector<std::string> withoutSky = shadowView;
    withoutSky.insert(withoutSky.end(), {"--set", "display.sky=off"});
    std::vector<std::string> wiped = shadowView;
    wiped.insert(wiped.end(), {"--wipe", std::to_string(column), "--wipe-set", "display.sky=off"});
    CaptureRun plain(25.0, {}, {{0, "plain"}}, 1.0 / 30.0, shadowView);
    CaptureRun changed(25.0, {}, {{0, "changed"}}, 1.0 / 30.0, withoutSky);
    CaptureRun wipe(25.0, {}, {{0, "wipe"}}, 1.0 / 30.0, wiped);
    ASSERT_EQ(wipe.result.exitStatus, 0) << wipe.result.standardError;
    const Picture left = plain.picture("plain");
    const Picture right = changed.picture("changed");
    const Picture both = wipe.picture("wipe");
    ASSERT_TRUE(left.valid(480) && right.valid(480) && both.valid(480));
    int sidesDiffer[2] = {0, 0};
    int wrongPixels[2] = {0, 0};
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 480; ++x) {
            const int side = x < column ? 0 : 1;
            sidesDiffer[side] += left.pixel(x, y) != right.pixel(x, y);
            wrongPixels[side] += both.pixel(x, y) != (side == 0 ? left : right).pixel(x, y);
        }
    EXPECT_GT(sidesDiffer[0], column * 60);
    EXPECT_GT(sidesDiffer[1], (480 - column) * 60);
    EXPECT_EQ(wrongPixels[0], 0) << "left of the column: the case as it is";
    EXPECT_EQ(wrongPixels[1], 0) << "from the column on: the case with the sky off";
}

// A 2 x 2 cross product of a setting (shadows) and a key (the sky, F7) gives four pictures, each
// pair differing where its one difference shows: the shadows on the ground alone, the sky switch
// in the sky and the water alone.
TEST(PictureTest, BatchCrossProductGivesOnePicturePerCombination)
{
    TemporaryDirectory folder;
    const std::string batch = folder.filePath("cross.json");
    std::ofstream(batch) << R"({
        "base": {"time": 25},
        "cross": [
            [{"name": "vsm"}, {"name": "unshadowed", "settings": {"shadows.mode": "off"}}],
            [{"name": "sky"}, {"name": "skyless", "key": "0:F7"}]
        ]
    })";
    std::vector<std::string> command = {VELDRANE_CAPTURE_EXECUTABLE, "--batch", batch, "--out", folder.path};
    command.insert(command.end(), shadowView.begin(), shadowView.end());
    const ProcessResult result = runProcess(command, 600.0);
    ASSERT_EQ(result.exitStatus, 0) << result.standardError;

    const auto picture = [&](const std::string& name) { return Picture(folder.filePath(name + ".png")); };
    for (const char* sky : {"sky", "skyless"}) {
        SCOPED_TRACE(sky);
        const Picture shadowed = picture(std::string("vsm-") + sky);
        const Picture unshadowed = picture(std::string("unshadowed-") + sky);
        ASSERT_TRUE(shadowed.valid(480) && unshadowed.valid(480));
        EXPECT_EQ(pixelsDifferent(unshadowed, shadowed, 0.0f, 0.0, 0.3), 0);
        EXPECT_GT(pixelsDifferent(unshadowed, shadowed, 0.0f, 0.3, 1.0), 2000);
    }
    for (const char* shadows : {"vsm", "unshadowed"}) {
        SCOPED_TRACE(shadows);
        const Picture withSky = picture(std::string(shadows) + "-sky");
        const Picture skyless = picture(std::string(shadows) + "-skyless");
        ASSERT_TRUE(withSky.valid(480) && skyless.valid(480));
        EXPECT_GT(pixelsDifferent(skyless, withSky, 0.0f, 0.0, 0.3), 0.9 * 3 * shadowViewPixelsPerTenth);
        EXPECT_EQ(pixelsDifferent(skyless, withSky, 0.0f, 0.7, 1.0), 0);
    }
}

float largestChannel(const glm::vec3& colour)
{
    return std::max({colour.r, colour.g, colour.b});
}

// Mean linear luminance over a rectangle counted from the lower left.
double meanLuminance(const Picture& picture, int x0, int y0, int x1, int y1)
{
    double sum = 0.0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const glm::vec3 p = picture.pixel(x, y);
            sum += 0.2126 * linearFromSrgb(p.r) + 0.7152 * linearFromSrgb(p.g) + 0.0722 * linearFromSrgb(p.b);
        }
    return sum / ((x1 - x0) * (y1 - y0));
}

// The sky, the sun's disc and its beams follow the light of the day. At the wrap of the day the
// sun leaps back to its start: by then the night has put out the disc, its beams and its glow.
TEST(PictureTest, SkyAndSunFollowTheTimeOfDay)
{
    constexpr int wrapFrames = 12; // the day wraps between the eighth and the ninth
    std::vector<std::pair<int, std::string>> wrapShots;
    for (int frame = 0; frame < wrapFrames; ++frame)
        wrapShots.push_back({frame, "wrap" + std::to_string(frame)});
    CaptureRun wrap(59.85, {}, wrapShots);
    CaptureRun noon(30.0, {}, {{0, "noon"}});
    CaptureRun evening(45.0, {}, {{0, "evening"}});
    for (const CaptureRun* run : {&wrap, &noon, &evening})
        ASSERT_EQ(run->result.exitStatus, 0) << run->result.standardError;

    {
        SCOPED_TRACE("frame after frame across the wrap of the day");
        for (int frame = 1; frame < wrapFrames; ++frame) {
            SCOPED_TRACE(frame);
            const Picture before = wrap.picture("wrap" + std::to_string(frame - 1));
            const Picture after = wrap.picture("wrap" + std::to_string(frame));
            ASSERT_TRUE(before.valid() && after.valid());
            EXPECT_LE(pixelsDifferent(after, before, 0.03f * 255.0f), width * height / 10);
        }
    }
    {
        SCOPED_TRACE("the night sky is dark");
        const Picture night = wrap.picture("wrap" + std::to_string(wrapFrames - 1));
        const Picture day = noon.picture("noon");
        ASSERT_TRUE(day.valid());
        const int topQuarter = height * 3 / 4;
        EXPECT_LE(meanLuminance(night, 0, topQuarter, width, height),
                  0.25 * meanLuminance(day, 0, topQuarter, width, height));
    }
    {
        SCOPED_TRACE("the evening sky is warm around the sun");
        const Picture dusk = evening.picture("evening");
        ASSERT_TRUE(dusk.valid());
        // The sun's place at 45 s; the upper half of a ring around it, clear of the island.
        const glm::vec2 sun = startViewPixel(glm::vec3(85.0f, 30.0f, -100.0f));
        glm::vec3 sum(0.0f);
        int count = 0;
        for (int y = int(sun.y); y < int(sun.y) + 60; ++y)
            for (int x = int(sun.x) - 60; x < int(sun.x) + 60; ++x) {
                const float distance = glm::length(glm::vec2(x, y) - sun);
                if (distance >= 20.0f && distance < 60.0f) {
                    sum += dusk.pixel(x, y);
                    ++count;
                }
            }
        const glm::vec3 mean = sum / float(count);
        EXPECT_GT(mean.r - mean.b, 40.0f) << mean.r << ", " << mean.g << ", " << mean.b;
    }
}

// The largest change of a channel's mean from one row to the next (rows y0 to y1 from the lower
// left, over columns x0 to x1) beyond the change the rows a few above and below it make: a straight
// horizontal edge shows as a step, while the haze's even gradient towards the horizon does not.
float largestRowStep(const Picture& picture, int x0, int x1, int y0, int y1)
{
    std::vector<glm::vec3> steps;
    glm::vec3 previous(0.0f);
    for (int y = y0; y < y1; ++y) {
        glm::vec3 sum(0.0f);
        for (int x = x0; x < x1; ++x)
            sum += picture.pixel(x, y);
        const glm::vec3 mean = sum / float(x1 - x0);
        if (y > y0)
            steps.push_back(mean - previous);
        previous = mean;
    }
    constexpr int around = 4;
    float largest = 0.0f;
    for (int i = around; i + around < int(steps.size()); ++i) {
        const glm::vec3 gradient = 0.5f * (steps[i - around] + steps[i + around]);
        largest = std::max(largest, largestChannel(glm::abs(steps[i] - gradient)));
    }
    return largest;
}

// The sea floor reaches beyond the water, and distance fades the scene, the water and the sky
// into one haze at the horizon: no straight edge shows in the sea.
TEST(PictureTest, SeaShowsNoEdges)
{
    const glm::vec3 aboveEye(0.0f, 90.0f, 1.0f), highEye(70.0f, 60.0f, 70.0f), target(0.0f);
    CaptureRun above(30.0, {}, {{0, "above"}}, 1.0 / 30.0, {"--view", "0,90,1,0,0,0"});
    CaptureRun high(30.0, {}, {{0, "high"}}, 1.0 / 30.0, {"--view", "70,60,70,0,0,0"});
    ASSERT_EQ(above.result.exitStatus, 0) << above.result.standardError;
    ASSERT_EQ(high.result.exitStatus, 0) << high.result.standardError;
    {
        SCOPED_TRACE("from above, across the lines where a floor 100 units wide would end");
        const Picture picture = above.picture("above");
        ASSERT_TRUE(picture.valid());
        for (float x : {-100.0f, 100.0f}) {
            SCOPED_TRACE(x);
            const int column = int(viewPixel(aboveEye, target, glm::vec4(x, -12.5f, 0.0f, 1.0f)).x);
            const int y0 = int(viewPixel(aboveEye, target, glm::vec4(x, -12.5f, 60.0f, 1.0f)).y);
            const int y1 = int(viewPixel(aboveEye, target, glm::vec4(x, -12.5f, -60.0f, 1.0f)).y);
            const auto stripMean = [&](int x0, int x1) {
                glm::vec3 sum(0.0f);
                for (int y = y0; y < y1; ++y)
                    for (int x = x0; x < x1; ++x)
                        sum += picture.pixel(x, y);
                return sum / float((x1 - x0) * (y1 - y0));
            };
            const glm::vec3 step = stripMean(column + 2, column + 6) - stripMean(column - 5, column - 1);
            EXPECT_LE(largestChannel(glm::abs(step)), 2.0f) << step.r << ", " << step.g << ", " << step.b;
        }
    }
    {
        SCOPED_TRACE("from high over the sea, down from the horizon past where the water ends");
        const Picture picture = high.picture("high");
        ASSERT_TRUE(picture.valid());
        const glm::vec3 ahead = glm::normalize(glm::vec3(target.x - highEye.x, 0.0f, target.z - highEye.z));
        const int horizon = int(viewPixel(highEye, target, glm::vec4(ahead, 0.0f)).y);
        EXPECT_LE(largestRowStep(picture, width / 3, 2 * width / 3, horizon - height / 6, horizon + 5), 2.0f);
    }
}

// Beams stream from the sky alone: the sea below the horizon, which the occlusion image leaves in
// the sky's colour, shines into no beam, and the beams never push the frame to white.
TEST(PictureTest, BeamsComeFromTheSkyAndClipNothing)
{
    CaptureRun low(30.0, {}, {{0, "low"}}, 1.0 / 30.0, {"--view", "60,2.5,50,0,6,0"});
    CaptureRun beamImage(45.0, {{0, "F8"}}, {{0, "beams"}}, 1.0 / 30.0, {"--view", "70,60,70,0,0,0"});
    ASSERT_EQ(low.result.exitStatus, 0) << low.result.standardError;
    ASSERT_EQ(beamImage.result.exitStatus, 0) << beamImage.result.standardError;
    {
        SCOPED_TRACE("looking low over the sea towards the sun");
        const Picture picture = low.picture("low");
        ASSERT_TRUE(picture.valid());
        int white = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                white += picture.pixel(x, y) == glm::vec3(255.0f) ? 1 : 0;
        EXPECT_LE(white, width * height / 200);
    }
    {
        SCOPED_TRACE("the beam image over the sea has no straight vertical edge");
        const Picture picture = beamImage.picture("beams");
        ASSERT_TRUE(picture.valid());
        // The beam image is blurred: an edge in it spreads over a few columns, so the change is
        // taken across eight.
        constexpr int across = 8;
        std::vector<glm::vec3> columnMeans;
        for (int x = 0; x < width; ++x) {
            glm::vec3 sum(0.0f);
            for (int y = 0; y < height / 2; ++y)
                sum += picture.pixel(x, y);
            columnMeans.push_back(sum / float(height / 2));
        }
        float largest = 0.0f;
        for (int x = across; x < width; ++x)
            largest = std::max(largest, largestChannel(glm::abs(columnMeans[x] - columnMeans[x - across])));
        EXPECT_LE(largest, 6.0f);
    }
}

// Light from the sky above and the ground below shapes the faces of a boulder turned from the sun,
// which the sun's light alone leaves flat.
TEST(PictureTest, SkyLightShapesFacesTurnedFromTheSun)
{
    constexpr int viewWidth = 640, viewHeight = 400;
    CaptureRun run(25.0, {}, {{0, "boulder"}}, 1.0 / 30.0, {"--size", "640x400", "--view", "-22,20,-2,-12,13,-9"});
    ASSERT_EQ(run.result.exitStatus, 0) << run.result.standardError;
    const Picture picture = run.picture("boulder");
    ASSERT_TRUE(picture.valid(viewWidth));
    // The boulder in front, at the lower left (counted from the top-left).
    std::vector<float> levels;
    for (int y = 305; y < 375; ++y)
        for (int x = 205; x < 275; ++x) {
            const glm::vec3 p = picture.pixel(x, viewHeight - 1 - y);
            levels.push_back((p.r + p.g + p.b) / 3.0f);
        }
    std::sort(levels.begin(), levels.end());
    const float spread = levels[levels.size() * 9 / 10] - levels[levels.size() / 10];
    EXPECT_GE(spread, 20.0f);
}

// Mean absolute four-neighbour Laplacian of the channel mean over a rectangle (from the lower
// left): how much fine detail a stretch of the frame holds, in levels.
double meanAbsoluteLaplacian(const Picture& picture, int x0, int y0, int x1, int y1)
{
    const auto level = [&](int x, int y) {
        const glm::vec3 p = picture.pixel(x, y);
        return (p.r + p.g + p.b) / 3.0;
    };
    double sum = 0.0;
    for (int y = y0 + 1; y < y1 - 1; ++y)
        for (int x = x0 + 1; x < x1 - 1; ++x)
            sum += std::fabs(4.0 * level(x, y) - level(x - 1, y) - level(x + 1, y) - level(x, y - 1) - level(x, y + 1));
    return sum / ((x1 - x0 - 2) * (y1 - y0 - 2));
}

// The first frame of one run of the capture tool with these further arguments; a failed run
// fails the test and gives an empty picture.
Picture firstFrame(double startTime, const std::vector<std::string>& arguments, const ProcessOptions& options = {})
{
    CaptureRun run(startTime, {}, {{0, "frame"}}, 1.0 / 30.0, arguments, options);
    EXPECT_EQ(run.result.exitStatus, 0) << run.result.standardError;
    return run.picture("frame");
}

// The meadow and the beach a few metres from the eye show grain, not a smooth smear: the
// lowest third of the frame, ground from about 2 to 5 metres away.
TEST(PictureTest, GroundShowsFineDetailUpClose)
{
    const struct {
        const char* name;
        const char* view;
    } grounds[] = {{"meadow", "15,7.45,5,12.5,5.67,8"}, {"beach", "-6,2.6,41,-6,0.9,38"}};
    for (const auto& ground : grounds) {
        SCOPED_TRACE(ground.name);
        const Picture picture = firstFrame(22.0, {"--view", ground.view});
        ASSERT_TRUE(picture.valid());
        // Before: 0.42 (meadow) and 0.44 (beach). After: 7.7 and 17.7.
        EXPECT_GE(meanAbsoluteLaplacian(picture, 0, 0, width, height / 3), 2.0);
    }
}

// Pixels of a rectangle (columns x0 to x1, rows y0 to y1 from the top) that are open and lie
// on their row between two pixels that are not: the holes inside an outline, not the space
// around it.
int enclosedOpenPixels(const Picture& picture, int x0, int x1, int y0, int y1,
                       const std::function<bool(const glm::vec3&)>& isOpen)
{
    int count = 0;
    for (int y = y0; y < y1; ++y) {
        std::vector<bool> open;
        for (int x = x0; x < x1; ++x)
            open.push_back(isOpen(picture.pixel(x, height - 1 - y)));
        const auto first = std::find(open.begin(), open.end(), false);
        const auto last = std::find(open.rbegin(), open.rend(), false).base();
        if (first < last)
            count += static_cast<int>(std::count(first, last, true));
    }
    return count;
}

// The crowns are cards with gaps. In the trees view at noon with the beams off, the sky shows
// through a fir's crown between its boughs, and the beam image lets the sun through the same
// gaps; in the morning the crown's side towards the sun is brighter than the other; and from
// above, the shadow of a broadleaf crown is dappled with light (the sun's visibility view), not
// a solid blot.
TEST(PictureTest, CrownsShowTheSkyThroughTheirGapsAndALitAndAShadedSide)
{
    const std::vector<std::string> trees = {"--view", "14,8,-2,18,5,-12"};
    const auto with = [&](std::vector<std::string> arguments, const char* setting) {
        arguments.insert(arguments.end(), {"--set", setting});
        return arguments;
    };
    const Picture crown = firstFrame(30.0, with(trees, "beams.gain=0"));
    const Picture beamPicture = firstFrame(30.0, with(trees, "beams.debug=on"));
    const Picture sunlight = firstFrame(22.0, {"--view", "14,22,-2,17,4,-12", "--set", "debug.view=shadow"});
    ASSERT_TRUE(crown.valid() && beamPicture.valid() && sunlight.valid());

    // The fir's crown above the hill's ridge: rows 0 to 120, columns 290 to 490.
    const int skyPixels = enclosedOpenPixels(crown, 290, 490, 0, 120, [](const glm::vec3& p) {
        return p.b > p.r + 10.0f && (p.r + p.g + p.b) / 3.0f > 120.0f;
    });
    const auto bright = [](const glm::vec3& p) { return (p.r + p.g + p.b) / 3.0f > 40.0f; };
    const int litBeamPixels = enclosedOpenPixels(beamPicture, 290, 490, 0, 120, bright);
    // Before: 49 and 7 (a solid cone with a jagged rim). After: 221 and 214.
    EXPECT_GE(skyPixels, 120);
    EXPECT_GE(litBeamPixels, 100);

    // In the morning the sun stands to the left of the view: the crown's left side, without its
    // sky, is brighter than its middle.
    const Picture morning = firstFrame(15.0, with(trees, "beams.gain=0"));
    ASSERT_TRUE(morning.valid());
    const auto crownBrightness = [&](int x0, int x1) {
        double sum = 0.0;
        int count = 0;
        for (int y = 0; y < 120; ++y)
            for (int x = x0; x < x1; ++x) {
                const glm::vec3 p = morning.pixel(x, height - 1 - y);
                if (p.g > p.b + 5.0f) {
                    sum += (p.r + p.g + p.b) / 3.0;
                    ++count;
                }
            }
        return count > 0 ? sum / count : 0.0;
    };
    // Measured: 40.3 against 26.3 (a cone's facets, before: 24.4 against 19.4).
    EXPECT_GE(crownBrightness(290, 340), 1.12 * crownBrightness(390, 440));

    // The broadleaf's shadow on the meadow: columns 500 to 600, rows 230 to 330.
    const int sunFlecks = enclosedOpenPixels(sunlight, 500, 600, 230, 330,
                                             [](const glm::vec3& p) { return (p.r + p.g + p.b) / 3.0f > 128.0f; });
    // Before the cards (with the view): 366, the outline of solid lumps. After: 1,175.
    EXPECT_GE(sunFlecks, 650);
}

// The campfire's meadow at night and at 22 s: grass barely shines, so the frame with the
// specular term taken out of a copy of the scene shader differs from the real one by little.
// Rows 310 to 500 from the top-left: the meadow and the trail in front of the fire, below its stones.
TEST(PictureTest, GrassBarelyShines)
{
    TemporaryDirectory folder;
    const std::filesystem::path sources(VELDRANE_SOURCE_DIR);
    std::filesystem::copy(sources / "shaders", std::filesystem::path(folder.path) / "shaders");
    std::filesystem::create_directory_symlink(sources / "data", std::filesystem::path(folder.path) / "data");
    const std::filesystem::path sceneShader = std::filesystem::path(folder.path) / "shaders/textured_blinnphong.frag";
    std::ifstream in(sceneShader);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    const std::string specularTerm = "lightSpecular.rgb * specularTerm";
    const size_t at = text.find(specularTerm);
    ASSERT_NE(at, std::string::npos);
    text.insert(at, "0.0 * ");
    std::ofstream(sceneShader) << text;

    ProcessOptions withoutSpecular;
    withoutSpecular.workingDirectory = folder.path;
    const std::vector<std::string> view = {"--view", "4,9,6,0,7.8,0"};
    for (double time : {0.0, 22.0}) {
        SCOPED_TRACE(time);
        const Picture litPicture = firstFrame(time, view);
        const Picture mattePicture = firstFrame(time, view, withoutSpecular);
        ASSERT_TRUE(litPicture.valid() && mattePicture.valid());
        float largestChange = 0.0f;
        for (int y = 0; y < height - 310; ++y)
            for (int x = 0; x < width; ++x) {
                const glm::vec3 change = glm::abs(litPicture.pixel(x, y) - mattePicture.pixel(x, y));
                largestChange = std::max(largestChange, (change.r + change.g + change.b) / 3.0f);
            }
        // Before: 24 levels at night and 27 at 22 s. After: 2.7 and 3.3.
        EXPECT_LE(largestChange, 8.0f);
    }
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
    for (const char* name : {"day", "pcf", "beams"}) {
        SCOPED_TRACE(name);
        const Picture picture = run.picture(name);
        const Picture reference(std::string(VELDRANE_SOURCE_DIR) + "/tests/e2e/reference/" + name + ".png");
        ASSERT_TRUE(picture.valid() && reference.valid());
        EXPECT_LE(pixelsDifferent(picture, reference, pixelMargin), allowedPixels);
    }
}

// Makes Mesa load zink, its OpenGL driver that runs on Vulkan (here lavapipe, Vulkan on the
// CPU), in place of llvmpipe. The Vulkan side wants a private runtime folder.
ProcessOptions zinkEnvironment(const TemporaryDirectory& runtimeFolder)
{
    ProcessOptions options;
    options.environment = {"MESA_LOADER_DRIVER_OVERRIDE=zink", "LIBGL_ALWAYS_SOFTWARE=1",
                           "XDG_RUNTIME_DIR=" + runtimeFolder.path};
    return options;
}

// The same frames from a second OpenGL implementation. zink keeps its own images, barriers and
// shader translation, so a pass whose result GL leaves undefined (sampling the image it draws
// into, reading what was never written) tends to come out differently there. The frames pass
// through every switch; they are compared with each other, not with stored pictures.
// Each run passes through part of the switches, so that no single case takes long on a
// loaded machine.
struct DriverComparison {
    const char* name;
    std::vector<std::pair<int, std::string>> keys;
    std::vector<std::pair<int, std::string>> shots;
};

void PrintTo(const DriverComparison& comparison, std::ostream* stream)
{
    *stream << comparison.name;
}

class SecondImplementationTest : public testing::TestWithParam<DriverComparison> {};

TEST_P(SecondImplementationTest, DrawsTheSameFrames)
{
    if (std::getenv("MESA_LOADER_DRIVER_OVERRIDE"))
        GTEST_SKIP() << "MESA_LOADER_DRIVER_OVERRIDE already chooses the driver; this comparison needs the "
                        "default driver beside zink";
    const DriverComparison& comparison = GetParam();
    TemporaryDirectory runtimeFolder;
    CaptureRun zink(40.0, comparison.keys, comparison.shots, 1.0 / 30.0, {}, zinkEnvironment(runtimeFolder));
    if (zink.renderer.rfind("zink", 0) != 0)
        GTEST_SKIP() << "zink did not start (renderer '" << zink.renderer << "'): scripts/setup.sh installs "
                     << "mesa-vulkan-drivers\n"
                     << zink.result.standardError;
    CaptureRun defaultDriver(40.0, comparison.keys, comparison.shots);
    ASSERT_EQ(zink.result.exitStatus, 0) << zink.result.standardError;
    ASSERT_EQ(defaultDriver.result.exitStatus, 0) << defaultDriver.result.standardError;
    ASSERT_NE(defaultDriver.renderer, zink.renderer);
    for (const auto& [frame, name] : comparison.shots) {
        SCOPED_TRACE(name + " (frame " + std::to_string(frame) + ")");
        const Picture onZink = zink.picture(name);
        const Picture onDefault = defaultDriver.picture(name);
        ASSERT_TRUE(onZink.valid() && onDefault.valid());
        EXPECT_LE(pixelsDifferent(onZink, onDefault, pixelMargin), allowedPixels);
    }
}

INSTANTIATE_TEST_SUITE_P(
    PictureTest, SecondImplementationTest,
    testing::Values(DriverComparison{"ShadowsBeamsAndOcclusion",
                                     {{1, "F9"}, {2, "F9"}, {3, "F8"}, {4, "F8"}, {4, "F1"}, {5, "F1"}, {5, "F11"}},
                                     {{0, "day"}, {2, "pcf"}, {3, "beams"}, {4, "occlusion"}, {5, "shadowmap"}}},
                    DriverComparison{
                        "WireframeOverlayRestartFiltersAndPath",
                        {{0, "F3"},
                         {1, "F3"},
                         {1, "F2"},
                         {1, "F7"},
                         {2, "F2"},
                         {2, "F7"},
                         {2, "BACKSPACE"},
                         {3, "F4"},
                         {3, "F5"},
                         {4, "F4"},
                         {4, "F5"},
                         {4, "TAB"}},
                        {{0, "wireframe"}, {1, "overlay-nosky"}, {2, "night"}, {3, "night-nearest"}, {7, "path"}}}),
    [](const testing::TestParamInfo<DriverComparison>& info) { return std::string(info.param.name); });

// Linear luminance of every pixel in rows y0 to y1 (from the lower left), sorted.
std::vector<double> sortedLinearLuminances(const Picture& picture, int y0, int y1)
{
    std::vector<double> luminances;
    for (int y = y0; y < y1; ++y)
        for (int x = 0; x < width; ++x) {
            const glm::vec3 p = picture.pixel(x, y);
            luminances.push_back(0.2126 * linearFromSrgb(p.r) + 0.7152 * linearFromSrgb(p.g) +
                                 0.0722 * linearFromSrgb(p.b));
        }
    std::sort(luminances.begin(), luminances.end());
    return luminances;
}

// How much brighter a pixel is in `lit` than in `unlit`, in levels (mean of the channels).
float liftAt(const Picture& lit, const Picture& unlit, int x, int y)
{
    const glm::vec3 difference = lit.pixel(x, y) - unlit.pixel(x, y);
    return (difference.r + difference.g + difference.b) / 3.0f;
}

// The noon frame from the start camera, and the same frame without beams.
class NoonFromTheStart : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        withBeams = new CaptureRun(30.0, {}, {{0, "noon"}});
        withoutBeams = new CaptureRun(30.0, {}, {{0, "noon"}}, 1.0 / 30.0, {"--set", "beams.gain=0"});
    }
    static void TearDownTestSuite()
    {
        delete withBeams;
        delete withoutBeams;
    }
    static CaptureRun* withBeams;
    static CaptureRun* withoutBeams;
};
CaptureRun* NoonFromTheStart::withBeams = nullptr;
CaptureRun* NoonFromTheStart::withoutBeams = nullptr;

// The tone curve spreads the island's light at noon, which the sky, the haze and the beams had
// lifted into a narrow bright band (a 5th-to-95th-percentile spread of 0.536), and rolls the
// highlights off short of white.
TEST_F(NoonFromTheStart, ToneCurveSpreadsTheIslandsLightWithoutClipping)
{
    ASSERT_EQ(withBeams->result.exitStatus, 0) << withBeams->result.standardError;
    const Picture noon = withBeams->picture("noon");
    ASSERT_TRUE(noon.valid());
    const std::vector<double> luminances = sortedLinearLuminances(noon, 0, height / 2);
    const double spread = luminances[luminances.size() * 95 / 100] - luminances[luminances.size() * 5 / 100];
    EXPECT_GE(spread, 0.70);
    int white = 0;
    for (int y = 0; y < height / 2; ++y)
        for (int x = 0; x < width; ++x)
            white += noon.pixel(x, y) == glm::vec3(255.0f) ? 1 : 0;
    EXPECT_LE(white, width * height / 2 / 100);
}

// The beams stream from the sun and its halo instead of veiling the whole frame (62 % of it
// was lifted by 10 levels or more), and at sunset they still fall as rays past the trees: along
// a row through the trunks below the sun the lifted stretches are parted by ones the beams leave.
TEST_F(NoonFromTheStart, BeamsStreamFromTheSunWithoutVeilingTheDay)
{
    ASSERT_EQ(withoutBeams->result.exitStatus, 0) << withoutBeams->result.standardError;
    const Picture noon = withBeams->picture("noon");
    const Picture unlit = withoutBeams->picture("noon");
    ASSERT_TRUE(noon.valid() && unlit.valid());
    int lifted = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            lifted += liftAt(noon, unlit, x, y) >= 10.0f ? 1 : 0;
    EXPECT_LE(lifted, width * height * 15 / 100);

    // The trees view at 44 s with the beams, then without them.
    std::vector<std::unique_ptr<CaptureRun>> sunset;
    for (const std::vector<std::string>& beams : {std::vector<std::string>{}, {"--set", "beams.gain=0"}}) {
        std::vector<std::string> arguments = {"--view", "14,8,-2,18,5,-12"};
        arguments.insert(arguments.end(), beams.begin(), beams.end());
        sunset.push_back(std::make_unique<CaptureRun>(44.0, std::vector<std::pair<int, std::string>>{},
                                                      std::vector<std::pair<int, std::string>>{{0, "trees"}},
                                                      1.0 / 30.0, arguments));
        ASSERT_EQ(sunset.back()->result.exitStatus, 0) << sunset.back()->result.standardError;
    }
    const Picture trees = sunset[0]->picture("trees");
    const Picture treesUnlit = sunset[1]->picture("trees");
    ASSERT_TRUE(trees.valid() && treesUnlit.valid());
    // Row 170 from the top runs past the near fir's trunk and the broadleaf crown beside the sun.
    const int row = height - 1 - 170;
    int rays = 0;
    bool inRay = false;
    for (int x = 300; x < 700; ++x) {
        const float lift = liftAt(trees, treesUnlit, x, row);
        if (!inRay && lift >= 12.0f) {
            ++rays;
            inRay = true;
        } else if (inRay && lift < 3.0f) {
            inRay = false;
        }
    }
    EXPECT_GE(rays, 2);
}

// Height fog: from high above, the island 250 units away keeps its colour (a mean saturation of
// 14 of 255 under the haze that depended on distance alone), while the sea fades into haze
// towards the horizon.
TEST(PictureTest, HeightFogKeepsTheIslandsColourFromAfar)
{
    CaptureRun run(30.0, {}, {{0, "far"}}, 1.0 / 30.0, {"--view", "0,150,200,0,0,0"});
    ASSERT_EQ(run.result.exitStatus, 0) << run.result.standardError;
    const Picture far = run.picture("far");
    ASSERT_TRUE(far.valid());
    const glm::vec2 island =
        viewPixel(glm::vec3(0.0f, 150.0f, 200.0f), glm::vec3(0.0f), glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
    const auto saturation = [](const glm::vec3& p) {
        const float brightest = largestChannel(p);
        return brightest > 0.0f ? 255.0f * (brightest - std::min({p.r, p.g, p.b})) / brightest : 0.0f;
    };
    double sum = 0.0;
    int count = 0;
    for (int y = int(island.y) - 24; y <= int(island.y) + 24; ++y)
        for (int x = int(island.x) - 40; x <= int(island.x) + 40; ++x) {
            const glm::vec2 offset = (glm::vec2(x, y) - island) / glm::vec2(40.0f, 24.0f);
            if (glm::dot(offset, offset) <= 1.0f) {
                sum += saturation(far.pixel(x, y));
                ++count;
            }
        }
    EXPECT_GE(sum / count, 60.0);
    // The horizon: the top rows of sea below the sky stay pale.
    EXPECT_LE(saturation(far.pixel(width / 2, height - 1 - 150)), 60.0f);
}

// The sun's disc is brighter than the sky just around it all day, with beams and without (at
// dusk it was up to 45 levels darker); at night it fades as before.
TEST(PictureTest, SunDiscOutshinesTheSkyAroundItAllDay)
{
    constexpr int shots = 25; // every 2 s from 6 s to 54 s
    std::vector<std::pair<int, std::string>> schedule;
    for (int shot = 0; shot < shots; ++shot)
        schedule.push_back({shot, "sun" + std::to_string(shot)});
    CaptureRun withBeams(6.0, {}, schedule, 2.0);
    CaptureRun withoutBeams(6.0, {}, schedule, 2.0, {"--set", "beams.gain=0"});
    for (const CaptureRun* run : {&withBeams, &withoutBeams}) {
        ASSERT_EQ(run->result.exitStatus, 0) << run->result.standardError;
        for (int shot = 0; shot < shots; ++shot) {
            const double seconds = 6.0 + 2.0 * shot;
            SCOPED_TRACE(std::to_string(seconds) + (run == &withBeams ? " s with beams" : " s without beams"));
            const Picture picture = run->picture("sun" + std::to_string(shot));
            ASSERT_TRUE(picture.valid());
            const auto level = [&picture](int x, int y) {
                const glm::vec3 p = picture.pixel(x, y);
                return (p.r + p.g + p.b) / 3.0f;
            };
            // The sun crosses its line in half a day (scene/Light); the disc is found near its
            // place as the centre of its brightest pixels.
            const float sunX = -20.0f + 70.0f * float(seconds / 30.0);
            const glm::vec2 predicted = startViewPixel(glm::vec3(sunX, 30.0f, -100.0f));
            float brightest = 0.0f;
            for (int y = int(predicted.y) - 20; y <= int(predicted.y) + 20; ++y)
                for (int x = int(predicted.x) - 20; x <= int(predicted.x) + 20; ++x)
                    brightest = std::max(brightest, level(x, y));
            glm::vec2 sum(0.0f);
            int count = 0;
            for (int y = int(predicted.y) - 20; y <= int(predicted.y) + 20; ++y)
                for (int x = int(predicted.x) - 20; x <= int(predicted.x) + 20; ++x)
                    if (level(x, y) >= brightest - 0.5f) {
                        sum += glm::vec2(x, y);
                        ++count;
                    }
            const glm::vec2 disc = sum / float(count);
            float ring = 0.0f;
            int ringCount = 0;
            for (int y = int(disc.y) - 13; y <= int(disc.y) + 13; ++y)
                for (int x = int(disc.x) - 13; x <= int(disc.x) + 13; ++x) {
                    const float distance = glm::length(glm::vec2(x, y) - disc);
                    if (distance > 8.0f && distance <= 13.0f) {
                        ring += level(x, y);
                        ++ringCount;
                    }
                }
            EXPECT_GT(brightest, ring / ringCount + 1.0f);
        }
    }
}

} // namespace
