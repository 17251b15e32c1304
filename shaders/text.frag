#version 450 core
// The glyph's coverage becomes the alpha of a flat text colour. For a text's shadow the
// coverage is spread by a few pixels all round first.

in vec2 glyphTexCoord;

uniform sampler2D glyphTexture;
uniform vec3 textColor;
// x: how far the shadow spreads the ink, pixels (0 draws the ink itself); y: its opacity.
uniform vec2 shadowSpread;

out vec4 fragColor;

// Taps along each side of the pixel's footprint in the bitmap.
const int tapsPerSide = 4;
// The shadow's taps stand one pixel apart.
const int largestSpread = 4;

// The bitmap's coverage, nothing beyond its edges (the shadow's widened quad reads past them).
float coverageAt(vec2 coords)
{
    bool inside = all(greaterThanEqual(coords, vec2(0.0))) && all(lessThanEqual(coords, vec2(1.0)));
    return inside ? textureLod(glyphTexture, coords, 0.0).r : 0.0;
}

void main()
{
    const vec2 acrossPixel = dFdx(glyphTexCoord);
    const vec2 upPixel = dFdy(glyphTexCoord);
    if (shadowSpread.x > 0.0) {
        // The most ink within the reach, fading over the last pixel of it.
        float reach = min(shadowSpread.x, float(largestSpread));
        float spread = 0.0;
        for (int i = -largestSpread; i <= largestSpread; ++i) {
            for (int j = -largestSpread; j <= largestSpread; ++j) {
                float distance = length(vec2(i, j));
                float weight = clamp(reach + 0.5 - distance, 0.0, 1.0);
                if (weight > 0.0)
                    spread = max(spread, weight * coverageAt(glyphTexCoord + float(i) * acrossPixel + float(j) * upPixel));
            }
        }
        fragColor = vec4(textColor, shadowSpread.y * spread);
        return;
    }
    // Glyphs are rasterised larger than they are mostly drawn: average the coverage over the
    // pixel's whole footprint in the bitmap, so that thin strokes neither vanish nor thicken
    // with where one sample happens to fall.
    float coverage = 0.0;
    for (int i = 0; i < tapsPerSide; ++i) {
        for (int j = 0; j < tapsPerSide; ++j) {
            const vec2 offset = (vec2(i, j) + 0.5) / float(tapsPerSide) - 0.5;
            coverage += texture(glyphTexture, glyphTexCoord + offset.x * acrossPixel + offset.y * upPixel).r;
        }
    }
    fragColor = vec4(textColor, coverage / float(tapsPerSide * tapsPerSide));
}
