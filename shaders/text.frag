#version 450 core
// The glyph's coverage becomes the alpha of a flat text colour.

in vec2 glyphTexCoord;

uniform sampler2D glyphTexture;
uniform vec3 textColor;

out vec4 fragColor;

void main()
{
    fragColor = vec4(textColor, texture(glyphTexture, glyphTexCoord).r);
}
