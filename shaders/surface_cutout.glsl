// Included by every shader that draws the scene's surfaces: what the alpha of a surface's
// texture on unit 0 means. Below one half the texel is cut away (the gaps between leaves and
// needles), from one half to one it is the surface's gloss, which scales its specular colour
// and shininess. Surfaces without a texture of their own read a one-texel colour, which is
// opaque and keeps the full specified specular.
const float cutoutAlpha = 0.5;

bool isCutAway(float alpha)
{
    return alpha < cutoutAlpha;
}

// 0 for a matte surface, 1 for the full specified specular.
float glossFromAlpha(float alpha)
{
    return clamp((alpha - cutoutAlpha) / (1.0 - cutoutAlpha), 0.0, 1.0);
}
