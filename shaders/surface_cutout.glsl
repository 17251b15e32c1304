// Included by every shader that draws the scene's surfaces: what the alpha of a surface's
// texture on unit 0 means. Below one half the texel is cut away (the gaps between leaves and
// needles), from one half to one it is the surface's gloss, which scales its specular colour
// and shininess. Surfaces without a texture of their own read a one-texel colour, which is
// opaque and keeps the full specified specular.
const float cutoutAlpha = 0.5;

// Set for each draw: 1 when the surface's texture has cut-out texels at all (leaves, needles).
uniform int thinSurface;

bool isCutAway(float alpha)
{
    return alpha < cutoutAlpha;
}

// 0 for a matte surface, 1 for the full specified specular.
float glossFromAlpha(float alpha)
{
    return clamp((alpha - cutoutAlpha) / (1.0 - cutoutAlpha), 0.0, 1.0);
}

// The alpha that decides the cut for the shadow and beam passes, looked up only for surfaces
// with cut-outs. The lookup sits in a loop of a uniform count, so a rasteriser that runs both
// sides of a branch for a group of fragments skips it for every other surface.
float cutoutCoverage(sampler2D surface, vec2 texCoords)
{
    float alpha = 1.0;
    for (int lookup = 0; lookup < thinSurface; ++lookup)
        alpha = texture(surface, texCoords).a;
    return alpha;
}
