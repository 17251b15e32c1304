/*
 * Builds one table of rows, each tying a setting's name, range, default and texts to a reader and
 * a writer of the variable behind it; the row itself holds no current value. Values travel as
 * doubles: 0 or 1 for a switch, the index for a choice. The parse functions turn text into a
 * checked value, and changeSetting then writes it without checking again and prints the line of
 * each row that moved. The table is made on first use, and its order counts, since writing
 * quality.preset also writes other rows.
 */
#include "core/Settings.h"

#include "core/DayClock.h"
#include "core/QualityPresets.h"
#include "core/RenderSettings.h"
#include "core/Tunables.h"
#include "core/WindowPassChoice.h"

#include <charconv>
#include <cmath>
#include <iostream>
#include <sstream>
#include <type_traits>

namespace {

using Read = double (*)();
using Write = void (*)(double);

// The base of the switch rows, for a default and accessors given by the caller. The lines are
// indexed by the value, so the off line has to come first and the on line second.
SettingRow switchRow(const char* name, const char* group, const char* label, const char* help, bool defaultOn,
                     const char* keyName, std::vector<const char*> offAndOnLines, Read read, Write write)
{
    // The values go in by position, here and in the other row builders, so a field added to or
    // moved within SettingRow has to be followed in each of them.
    return SettingRow{name,
                      group,
                      label,
                      help,
                      SettingKind::Switch,
                      0.0,
                      1.0,
                      defaultOn ? 1.0 : 0.0,
                      {},
                      keyName,
                      std::move(offAndOnLines),
                      read,
                      write};
}

// A switch stored in a bool of its own, whose default is its start value.
template <bool* storage>
double readSwitch()
{
    return *storage ? 1.0 : 0.0;
}

// Any value but 0 switches on, so the storage never holds more than the two states the reader
// reports.
template <bool* storage>
void writeSwitch(double on)
{
    *storage = on != 0.0;
}

// The storage is a template argument, not a parameter, so that the reader and writer are plain
// functions that fit the Read and Write pointers. The default comes from startValue, not from the
// switch itself, because the table may be built after a key has already flipped it.
template <bool* storage>
SettingRow switchRow(const char* name, const char* group, const char* label, const char* help, const char* keyName,
                     std::vector<const char*> offAndOnLines)
{
    return switchRow(name, group, label, help, startValue(*storage), keyName, std::move(offAndOnLines),
                     readSwitch<storage>, writeSwitch<storage>);
}

// The position of a name in choices is the value that read returns and write receives, and lines,
// when given, follow the same order. Reordering the names means changing both accessors too.
SettingRow choiceRow(const char* name, const char* group, const char* label, const char* help,
                     std::vector<const char*> choices, int defaultChoice, const char* keyName,
                     std::vector<const char*> lines, Read read, Write write)
{
    // The highest index: two names such as path and free give 1. The conversion comes before the
    // subtraction, so an empty list would give -1 and not a wrapped unsigned number.
    const double last = static_cast<double>(choices.size()) - 1.0;
    return SettingRow{name,
                      group,
                      label,
                      help,
                      SettingKind::Choice,
                      0.0,
                      last,
                      static_cast<double>(defaultChoice),
                      std::move(choices),
                      keyName,
                      std::move(lines),
                      read,
                      write};
}

// For numbers that are not a member of the tunables and so bring their own accessors. Such a row
// has no key and no lines, so findSettingOfKey passes over it and a change of it prints nothing.
SettingRow realRow(const char* name, const char* group, const char* label, const char* help, double minimum,
                   double maximum, double defaultValue, Read read, Write write)
{
    return SettingRow{name,    group, label, help, SettingKind::Real, minimum, maximum, defaultValue, {},
                      nullptr, {},    read,  write};
}

// textureFilterMode packs the texel filter (mode / 3) and the mipmap filter (mode % 3).
constexpr int mipmapChoices = 3;

double texelFilter()
{
    // Whole-number division before the conversion to double: mode 5 gives 1, linear. Dividing as
    // doubles would give 1.67, which is no choice.
    const int filter = textureFilterMode / mipmapChoices;
    return filter;
}

// Folds the two switches into the index of off, pcf and vsm. It serves both the current value and
// the default, so the two cannot disagree about the numbering.
int shadowModeOf(bool shadows, bool variance)
{
    // With shadows off the variance switch is ignored, so both of its states read as 0.
    if (!shadows)
        return 0;
    return variance ? 2 : 1;
}

// Off leaves the variance choice as it was, as the shadow key does.
void setShadowMode(int mode)
{
    useShadows = mode != 0;
    // Choosing pcf or vsm settles both switches; after off, a reader of useVSM alone still sees
    // the last kind chosen.
    if (useShadows)
        useVSM = mode == 2;
}

// The shadow map's sizes on offer: the smallest, doubled once per choice.
constexpr int smallestShadowMapSize = 512;
// The entry at index n has to name 512 doubled n times, because the row's writer computes the size
// by a shift and never reads these texts.
const std::vector<const char*> shadowMapSizes = {"512", "1024", "2048", "4096"};

// The inverse of the shift in the row's writer. For 2048 it passes 512 and 1024 and stops at 2; a
// size between two entries, such as 1500, also gives 2, the next larger one, and anything up to
// 512 gives 0.
double shadowMapSizeChoice(int size)
{
    int choice = 0;
    while ((smallestShadowMapSize << choice) < size)
        ++choice;
    return choice;
}

// One number of the tunables (tunables.*group.*field): a whole number for an int, else real;
// its default is the member's initializer.
template <auto group, auto field>
SettingRow tunableRow(const char* name, const char* heading, const char* label, const char* help, double minimum,
                      double maximum)
{
    using Value = std::remove_reference_t<decltype(tunables.*group.*field)>;
    // The kind decides what the parser accepts: a Whole row refuses fractions, so the cast to an
    // integer in the writer below loses nothing from parsed text.
    const SettingKind kind = std::is_integral_v<Value> ? SettingKind::Whole : SettingKind::Real;
    // The default is read from a freshly made Tunables, so it stays the initializer's value even
    // when the live tunables have already changed. The two lambdas capture nothing, since group
    // and field are template arguments, and so convert to the plain function pointers a row
    // stores.
    return SettingRow{name,
                      heading,
                      label,
                      help,
                      kind,
                      minimum,
                      maximum,
                      static_cast<double>(Tunables{}.*group.*field),
                      {},
                      nullptr,
                      {},
                      [] { return static_cast<double>(tunables.*group.*field); },
                      [](double value) { tunables.*group.*field = static_cast<Value>(value); }};
}

template <float CameraSpeeds::*speed>
SettingRow cameraSpeedRow(const char* name, const char* label, const char* help, double minimum, double maximum)
{
    return tunableRow<&Tunables::camera, speed>(name, "Camera", label, help, minimum, maximum);
}

// Images scaled from the window's size at start-up, down to a tenth of it.
template <float ImageQuality::*scale>
SettingRow imageScaleRow(const char* name, const char* label, const char* help)
{
    // The lower bound is also what the low preset asks for these images, 0.1; raising it would
    // make applyQualityPreset skip those pairs. The render scale has a row of its own because its
    // range starts at 0.25.
    return tunableRow<&Tunables::quality, scale>(name, "Quality", label, help, 0.1, 1.0);
}

// Takes the names in the order of qualityPresets(), so a choice's index picks the preset at the
// same position. A new preset appears in the row without a change here.
std::vector<const char*> qualityPresetNames()
{
    std::vector<const char*> names;
    for (const QualityPreset& preset : qualityPresets())
        names.push_back(preset.name);
    return names;
}

// Writes the preset's rows straight to their storage: the change of the preset row itself
// prints the lines of any keyed row among them.
void applyQualityPreset(double choice)
{
    // The choice has to be a valid index, which parsing and stepping see to; neither the cast nor
    // the lookup below checks it.
    tunables.quality.preset = static_cast<int>(choice);
    // Only the rows a preset names are touched. Changing one of them later by hand leaves
    // quality.preset at its old value, since nothing compares the rows with the preset again.
    for (const auto& [name, text] : qualityPresets()[static_cast<size_t>(choice)].settings) {
        // This lookup asks for the finished table, so a preset may be applied only once
        // settingsTable() has returned, never while makeSettingsTable is still running.
        const SettingRow* row = findSetting(name);
        double value = 0.0;
        std::string reason;
        // Parsing turns the text into what write expects, which for a choice is an index: "2048"
        // becomes 2 for the shadow map's row, and its writer makes 2048 of that again.
        if (row && parseSettingValue(*row, text, value, reason))
            row->write(value);
    }
}

// Keeps the order of windowPasses, because debug.stop_after reads and writes positions in that
// list.
std::vector<const char*> windowPassNames()
{
    std::vector<const char*> names;
    names.reserve(windowPasses.size());
    for (const FramePass pass : windowPasses)
        names.push_back(framePassName(pass));
    return names;
}

// Defaults come from start values or from freshly made structures, never from the current state,
// so the moment of the first call does not matter to them. Rows backed by one bool or one tunable
// use the templates; those that pack, split or convert their storage bring their own lambdas,
// which must not capture anything. The time of day, for one, is read as the remainder within the
// day, so a clock that has run on for several days still reads inside the row's range.
std::vector<SettingRow> makeSettingsTable()
{
    return {
        // First: the preset sets rows of its own group and of others, which then take their own
        // values when the table is written in its order (a reset, a printed bookmark).
        choiceRow(
            "quality.preset", "Quality", "Preset",
            "Sets the rows below and the beams' samples together, from low (fastest) to high; default is every "
            "row at its default.",
            qualityPresetNames(), ImageQuality{}.preset, nullptr, {},
            [] { return static_cast<double>(tunables.quality.preset); }, applyQualityPreset),
        // The passes that own the images reallocate them at the start of the next frame.
        choiceRow(
            "quality.shadow_map_size", "Quality", "Shadow map size",
            "Texels along each side of the shadow map: smaller maps draw faster and give blockier shadow edges.",
            shadowMapSizes, static_cast<int>(shadowMapSizeChoice(ImageQuality{}.shadowMapSize)), nullptr, {},
            [] { return shadowMapSizeChoice(tunables.quality.shadowMapSize); },
            [](double choice) { tunables.quality.shadowMapSize = smallestShadowMapSize << static_cast<int>(choice); }),
        imageScaleRow<&ImageQuality::reflectionScale>(
            "quality.reflection_scale", "Water reflection scale",
            "The reflection image's size as a share of the window's at start-up: smaller is faster and blurrier."),
        imageScaleRow<&ImageQuality::refractionScale>(
            "quality.refraction_scale", "Water refraction scale",
            "The refraction images' size as a share of the window's at start-up: smaller is faster and blurrier."),
        imageScaleRow<&ImageQuality::beamScale>(
            "quality.beam_scale", "Light-beam image scale",
            "The beam images' size as a share of the window's at start-up: smaller is faster and softer."),
        tunableRow<&Tunables::quality, &ImageQuality::renderScale>(
            "quality.render_scale", "Quality", "Render scale",
            "Below 1, the sky, the scene, the water, the smoke and the beams draw into an image of that share of "
            "the window's size, drawn up to the window; the overlay and the panel stay sharp.",
            0.25, 1.0),
        choiceRow(
            "camera.mode", "Camera", "Camera",
            "On its path the camera flies a fixed round of the island; free, the mouse turns it and W, A, S, D, Q "
            "and E fly it.",
            {"path", "free"}, startValue(freeCameraMode), "TAB", {}, [] { return static_cast<double>(freeCameraMode); },
            [](double mode) { freeCameraMode = static_cast<int>(mode); }),
        cameraSpeedRow<&CameraSpeeds::flight>("camera.speed", "Flight speed",
                                              "World units per second the free camera flies.", 1.0, 100.0),
        cameraSpeedRow<&CameraSpeeds::fastFlight>("camera.fast_speed", "Flight speed with Shift",
                                                  "World units per second with Shift held.", 1.0, 500.0),
        cameraSpeedRow<&CameraSpeeds::mouseTurn>("camera.mouse_turn", "Mouse look (radians per unit)",
                                                 "How far the free camera turns per unit of mouse movement.", 0.001,
                                                 0.05),
        realRow(
            "day.time", "Day", "Time of day (s)",
            "Where the 60-second day stands: the sun's height, its colour and the sky follow it.", 0.0, dayLength, 0.0,
            [] { return std::fmod(dayClock(), static_cast<double>(dayLength)); }, setDayClock),
        switchRow<&sunColorChange>("day.sun_color", "Day", "Sun colour follows the day",
                                   "Off, the sun keeps one colour all day long.", "F6",
                                   {"SUN DAYTIME COLOR CHANGE DISABLED", "SUN DAYTIME COLOR CHANGE ENABLED"}),
        switchRow<&paused>("day.paused", "Day", "Paused",
                           "Holds the scene still: the clock, the sun, the eagle, the smoke and the ripples.", "P",
                           {"GAME RESUMED", "GAME PAUSED"}),
        choiceRow(
            "shadows.mode", "Shadows", "Shadows",
            "Percentage-closer filtering compares depths at several texels; variance shadows filter the depth's "
            "moments and give softer edges.",
            {"off", "pcf", "vsm"}, shadowModeOf(startValue(useShadows), startValue(useVSM)), "F9",
            {"SHADOWS DISABLED", "PCF SHADOWS ENABLED", "VSM SHADOWS ENABLED"},
            [] { return static_cast<double>(shadowModeOf(useShadows, useVSM)); },
            [](double mode) { setShadowMode(static_cast<int>(mode)); }),
        switchRow<&debugShadowMap>("shadows.debug", "Shadows", "Show the shadow map",
                                   "Draws the shadow map's first channel over the frame.", "F11",
                                   {"DEBUG DRAW SHADOW MAP DISABLED", "DEBUG DRAW SHADOW MAP ENABLED"}),
        tunableRow<&Tunables::shadows, &ShadowTunables::depthBias>(
            "shadows.depth_bias", "Shadows", "Depth bias (world units)",
            "Moves the shadow lookup towards the sun, so lit surfaces do not shade themselves. The lookup is also "
            "lifted along the surface's normal, so at 0 only a few texels change; towards 2 the shadows shrink away "
            "from their casters (look at the foot of the tree trunks on the meadow).",
            0.0, 2.0),
        tunableRow<&Tunables::shadows, &ShadowTunables::bleedReduction>(
            "shadows.bleed_reduction", "Shadows", "Light-bleeding reduction (variance)",
            "Variance shadows only: cuts the pale fringe the variance test lets through where shadows overlap. At 0 "
            "the trees' shadows turn paler, near 0.9 darker with harder edges.",
            0.0, 0.9),
        // The blur follows the occlusion: the pass asks its own switch before it blurs.
        switchRow("ssao.enabled", "Ambient occlusion", "Ambient occlusion",
                  "Darkens the ambient light where nearby surfaces hem a point in, from the depth and normals seen.",
                  startValue(ssaoEnabled), "F1", {"SSAO DISABLED", "SSAO ENABLED"}, readSwitch<&ssaoEnabled>,
                  [](double on) {
                      ssaoEnabled = on != 0.0;
                      // Copied from the line above, so the two switches stay equal whichever value
                      // is written.
                      ssaoBlurEnabled = ssaoEnabled;
                  }),
        tunableRow<&Tunables::occlusion, &OcclusionTunables::radius>(
            "ssao.radius", "Ambient occlusion", "Radius (world units)",
            "How far a surface looks for neighbours that hem it in. Look where the rocks meet the ground and round "
            "the campfire stones: a larger radius spreads the dark shading wider and further from the contacts. The "
            "pass tests as many points at any radius.",
            0.2, 4.0),
        tunableRow<&Tunables::occlusion, &OcclusionTunables::strength>(
            "ssao.strength", "Ambient occlusion", "Strength",
            "How much ambient light the most hemmed-in points lose; 0 is the same as occlusion off.", 0.0, 1.0),
        tunableRow<&Tunables::water, &WaterTunables::waveAmplitude>(
            "water.wave_amplitude", "Water", "Wave amplitude (distortion)",
            "How far the ripples shift the reflection and the view through the water; 0 leaves the island's "
            "reflection undistorted.",
            0.0, 0.1),
        tunableRow<&Tunables::water, &WaterTunables::waveSpeed>("water.wave_speed", "Water", "Wave speed (per second)",
                                                                "How fast the ripple pattern drifts.", 0.0, 0.3),
        tunableRow<&Tunables::water, &WaterTunables::rippleFlatness>(
            "water.ripple_flatness", "Water", "Ripple flatness (glints)",
            "How little the ripples tilt the sun's glints: low values scatter them into a wide sparkle.", 1.0, 16.0),
        switchRow<&debugLightbeams>("beams.debug", "Light beams", "Show the beam image",
                                    "Shows the beam image alone, where every change of the beams is easy to see.", "F8",
                                    {"DRAW LIGHTBEAMS DEBUG DISABLED", "DRAW LIGHTBEAMS DEBUG ENABLED"}),
        tunableRow<&Tunables::beams, &BeamTunables::samples>(
            "beams.samples", "Light beams", "Samples per ray",
            "Each pixel gathers the sky along the way towards the sun. Few samples leave the beams in visible steps, "
            "copies of the silhouettes, and gather less light (and cost less: the beam pass's time grows with them).",
            1.0, 200.0),
        tunableRow<&Tunables::beams, &BeamTunables::density>("beams.density", "Light beams", "Sample density",
                                                             "The share of the way towards the sun the samples cover.",
                                                             0.1, 1.0),
        tunableRow<&Tunables::beams, &BeamTunables::weight>("beams.weight", "Light beams", "Sample weight",
                                                            "How bright the beams start.", 0.0, 20.0),
        tunableRow<&Tunables::beams, &BeamTunables::decay>("beams.decay", "Light beams", "Decay per sample",
                                                           "How fast the beams fade away from the sun.", 0.9, 1.0),
        tunableRow<&Tunables::beams, &BeamTunables::exposure>("beams.exposure", "Light beams", "Exposure",
                                                              "The beams' overall brightness.", 0.0, 0.01),
        tunableRow<&Tunables::beams, &BeamTunables::screenBlendGain>(
            "beams.gain", "Light beams", "Screen-blend gain", "Makes up for the screen blend near the bright sun.", 0.0,
            4.0),
        tunableRow<&Tunables::smoke, &SmokeTunables::emissionRate>(
            "smoke.emission_rate", "Smoke", "Emission (particles per second)",
            "Particles per second, rounded to whole particles per frame: at low frame rates a small change may show "
            "no difference. Each particle is one more sprite for the smoke pass to sort and blend.",
            0.0, 100.0),
        tunableRow<&Tunables::smoke, &SmokeTunables::lifetime>(
            "smoke.lifetime", "Smoke", "Lifetime (s)", "Seconds each particle lives, so how high the column rises.",
            0.5, 10.0),
        tunableRow<&Tunables::smoke, &SmokeTunables::birthSize>("smoke.birth_size", "Smoke", "Size at birth",
                                                                "Each sprite's half width when it is born.", 0.05, 2.0),
        tunableRow<&Tunables::smoke, &SmokeTunables::deathSize>("smoke.death_size", "Smoke", "Size at death",
                                                                "Each sprite's half width when it dies.", 0.1, 5.0),
        switchRow<&showDebugInfo>(
            "display.overlay", "Display", "Statistics overlay",
            "Lines of statistics over the frame: surfaces drawn, frame time, frames per second, time left in the day.",
            "F2", {"DEBUG INFO DISABLED", "DEBUG INFO ENABLED"}),
        switchRow<&drawWireframe>("display.wireframe", "Display", "Wireframe", "Draws the scene's triangles as lines.",
                                  "F3", {"DRAW WIREFRAME DISABLED", "DRAW WIREFRAME ENABLED"}),
        switchRow<&drawSkybox>("display.sky", "Display", "Sky",
                               "Off, the sun's colour fills the background in place of the sky box.", "F7",
                               {"DRAW SKYBOX DISABLED", "DRAW SKYBOX ENABLED"}),
        switchRow<&frustumCulling>("display.culling", "Display", "View frustum culling",
                                   "Skips the meshes outside the camera's view; the picture stays the same.", "F10",
                                   {"VIEW FRUSTUM CULLING DISABLED", "VIEW FRUSTUM CULLING ENABLED"}),
        choiceRow("textures.filter", "Display", "Texel filter",
                  "Nearest shows each texel as a square up close; linear blends neighbouring texels.",
                  {"nearest", "linear"}, startValue(textureFilterMode) / mipmapChoices, "F4",
                  {"TEXTURE FILTER NEAREST", "TEXTURE FILTER LINEAR"}, texelFilter,
                  [](double filter) {
                      // Replaces the texel part and keeps the mipmap part: from mode 5, nearest
                      // gives 0 * 3 + 5 % 3 = 2, still with linear mipmaps.
                      textureFilterMode = static_cast<int>(filter) * mipmapChoices + textureFilterMode % mipmapChoices;
                  }),
        choiceRow(
            "textures.mipmap", "Display", "Mipmap filter",
            "Off, distant textures shimmer as the camera moves; the mipmaps' smaller copies calm them.",
            {"off", "nearest", "linear"}, startValue(textureFilterMode) % mipmapChoices, "F5",
            {"MIPMAP OFF", "MIPMAP FILTER NEAREST", "MIPMAP FILTER LINEAR"},
            [] { return static_cast<double>(textureFilterMode % mipmapChoices); },
            [](double mipmap) {
                // Dividing and multiplying again drops the old mipmap part: from mode 5, off gives
                // 5 / 3 * 3 + 0 = 3, still with the linear texel filter. The order matters, as it
                // is whole-number division that does the dropping.
                textureFilterMode = textureFilterMode / mipmapChoices * mipmapChoices + static_cast<int>(mipmap);
            }),
        choiceRow(
            "debug.stop_after", "Debug", "Stop after the window pass",
            "Draws the window's passes up to this one and skips the later ones: step through the frame to see "
            "what each pass adds.",
            windowPassNames(), windowPassIndex(WindowPassChoice{}.stopAfter), nullptr, {},
            [] { return static_cast<double>(windowPassIndex(windowPassChoice.stopAfter)); },
            [](double index) { windowPassChoice.stopAfter = windowPasses[static_cast<size_t>(index)]; }),
        switchRow(
            "debug.pass_alone", "Debug", "That pass alone, over black",
            "Shows only what the chosen window pass adds (beams, smoke, water surface), over black; the earlier "
            "passes still leave their depth.",
            WindowPassChoice{}.alone, nullptr, {}, [] { return windowPassChoice.alone ? 1.0 : 0.0; },
            [](double on) { windowPassChoice.alone = on != 0.0; }),
    };
}

// Infinity would pass this test too, so callers run parseNumber first, which lets only finite
// values through.
bool isWhole(double value)
{
    return std::floor(value) == value;
}

// Strict on purpose of the whole text: it must be a number from the first character to the last,
// without leading spaces or a plus sign, and the decimal mark is a point in any locale. On a false
// return value may already have been overwritten.
bool parseNumber(std::string_view text, double& value)
{
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // Each test catches something else: the error an empty text or one like 1e999, the end
    // position a tail as in 12px, and isfinite the words inf and nan, which from_chars reads as
    // numbers.
    return error == std::errc() && stop == end && std::isfinite(value);
}

std::string joined(const std::vector<const char*>& names)
{
    std::string list;
    // The separator goes before each name but the first, so no comma is left at the end and an
    // empty list gives an empty text.
    for (const char* name : names)
        list += (list.empty() ? "" : ", ") + std::string(name);
    return list;
}

std::string quoted(std::string_view text)
{
    return "\"" + std::string(text) + "\"";
}

// The stream's default format drops trailing zeros, so limits read as 1 or 0.25 in the messages,
// where std::to_string would write 1.000000. It keeps six significant digits, enough for the
// limits in this table.
std::string numberText(double value)
{
    std::ostringstream text;
    text << value;
    return text.str();
}

// The switch and choice names the tools take, as values.
bool parseName(const SettingRow& row, std::string_view text, double& value)
{
    // Names are matched exactly, so On or OFF is refused.
    if (row.kind == SettingKind::Switch) {
        for (const char* off : {"off", "false", "0"})
            if (text == off) {
                value = 0.0;
                return true;
            }
        for (const char* on : {"on", "true", "1"})
            if (text == on) {
                value = 1.0;
                return true;
            }
        return false;
    }
    // Names are tried before numbers, which matters where the names are digits: for the shadow
    // map's size "512" is the name at index 0, while "2" matches no name and falls through to be
    // taken as index 2, the size 2048.
    for (size_t index = 0; index < row.choices.size(); ++index)
        if (text == row.choices[index]) {
            value = static_cast<double>(index);
            return true;
        }
    // A number is accepted as an index only if it is whole and in range; 1.5 would otherwise be
    // cut to 1 when it is written.
    return parseNumber(text, value) && isWhole(value) && value >= row.minimum && value <= row.maximum;
}

// before has to come from currentValues(), taken ahead of the write, since the two are matched by
// position in the table. All rows are compared, not just the one written, so a writer that moves
// several settings has each of them reported.
void printChangedKeyLines(const std::vector<double>& before)
{
    const std::vector<SettingRow>& table = settingsTable();
    for (size_t index = 0; index < table.size(); ++index) {
        const SettingRow& row = table[index];
        // Having a key does not mean having lines: camera.mode steps with TAB but prints nothing.
        if (row.lines.empty())
            continue;
        // The value doubles as the index of its line: a switch now at 1 prints its second line,
        // the on line.
        const double now = row.read();
        // A value no line stands for came from a direct write to the storage: nothing to say.
        if (now != before[index] && now >= 0.0 && now < static_cast<double>(row.lines.size()))
            std::cout << row.lines[static_cast<size_t>(now)] << std::endl;
    }
}

// One value per row in table order, read from the storage, so changes made directly to the
// variables are included.
std::vector<double> currentValues()
{
    std::vector<double> values;
    for (const SettingRow& row : settingsTable())
        values.push_back(row.read());
    return values;
}

} // namespace

