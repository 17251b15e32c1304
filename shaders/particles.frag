#version 450 core
// Smoke colour is the tint times the sprite; the sprite's alpha, faded with age, weighs what
// the additive blend adds to the frame.

in vec2 spriteCoord;
in float fade;

uniform sampler2D particleTexture;
uniform vec3 color;

layout(location = 0) out vec4 fragColor;

// The sprites' invisible margins add nothing; dropping them saves the blend.
const float invisibleAlpha = 0.01;

void main()
{
    vec4 sprite = texture(particleTexture, spriteCoord);
    float alpha = sprite.a * fade;
    if (alpha < invisibleAlpha)
        discard;
    fragColor = vec4(color * sprite.rgb, alpha);
}
