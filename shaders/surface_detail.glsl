// Fine detail up close: the surface's own texture looked up a second time at a much finer scale,
// in the corner where the island's texture holds a seamless patch of grains (on other textures
// the corner's own pattern, which the mipmaps blur to nearly nothing at that scale). Its
// brightness against the patch's mean (set for each draw) is a small relief that lightens and
// darkens the colour and tilts the normal; it fades out with distance, before its repeats could
// show, and the texture's mipmaps keep it from shimmering. One lookup: the rasteriser runs it
// for every fragment, near or far.
uniform float detailPatchLuminance;
const float detailPatchSize = 0.125;    // the corner holding the patch, as Texture::detailPatchShare
const float detailRepeats = 120.0;      // repeats of the patch per repeat of the texture
const float detailFadeStart = 5.0;      // world units from the eye: full detail closer than this
const float detailFadeEnd = 16.0;       // and none beyond this
const float detailContrast = 0.45;      // relative change of brightness per unit of relief
const float detailReliefDepth = 0.006;  // world units of height per unit of relief
// The lookup filters over twice the pixel's footprint: grains finer than two pixels would crawl
// and sparkle as the eye moves, and the normal taken from them would double it.
const float detailFootprintWidening = 2.0;

struct SurfaceDetail {
    float brightness;   // what the colour is multiplied by
    vec3 normal;
};

// `normal` is the surface's unit normal facing the eye; derivatives are taken here, so this is
// called where every fragment of the group runs it.
SurfaceDetail fineDetail(sampler2D surface, vec2 texCoords, vec3 normal, vec3 worldPosition, float distanceFromEye)
{
    // The footprint comes from the unwrapped coordinates, so the wrap into the patch is no edge
    // to the mipmap selection.
    vec2 repeated = texCoords * detailRepeats;
    vec2 patchCoords = fract(repeated) * detailPatchSize;
    vec2 footprintDx = dFdx(repeated) * (detailPatchSize * detailFootprintWidening);
    vec2 footprintDy = dFdy(repeated) * (detailPatchSize * detailFootprintWidening);
    float fade = 1.0 - smoothstep(detailFadeStart, detailFadeEnd, distanceFromEye);
    const vec3 lumaWeights = vec3(0.299, 0.587, 0.114);
    float fine = dot(textureGrad(surface, patchCoords, footprintDx, footprintDy).rgb, lumaWeights);
    float relief = fade * (fine - detailPatchLuminance) / max(detailPatchLuminance, 0.05);

    // The relief as a height field over the surface, turned into a normal from how it and the
    // position change across the screen.
    float height = detailReliefDepth * relief;
    vec3 positionDx = dFdxFine(worldPosition);
    vec3 positionDy = dFdyFine(worldPosition);
    vec3 acrossDy = cross(positionDy, normal);
    vec3 acrossDx = cross(normal, positionDx);
    float determinant = dot(positionDx, acrossDy);
    vec3 heightGradient = sign(determinant) * (dFdxFine(height) * acrossDy + dFdyFine(height) * acrossDx);

    SurfaceDetail detail;
    detail.brightness = clamp(1.0 + detailContrast * relief, 0.4, 1.8);
    detail.normal = normalize(abs(determinant) * normal - heightGradient);
    return detail;
}