const std::vector<SettingRow>& settingsTable()
{
    // Made once, on the first call, and constant from then on, so pointers to its rows stay valid
    // and may be kept, as SettingChange does.
    static const std::vector<SettingRow> table = makeSettingsTable();
    return table;
}

const SettingRow* findSetting(std::string_view name)
{
    // A plain search in table order for an exact, case-sensitive match; the caller has to handle
    // the null of an unknown name.
    for (const SettingRow& row : settingsTable())
        if (name == row.name)
            return &row;
    return nullptr;
}

const SettingRow* findSettingOfKey(std::string_view keyName)
{
    // The null test has to come first: rows without a key hold a null keyName, and comparing a
    // string view with a null pointer is undefined. If two rows shared a key, the earlier one
    // would answer.
    for (const SettingRow& row : settingsTable())
        if (row.keyName && keyName == row.keyName)
            return &row;
    return nullptr;
}

// On success value is ready for the row's write, an index for a choice. On failure reason holds a
// message for the user, and value must not be used, since a number that fails a later test has
// already been stored in it. On success reason is left as it was.
bool parseSettingValue(const SettingRow& row, std::string_view text, double& value, std::string& reason)
{
    if (row.kind == SettingKind::Switch || row.kind == SettingKind::Choice) {
        if (parseName(row, text, value))
            return true;
        const std::vector<const char*> names = row.kind == SettingKind::Switch
                                                   ? std::vector<const char*>{"on", "off", "true", "false", "1", "0"}
                                                   : row.choices;
        // The range is added for choices only, because their indexes are accepted but not listed;
        // a switch's 0 and 1 already stand among its names.
        reason = quoted(text) + " is not one of " + joined(names) +
                 (row.kind == SettingKind::Choice ? " (or 0 to " + numberText(row.maximum) + ")" : "");
        return false;
    }
    if (!parseNumber(text, value)) {
        reason = quoted(text) + " is not a number";
        return false;
    }
    // The tests go from form to range, so the message names the first thing wrong: for a
    // whole-number row from 1 to 200, 250.5 is reported as not whole, and 250 as outside the
    // range.
    if (row.kind == SettingKind::Whole && !isWhole(value)) {
        reason = quoted(text) + " is not a whole number";
        return false;
    }
    // Both limits are allowed values. A NaN would slip through these comparisons, but parseNumber
    // has already refused it.
    if (value < row.minimum || value > row.maximum) {
        reason = quoted(text) + " is outside " + numberText(row.minimum) + " to " + numberText(row.maximum);
        return false;
    }
    return true;
}

