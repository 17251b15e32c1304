#version 450 core
// One colour, times the sun's own: the sun's disc (white) takes the sun's hue and fades into
// the night sky as the light goes, and so does its light in the beam image; the black of the
// beam occluders stays black, and the gaps of cut-out surfaces let the light by. The sun
// sphere has no texture of its own: it reads its opaque one-texel colour on unit 0.

#include "light_block.glsl"
#include "surface_cutout.glsl"

struct Material {
    sampler2D diffuse;
};

uniform Material material;
uniform vec3 color;

in vec2 surfaceCoords;

layout(location = 0) out vec4 fragColor;

void main()
{
    if (isCutAway(cutoutCoverage(material.diffuse, surfaceCoords)))
        discard;
    fragColor = vec4(color * sunDisc.rgb, 1.0);
}
