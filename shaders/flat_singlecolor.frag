#version 450 core
// One colour, times the sun's own: the sun's disc (white) takes the sun's hue and fades into
// the night sky as the light goes, and so does its light in the beam image; the black of the
// beam occluders stays black, and the gaps of cut-out surfaces let the light by.

#include "light_block.glsl"
#include "surface_cutout.glsl"

// The surface's texture where it has cut-outs; for a solid surface an empty unit (opaque).
uniform sampler2D surfaceCutout;
uniform vec3 color;

in vec2 surfaceCoords;

layout(location = 0) out vec4 fragColor;

void main()
{
    if (isCutAway(texture(surfaceCutout, surfaceCoords).a))
        discard;
    fragColor = vec4(color * sunDisc.rgb, 1.0);
}
