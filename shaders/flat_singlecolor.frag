#version 450 core
// One colour, times the sun's own: the sun's disc (white) takes the sun's hue and fades into
// the night sky as the light goes, and so does its light in the beam image; the black of the
// beam occluders stays black.

// light block: begin. These lines are the same in every shader that holds them (a test compares).
// The sun, the eye, and the sky's light at this hour: the last ones are the same everywhere in a
// frame, so they are worked out once on the processor, not again for every fragment.
layout(std140, binding = 1) uniform LightValues {
    vec4 lightPosition;
    vec4 lightAmbient;
    vec4 lightDiffuse;
    vec4 lightSpecular;
    vec4 cameraPosition;
    vec4 skyTint;    // what the sky's images, painted for noon, are multiplied by at this hour
    vec4 sunHue;     // the sun's colour against noon's
    vec4 eyeToSun;   // unit length
    vec4 sunDisc;    // what the sun's disc is multiplied by: its hue, fading into the night sky
    float daylight;  // 0 under the night's colour, 1 under noon's
    float twilight;  // 1 in the light of dawn or dusk, 0 at night and by full day
};
// light block: end

uniform vec3 color;

layout(location = 0) out vec4 fragColor;

void main()
{
    fragColor = vec4(color * sunDisc.rgb, 1.0);
}
