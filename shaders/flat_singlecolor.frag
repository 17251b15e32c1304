#version 450 core
// One colour, times the sun's own: the sun's disc (white) takes the sun's hue and fades into
// the night sky as the light goes, and so does its light in the beam image; the black of the
// beam occluders stays black.

#include "light_block.glsl"

uniform vec3 color;

layout(location = 0) out vec4 fragColor;

void main()
{
    fragColor = vec4(color * sunDisc.rgb, 1.0);
}
