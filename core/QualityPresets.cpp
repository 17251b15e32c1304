/*
 * Holds the presets as pairs of row name and value text, which applyQualityPreset in
 * core/Settings.cpp looks up and parses like typed input. A preset's position is the value of the
 * quality.preset row, so 0 is low and 3 is high, and reordering them changes what a stored number
 * means. A pair whose name or value the table refuses is skipped without a message.
 */
#include "core/QualityPresets.h"

const std::vector<QualityPreset>& qualityPresets()
{
    static const std::vector<QualityPreset> presets = {
        {"low",
         {{"quality.shadow_map_size", "512"},
          {"quality.reflection_scale", "0.1"},
          {"quality.refraction_scale", "0.1"},
          {"quality.beam_scale", "0.1"},
          {"quality.render_scale", "0.4"},
          {"beams.samples", "30"}}},
        {"medium",
         {{"quality.shadow_map_size", "1024"},
          {"quality.reflection_scale", "0.3"},
          {"quality.refraction_scale", "0.5"},
          {"quality.beam_scale", "0.2"},
          {"quality.render_scale", "0.75"},
          {"beams.samples", "60"}}},
        {"default",
         {{"quality.shadow_map_size", "2048"},
          {"quality.reflection_scale", "0.5"},
          {"quality.refraction_scale", "0.8"},
          {"quality.beam_scale", "0.25"},
          {"quality.render_scale", "1"},
          {"beams.samples", "100"}}},
        {"high",
         {{"quality.shadow_map_size", "4096"},
          {"quality.reflection_scale", "1"},
          {"quality.refraction_scale", "1"},
          {"quality.beam_scale", "0.5"},
          {"quality.render_scale", "1"},
          {"beams.samples", "200"}}},
    };
    return presets;
}
