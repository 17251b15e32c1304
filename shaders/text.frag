#version 450 core
// The glyph's coverage becomes the alpha of a flat text colour.

in vec2 glyphTexCoord;

uniform sampler2D glyphTexture;
uniform vec3 textColor;

out vec4 fragColor;

// Taps along each side of the pixel's footprint in the bitmap.
const int tapsPerSide = 4;

void main()
{
    // Glyphs are rasterised larger than they are mostly drawn: average the coverage over the
    // pixel's whole footprint in the bitmap, so that thin strokes neither vanish nor thicken
    // with where one sample happens to fall.
    const vec2 acrossPixel = dFdx(glyphTexCoord);
    const vec2 upPixel = dFdy(glyphTexCoord);
    float coverage = 0.0;
    for (int i = 0; i < tapsPerSide; ++i) {
        for (int j = 0; j < tapsPerSide; ++j) {
            const vec2 offset = (vec2(i, j) + 0.5) / float(tapsPerSide) - 0.5;
            coverage += texture(glyphTexture, glyphTexCoord + offset.x * acrossPixel + offset.y * upPixel).r;
        }
    }
    fragColor = vec4(textColor, coverage / float(tapsPerSide * tapsPerSide));
}
