/*
 * Binds the command-line options to the fields of a CaptureOptions and checks what they add up to.
 * The command line and each batch case share the options of addCaseOptions; addSavingOptions adds
 * the rest. The readers write straight into the options, which must therefore outlive the parser's
 * use. Rules between options wait until all are read: checkFramesReached then compares the
 * scheduled frames with the frame count, and addRangeShots turns the ranges into single shots
 * afterwards, without a check of its own.
 */
#include "tools/capture/CaptureOptions.h"

#include "app/Controls.h"
#include "core/Bookmarks.h"
#include "tools/common/OptionParser.h"

#include <cstdio>
#include <limits>
#include <utility>

namespace {

// The last part takes the rest, separators included: with four parts at most, "0:10:5:a:b" gives
// "0", "10", "5" and "a:b". The result has at least one part, an empty one for an empty text.
std::vector<std::string> splitAt(const std::string& text, char separator, size_t maximumParts)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (parts.size() + 1 < maximumParts) {
        const size_t end = text.find(separator, start);
        if (end == std::string::npos)
            break;
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    parts.push_back(text.substr(start));
    return parts;
}

bool readShotRange(const std::string& text, ShotRange& range, std::string& reason)
{
    const std::vector<std::string> parts = splitAt(text, ':', 4);
    int numbers[3] = {};
    std::string ignored;
    bool wellFormed = parts.size() == 4 && !parts[3].empty();
    // The test of wellFormed comes first, so that parts is not indexed when it holds fewer than
    // four.
    for (size_t index = 0; wellFormed && index < 3; ++index)
        wellFormed = readWholeNumber(parts[index], 0, std::numeric_limits<int>::max(), numbers[index], ignored);
    if (!wellFormed)
        reason = "expected FIRST:LAST:STEP:PREFIX, three whole numbers from 0 and a prefix";
    else if (numbers[1] < numbers[0])
        reason = "LAST is before FIRST";
    else if (numbers[2] < 1)
        reason = "STEP must be at least 1";
    else {
        // Only a range with FIRST <= LAST and STEP >= 1 gets here; the loop in addRangeShots
        // relies on both to end at the right frame.
        range = {numbers[0], numbers[1], numbers[2], parts[3]};
        return true;
    }
    return false;
}

} // namespace

void addCaseOptions(OptionParser& parser, CaptureOptions& options)
{
    parser.addSize("--size", "the window's size", options.width, options.height);
    parser.addInteger("--frames", "N", "frames to run", options.frames, 1);
    parser.addNumber("--dt", "SECONDS", "the fixed frame time", options.frameTime, NumberRange{0.0});
    parser.addNumber("--time", "SECONDS", "start that far into the day", options.startTime, NumberRange{0.0});
    parser.add("--view", "EX,EY,EZ,TX,TY,TZ", "the free camera at E looking at T",
               [&options](const std::string& value, std::string& reason) {
                   if (!parseView(value, options.viewEye, options.viewTarget, reason))
                       return false;
                   // Set only after the view has parsed; it tells a given view from the zero
                   // vectors the options start with.
                   options.hasView = true;
                   return true;
               });
    parser.addList<ScheduledKey>("--key", "FRAME:KEY",
                                 "apply a key of the key table (any case) before that frame's update", options.keys,
                                 [](const std::string& value, ScheduledKey& key, std::string& reason) {
                                     std::string keyName;
                                     return readFrameAndValue(value, "FRAME:KEY", key.frame, keyName, reason) &&
                                            readKeyName(keyName, key.key, reason);
                                 });
    parser.add("--wipe", "COLUMN",
               "save each frame as a wipe: this frame left of COLUMN (pixels from the left), the same moment with "
               "the --wipe-set changes right of it",
               [&options](const std::string& value, std::string& reason) {
                   // The lowest column is 0, so the default of -1 stays free to mean no wipe.
                   return readWholeNumber(value, 0, std::numeric_limits<int>::max(), options.wipeColumn, reason);
               });
    parser.addList<SettingChange>("--wipe-set", "NAME=VALUE", "a change of the wipe's right side", options.wipeSettings,
                                  [](const std::string& value, SettingChange& change, std::string& reason) {
                                      return parseSettingAssignment(value, change, reason);
                                  });
}

void addSavingOptions(OptionParser& parser, CaptureOptions& options)
{
    parser.addList<Shot>("--shot", "FRAME:FILE.png", "save that frame", options.shots,
                         [](const std::string& value, Shot& shot, std::string& reason) {
                             return readFrameAndValue(value, "FRAME:FILE.png", shot.frame, shot.path, reason);
                         });
    parser.addList<ShotRange>("--shot-range", "FIRST:LAST:STEP:PREFIX",
                              "save every STEP-th frame from FIRST to LAST as PREFIX, the frame number in five "
                              "digits and .png",
                              options.shotRanges, readShotRange);
    parser.addList<ScheduledResize>("--resize", "FRAME:WxH", "ask for a new window size before that frame",
                                    options.resizes,
                                    [](const std::string& value, ScheduledResize& resize, std::string& reason) {
                                        std::string size;
                                        return readFrameAndValue(value, "FRAME:WxH", resize.frame, size, reason) &&
                                               readSize(size, resize.width, resize.height, reason);
                                    });
    parser.addFlag("--debug-output", "a GL debug context: print its errors and, at the end, the count of messages",
                   options.debugOutput);
    parser.addInteger("--held-every", "N", "print what the program holds before every N-th frame",
                      options.heldResourcesInterval, 0);
}

bool checkFramesReached(const CaptureOptions& options, std::string& reason)
{
    if (!options.wipeSettings.empty() && options.wipeColumn < 0) {
        reason = "--wipe-set: the changes of a wipe's right side need --wipe COLUMN";
        return false;
    }
    std::vector<std::pair<const char*, int>> scheduled;
    for (const ScheduledKey& key : options.keys)
        scheduled.emplace_back("--key", key.frame);
    for (const Shot& shot : options.shots)
        scheduled.emplace_back("--shot", shot.frame);
    // LAST itself has to be reached even if no step lands on it: 0:10:4 saves frames 0, 4 and 8
    // but needs 11 frames. FIRST needs no check, as readShotRange keeps it at or before LAST.
    for (const ShotRange& range : options.shotRanges)
        scheduled.emplace_back("--shot-range", range.last);
    for (const ScheduledResize& resize : options.resizes)
        scheduled.emplace_back("--resize", resize.frame);
    for (const auto& [option, frame] : scheduled) {
        // With 10 frames the last is 9, so 10 is already refused.
        if (frame >= options.frames) {
            reason = std::string(option) + ": frame " + std::to_string(frame) + " is past the last frame, " +
                     std::to_string(options.frames - 1) + " (--frames " + std::to_string(options.frames) +
                     "; frames count from 0)";
            return false;
        }
    }
    return true;
}

// Call it once: the ranges stay in place, and a second call would add the same shots again.
void addRangeShots(CaptureOptions& options)
{
    for (const ShotRange& range : options.shotRanges) {
        for (int frame = range.first;; frame += range.step) {
            char number[16];
            // Frame 7 becomes 00007; a number above 99999 just gets longer, and the ten digits of
            // the largest int still fit the buffer.
            std::snprintf(number, sizeof number, "%05d", frame);
            options.shots.push_back({frame, range.prefix + number + ".png"});
            // For 0:10:4 the loop stops at 8, as 10 - 8 is less than 4. The frame thus stays at or
            // below LAST, and the difference is not negative.
            if (range.last - frame < range.step) // also keeps the sum from overflowing
                break;
        }
    }
}
