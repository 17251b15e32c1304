#pragma once

#include <utility>
#include <vector>

// The quality presets: each sets the quality rows and the costliest tunables of the settings
// table together, by the rows' names and values as the tools write them.
struct QualityPreset {
    const char* name;
    std::vector<std::pair<const char*, const char*>> settings; // "quality.shadow_map_size", "512"
};

// low, medium, default (every row at its default) and high, from the fastest.
const std::vector<QualityPreset>& qualityPresets();
