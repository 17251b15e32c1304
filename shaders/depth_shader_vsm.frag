#version 450 core
// The depth seen from the sun and its square: the comparison depth of the percentage-closer
// test and the two moments of the variance test. The light's projection is orthographic, so
// window depth is linear in the distance from the sun. The gaps of cut-out surfaces cast no
// shadow.

#include "surface_cutout.glsl"

// The surface's texture where it has cut-outs; for a solid surface an empty unit (opaque).
uniform sampler2D surfaceCutout;

in vec2 surfaceCoords;

layout(location = 0) out vec4 moments;

void main()
{
    float depth = gl_FragCoord.z;
    // The spread of depth across the texel keeps sloped surfaces from shadowing themselves
    // once the moments are filtered.
    float dx = dFdx(depth);
    float dy = dFdy(depth);
    if (isCutAway(texture(surfaceCutout, surfaceCoords).a))
        discard;
    moments = vec4(depth, depth * depth + 0.25 * (dx * dx + dy * dy), 0.0, 1.0);
}
