#version 450 core
// Smoke colour is the tint times the sprite, lit by the sun: it takes on the light's colour and
// dims with it at night. The sprite's alpha, faded with age, weighs what the additive blend
// adds to the frame.

in vec2 spriteCoord;
in float fade;

#include "light_block.glsl"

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
