// Included by every shader that reads the light block (binding point 1).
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
    vec4 fireLightPosition;  // the campfire's light among its flames
    vec4 fireLightColor;     // its colour times its flickering strength
};
