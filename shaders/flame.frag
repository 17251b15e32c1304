#version 450 core
// Flame: the sprite's own colours, which need no light; its alpha, faded with age, weighs what
// the additive blend adds to the frame.

in vec2 spriteCoord;
in float glow;

uniform sampler2D flameTexture;

layout(location = 0) out vec4 fragColor;

// The sprites' invisible margins add nothing; dropping them saves the blend.
const float invisibleAlpha = 0.01;
// Flames outshine the frame they are added to, by day too.
const float brightness = 1.6;

void main()
{
    vec4 sprite = texture(flameTexture, spriteCoord);
    float alpha = sprite.a * glow;
    if (alpha < invisibleAlpha)
        discard;
    fragColor = vec4(sprite.rgb * brightness, alpha);
}