bool parseSettingAssignment(std::string_view assignment, SettingChange& change, std::string& reason)
{
    // The first equals sign splits the text, and nothing is trimmed: a second sign or a space
    // stays in the name or the value and makes it fail.
    const size_t equals = assignment.find('=');
    if (equals == std::string_view::npos) {
        reason = quoted(assignment) + " is not NAME=VALUE";
        return false;
    }
    const std::string_view name = assignment.substr(0, equals);
    // The row is stored before the value is parsed, so after a false return change may be half
    // filled and is not to be applied.
    change.row = findSetting(name);
    if (!change.row) {
        reason = "unknown setting " + quoted(name);
        return false;
    }
    // For "quality.shadow_map_size=1024" the change holds that row and the value 1, the size's
    // index.
    if (!parseSettingValue(*change.row, assignment.substr(equals + 1), change.value, reason)) {
        // The reason from the value's check does not say which setting it is about, so the name
        // goes in front, useful when several assignments are read together.
        reason = std::string(name) + ": " + reason;
        return false;
    }
    return true;
}

// Writes without a range check, so value should come from parseSettingValue or from the row's own
// limits; some writers use it directly as an index.
void changeSetting(const SettingRow& row, double value)
{
    // Taken before the write and for the whole table, as a write can move more rows than its own.
    const std::vector<double> before = currentValues();
    row.write(value);
    printChangedKeyLines(before);
}

// Moves a switch or choice on by one and wraps round: a switch goes 0, 1, 0, and the shadows off,
// pcf, vsm, off. The step of 1 suits these kinds, whose values are indexes.
void stepSettingByKey(const SettingRow& row)
{
    const double value = row.read();
    // A value outside the range can only come from a write past the table; the key then leaves it
    // alone instead of guessing a neighbour.
    if (value < row.minimum || value > row.maximum)
        return;
    changeSetting(row, value < row.maximum ? value + 1.0 : row.minimum);
}

void resetSettingsToDefaults()
{
    // One snapshot for the whole reset, so a row is judged by where it ends: it prints at most one
    // line, and none if it was at its default already.
    const std::vector<double> before = currentValues();
    // Table order is needed here: quality.preset comes first and writes other rows, and each of
    // those then receives its own default after it. The day's clock is a row like the others, so a
    // reset also takes the day back to 0.
    for (const SettingRow& row : settingsTable())
        row.write(row.defaultValue);
    printChangedKeyLines(before);
}
