/*
 * Answers a frame pass with its fixed note by using the pass's numeric value as an index into a
 * constant array. The notes therefore have to stand in the order of FramePass, which
 * core/FramePass.h sets. The setting names are plain strings that match row names in
 * core/Settings.cpp; the compiler does not tie the two together, so a renamed row has to be
 * renamed here too.
 */
#include "core/PassNotes.h"

#include <array>

const PassNote& passNote(FramePass pass)
{
    // Built once, on the first call, and never changed, so a returned reference stays good for the
    // rest of the run. A note too many does not compile, but a note too few does: the places left
    // at the end would hold null texts and no settings. When a pass is added to or moved within
    // FramePass, its note has to go to the same position here, or the passes after it show their
    // neighbour's text.
    static const std::array<PassNote, framePassCount> notes = {{
        {"Draws the scene's depth as the sun sees it, from above the island: every shadow test later compares with "
         "this image. Variance shadows also write the depth's square.",
         "Casters as dark shapes on the lighter ground; the map's texel size is the shadows' finest detail.",
         {"shadows.mode", "quality.shadow_map_size", "shadows.debug"}},
        {"Variance shadows only: blurs the depth and its square, across then down, so the shadow test gives soft "
         "edges from one filtered read.",
         "The casters' outlines soften; where two depths meet, the blur is where light bleeds in.",
         {"shadows.mode", "shadows.bleed_reduction"}},
        {"Draws the view's depth and normals, then for every pixel tests points in a hemisphere above it against the "
         "depth seen, and blurs the share hidden: the ambient light the main pass takes away.",
         "Dark bands where rocks meet the ground and round the campfire stones; open ground stays white.",
         {"ssao.enabled", "ssao.radius", "ssao.strength"}},
        {"Draws the scene mirrored under the water's plane, clipped at the water line, into a smaller image: what the "
         "water surface reflects.",
         "The island upside down; its sharpness follows the image's scale.",
         {"quality.reflection_scale", "water.wave_amplitude"}},
        {"Draws the scene below the water's plane with its depth: what the water shows through itself, and how deep "
         "the water is at each pixel.",
         "The sea floor near the shore; the depth grows away from it.",
         {"quality.refraction_scale", "water.wave_amplitude"}},
        {"Draws the scene's silhouettes black against the sky in the sun's colour and the sun as a white disc: the "
         "light the beams gather.",
         "Trees and the eagle cut dark shapes out of the sky round the sun.",
         {"quality.beam_scale"}},
        {"Draws the sky box around the camera, behind everything else.",
         "The sky's faces meet without seams.",
         {"display.sky"}},
        {"Draws the island, trees, rocks, campfire and eagle with the sun's light: diffuse and specular shading, the "
         "shadow test against the shadow map and the ambient occlusion.",
         "Shadow edges, acne on lit slopes when the bias is too small, and the occlusion in the creases.",
         {"shadows.mode", "shadows.depth_bias", "ssao.enabled", "textures.filter", "textures.mipmap",
          "display.wireframe", "display.culling"}},
        {"Draws the water's plane, mixing the reflection and the refraction by the view's angle (Fresnel), shifted by "
         "rippling distortion, with the sun's glints.",
         "Reflection at grazing angles, the floor seen looking down, the glints' spread.",
         {"water.wave_amplitude", "water.wave_speed", "water.ripple_flatness"}},
        {"Draws the campfire's smoke as camera-facing sprites, blended over the frame oldest first.",
         "The column's height and width; sprites fade as they age.",
         {"smoke.emission_rate", "smoke.lifetime", "smoke.birth_size", "smoke.death_size"}},
        {"Blurs the occlusion image along lines towards the sun's place on screen into the beam image, then adds it "
         "to the frame with a screen blend.",
         "Rays fanning out from the sun past the silhouettes; with few samples they break into steps.",
         {"beams.samples", "beams.density", "beams.weight", "beams.decay", "beams.exposure", "beams.gain",
          "beams.debug", "quality.beam_scale"}},
        {"Draws the shadow map's first channel over the frame.",
         "The casters as the sun sees them.",
         {"shadows.debug"}},
        {"Draws the statistics' text over the finished frame.",
         "The frame rate and the time left in the day.",
         {"display.overlay"}},
    }};
    // The value 0 gives the first note, the sun's depth, and 2 the third, the ambient occlusion.
    // The index is not checked, so only values below framePassCount may come in; a count or end
    // marker of the enum would read past the array.
    return notes[static_cast<size_t>(pass)];
}
