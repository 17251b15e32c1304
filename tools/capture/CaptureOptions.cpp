#include "tools/capture/CaptureOptions.h"

#include "app/Controls.h"
#include "tools/common/OptionParser.h"

#include <cstdio>
#include <stdexcept>

namespace {

bool splitFrameValue(const std::string& text, int& frame, std::string& value)
{
    const size_t colon = text.find(':');
    if (colon == std::string::npos)
        return false;
    try {
        frame = std::stoi(text.substr(0, colon));
    } catch (const std::exception&) {
        return false;
    }
    value = text.substr(colon + 1);
    return frame >= 0 && !value.empty();
}

bool parseShotRange(const std::string& text, ShotRange& range)
{
    int prefixStart = 0;
    if (std::sscanf(text.c_str(), "%d:%d:%d:%n", &range.first, &range.last, &range.step, &prefixStart) != 3 ||
        prefixStart == 0)
        return false;
    range.prefix = text.substr(static_cast<size_t>(prefixStart));
    return range.first >= 0 && range.last >= range.first && range.step > 0 && !range.prefix.empty();
}

} // namespace

void addCaseOptions(OptionParser& parser, CaptureOptions& options)
{
    parser.addSize("--size", options.width, options.height);
    parser.addInteger("--frames", "N", options.frames);
    parser.addNumber("--dt", "SECONDS", options.frameTime);
    parser.addNumber("--time", "SECONDS", options.startTime);
    parser.add("--view", "EX,EY,EZ,TX,TY,TZ", [&options](const std::string& value) {
        glm::vec3& eye = options.viewEye;
        glm::vec3& target = options.viewTarget;
        options.hasView = std::sscanf(value.c_str(), "%f,%f,%f,%f,%f,%f", &eye.x, &eye.y, &eye.z, &target.x, &target.y,
                                      &target.z) == 6;
        return options.hasView;
    });
    parser.addList<ScheduledKey>("--key", "FRAME:KEY", options.keys, [](const std::string& value, ScheduledKey& key) {
        std::string keyName;
        if (!splitFrameValue(value, key.frame, keyName))
            return false;
        key.key = boundKeyNamed(keyName);
        return key.key >= 0;
    });
}

void addSavingOptions(OptionParser& parser, CaptureOptions& options)
{
    parser.addList<Shot>("--shot", "FRAME:FILE.png", options.shots, [](const std::string& value, Shot& shot) {
        return splitFrameValue(value, shot.frame, shot.path);
    });
    parser.addList<ShotRange>("--shot-range", "FIRST:LAST:STEP:PREFIX", options.shotRanges, parseShotRange);
    parser.addList<ScheduledResize>("--resize", "FRAME:WxH", options.resizes,
                                    [](const std::string& value, ScheduledResize& resize) {
                                        std::string size;
                                        return splitFrameValue(value, resize.frame, size) &&
                                               std::sscanf(size.c_str(), "%dx%d", &resize.width, &resize.height) == 2 &&
                                               resize.width > 0 && resize.height > 0;
                                    });
    parser.addFlag("--debug-output", options.debugOutput);
    parser.addInteger("--held-every", "N", options.heldResourcesInterval);
}

bool addRangeShots(CaptureOptions& options)
{
    for (const ShotRange& range : options.shotRanges) {
        if (range.last >= options.frames)
            return false;
        for (int frame = range.first;; frame += range.step) {
            char number[16];
            std::snprintf(number, sizeof number, "%05d", frame);
            options.shots.push_back({frame, range.prefix + number + ".png"});
            if (range.last - frame < range.step) // also keeps the sum from overflowing
                break;
        }
    }
    return true;
}

bool checkCaptureOptions(const CaptureOptions& options, std::string& reason)
{
    if (options.width <= 0 || options.height <= 0)
        reason = "the size must be positive";
    else if (options.frames <= 0)
        reason = "frames must be at least 1";
    else if (options.frameTime < 0.0)
        reason = "dt must not be negative";
    else if (options.heldResourcesInterval < 0)
        reason = "held-every must not be negative";
    else
        return true;
    return false;
}
