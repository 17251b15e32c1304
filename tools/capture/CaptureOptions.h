#pragma once

#include "app/SceneUpdate.h"
#include "tools/common/SettingsOptions.h"

#include <glm/vec3.hpp>

#include <string>
#include <vector>

class OptionParser;

struct ScheduledKey {
    int frame;
    int key;
};

struct Shot {
    int frame;
    std::string path;
};

struct ShotRange {
    int first;
    int last;
    int step;
    std::string prefix;
};

struct ScheduledResize {
    int frame;
    int width;
    int height;
};

// One run of the scene: what the command line gives, or one case of a batch.
struct CaptureOptions {
    int width = 1440;
    int height = 900;
    int frames = 1;
    double frameTime = fixedFrameTime;
    double startTime = 0.0;
    bool hasView = false;
    glm::vec3 viewEye{0.0f};
    glm::vec3 viewTarget{0.0f};
    std::vector<ScheduledKey> keys;
    std::vector<SettingChange> settings;
    std::vector<Shot> shots;
    std::vector<ShotRange> shotRanges;
    std::vector<ScheduledResize> resizes;
    bool debugOutput = false;
    // Each saved frame as a wipe: the frame left of this column (-1: no wipe), and right of it
    // the same moment drawn again with these changes.
    int wipeColumn = -1;
    std::vector<SettingChange> wipeSettings;
    int heldResourcesInterval = 0; // --held-every: 0 reports nothing
};

// The options a batch case may carry as well as the command line: --size, --frames, --dt,
// --time, --view, --key, --wipe and --wipe-set.
void addCaseOptions(OptionParser& parser, CaptureOptions& options);

// The options of the command line alone: --shot, --shot-range, --resize, --debug-output and
// --held-every.
void addSavingOptions(OptionParser& parser, CaptureOptions& options);

// False with the reason when a key, a shot, a range's last frame or a resize falls on a frame
// that the run does not reach ("--shot: frame 1 is past the last frame, ..."), or when
// --wipe-set comes without --wipe.
bool checkFramesReached(const CaptureOptions& options, std::string& reason);

// The files of the ranges become single shots (once the frame count is known and checked).
void addRangeShots(CaptureOptions& options);
