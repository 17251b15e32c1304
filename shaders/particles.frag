#version 450 core
// Smoke colour is the tint times the sprite, lit by the sun: it takes on the light's colour and
// dims with it at night. The sprite's alpha, faded with age, weighs what the additive blend
// adds to the frame.

in vec2 spriteCoord;
in float fade;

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

uniform sampler2D particleTexture;
uniform vec3 color;

layout(location = 0) out vec4 fragColor;

// The sprites' invisible margins add nothing; dropping them saves the blend.
const float invisibleAlpha = 0.01;
// The sun's brightest channel at noon: the smoke shows its own tint in that light.
const float noonBrightness = 0.7;

void main()
{
    vec4 sprite = texture(particleTexture, spriteCoord);
    float alpha = sprite.a * fade;
    if (alpha < invisibleAlpha)
        discard;
    // The light's colour tints the smoke, and its strength dims it twice over: an additive
    // sprite shows against its background, which the same light dims too.
    vec3 tint = lightDiffuse.rgb / noonBrightness;
    float strength = max(max(lightDiffuse.r, lightDiffuse.g), lightDiffuse.b) / noonBrightness;
    vec3 light = tint * strength;
    fragColor = vec4(color * sprite.rgb * light, alpha);
}
