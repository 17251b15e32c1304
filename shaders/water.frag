#version 450 core
// Water: the reflection and refraction images at this fragment's place on screen, shifted by
// two scrolling samples of the DuDv map, mixed by a Fresnel term, tinted, with the sun's
// highlight on the rippled surface, faded into the haze with distance.

in VertexData {
    vec4 clipPosition;
    vec3 worldPosition;
    vec2 distortionCoords;
} vertexIn;

layout(std140, binding = 0) uniform CameraMatrices {
    mat4 viewMatrix;
    mat4 projectionMatrix;
};

#include "light_block.glsl"
#include "tunables.glsl"

uniform sampler2D reflectionTexture;
uniform sampler2D refractionTexture;
uniform sampler2D waterDistortionDuDvMap;
uniform sampler2D refractionDepthTexture;
uniform float waveAmplitude;
uniform float waveTimeBasedShift;   // wave phase in [0, 1)

layout(location = 0) out vec4 fragColor;

// --- Colour through the water ---
// The light the water itself scatters towards the eye under full noon light: clear turquoise
// where little water lies in front of the floor, deep blue where much does; and over how many
// units of water the eye looks through the one turns into the other.
const vec3 shallowTint = vec3(0.02, 0.36, 0.34);
const vec3 deepTint = vec3(0.005, 0.05, 0.15);
const float deepeningLength = 10.0;
// The share of the floor's light the water swallows per unit the eye looks through it: red
// first, blue last, so the floor turns turquoise and then fades into the water's own colour.
const vec3 absorptionPerUnit = vec3(0.9, 0.26, 0.2);
// Over the first few decimetres the water already filters the floor's light to turquoise and
// scatters its own in its place (sunlight thrown back from the bright floor, mostly), so that a
// wide, very shallow band over the beach reads as clear water with the sand showing through:
// the filter the floor is seen through once the eye looks through well over this many units.
const vec3 shallowFilter = vec3(0.2, 0.8, 0.8);
const float filteringLength = 0.15;
// --- end of colour through the water ---
// The share of light the surface mirrors seen straight down, and the power with which it rises
// to all of it along the surface (Schlick's form): a low eye sees into the water near by and a
// mirror further out.
// The power is 4, taken as two squares below.
const float facingReflectance = 0.05;
// --- Glitter ---
// The sun's mirror image on the water: a wide sheen from the swell of the ripples, and sparks
// from the small ripples of two finer copies of the distortion map, whose normals tilt
// steeply enough to throw the sun to the eye from a long path across the sea.
// Their shininess is 30 and 200, taken as products of repeated squares: pow() costs a logarithm
// and an exponential in every fragment.
const float sheenStrength = 3.0;
const float glitterStrength = 12.0;
const float glitterFlatness = 0.7;

float sheenPower(float cosine)
{
    float p2 = cosine * cosine;
    float p4 = p2 * p2;
    float p8 = p4 * p4;
    float p16 = p8 * p8;
    return p16 * p8 * p4 * p2;
}

float glitterPower(float cosine)
{
    float p2 = cosine * cosine;
    float p4 = p2 * p2;
    float p8 = p4 * p4;
    float p16 = p8 * p8;
    float p32 = p16 * p16;
    float p64 = p32 * p32;
    return p64 * p64 * p64 * p8;
}
// --- end of glitter ---
// --- Foam ---
// Water shallower than this (units, straight down) carries foam, thicker towards the shore,
// in a pattern from a fine copy of the distortion map drifting with the waves: on the beach's
// gentle shelf, a strip about a metre wide.
const float foamDepth = 0.15;
const vec3 foamAlbedo = vec3(0.7, 0.75, 0.75);
// --- end of foam ---

#include "sky_light.glsl"
#include "tone.glsl"

// A ripple direction in [-1, 1]^2 from two samples scrolling in different directions at
// different scales, so the pattern never simply slides.
vec2 ripple()
{
    vec2 coords = vertexIn.distortionCoords;
    // The map's texture skips the sRGB decoding, so these are the offsets stored in the file.
    vec2 first = texture(waterDistortionDuDvMap, vec2(coords.x + waveTimeBasedShift, coords.y)).rg;
    vec2 second = texture(waterDistortionDuDvMap, vec2(-coords.x * 0.8, coords.y * 0.8 + waveTimeBasedShift)).rg;
    return (first + second) - 1.0;
}

// The distortion map at two finer scales, turned and scrolling against each other: the sum of
// their offsets, less a half each, gives the slopes in [-1, 1]^2 of small ripples; the first
// (in z) is also the foam's drifting pattern.
// Two samples vary less in their sum than the three that first made the sparks: spread out
// again, so as many sparks still tilt steeply enough to catch the sun.
const float smallRippleSpread = 1.25;

struct SmallRipples {
    vec2 slope;
    float foamPattern;
};

SmallRipples smallRipples()
{
    vec2 coords = vertexIn.distortionCoords;
    vec2 first = texture(waterDistortionDuDvMap, coords * 5.0 + vec2(2.0, 1.0) * waveTimeBasedShift).rg;
    vec2 second = texture(waterDistortionDuDvMap, vec2(coords.y, -coords.x) * 23.0 + vec2(4.0, 0.0) * waveTimeBasedShift).rg;
    return SmallRipples(smallRippleSpread * ((first + second) - 1.0), first.r);
}

// Share of foam on water this deep (units, straight down): all of it at the shore, spots of it
// further out, where the drifting pattern is high, none from foamDepth on.
float foamCover(float pattern, float verticalDepth)
{
    float threshold = mix(0.25, 0.75, clamp(verticalDepth / foamDepth, 0.0, 1.0));
    return smoothstep(threshold, threshold + 0.15, pattern) * (1.0 - smoothstep(0.6 * foamDepth, foamDepth, verticalDepth));
}

// Keeps a lookup half a texel inside the image it samples: the images repeat, and a linear
// fetch any nearer the edge would blend in the opposite side.
vec2 insideImage(vec2 coords, sampler2D image)
{
    vec2 halfTexel = 0.5 / vec2(textureSize(image, 0));
    return clamp(coords, halfTexel, 1.0 - halfTexel);
}

// Distance from the eye of a window depth value, for the camera's perspective projection.
float eyeDistance(float windowDepth)
{
    float ndcDepth = windowDepth * 2.0 - 1.0;
    return projectionMatrix[3][2] / (ndcDepth + projectionMatrix[2][2]);
}

// --- Shoreline ---
// Water this shallow (world units, straight down) or shallower fades into the floor under it:
// on the beach's gentle shelf, about the last metre before the waterline, wide enough that the
// terrain's facets do not show as teeth of sand along it.
const float shoreFadeDepth = 0.2;

// Texels around a point further apart than this (world units, along the view) do not show
// one stretch of floor.
const float blendableDepthRange = 1.0;

// Where to read the floor seen through the water at a screen point: the point itself where the
// two by two texels a linear lookup blends show one stretch of floor, else the centre of the
// texel among them nearest the eye. The depth image is smaller than the window, so along the
// shore some of those texels may hold the cleared far depth (and the clear colour) where the
// sand above the water was clipped away, or farther floor seen where it was; blended in, that
// reads as deep water and drew a line of full water colour along the shore. A point on the
// water's side of the shore lies between the four texel centres, so at least one of them is on
// that side too and shows the floor under the water.
// The floor's distance from the eye there comes from the same four texels: their linear blend
// or the nearest alone.
struct Floor {
    vec2 coords;
    float distance;
};

Floor floorAt(vec2 screenCoords)
{
    vec2 coords = insideImage(screenCoords, refractionDepthTexture);
    vec2 imageSize = vec2(textureSize(refractionDepthTexture, 0));
    vec2 texelPosition = coords * imageSize - 0.5;
    vec2 lowerLeft = floor(texelPosition);
    // A gather returns the texels (0, 1), (1, 1), (1, 0), (0, 0) of its footprint.
    vec4 depths = textureGather(refractionDepthTexture, coords, 0);
    // At the image's right and top edges the footprint's far texels are the opposite edge's (the
    // images repeat): they stand in for the edge texels beside them, as a clamped lookup reads.
    bvec2 pastEdge = greaterThan(lowerLeft + 1.0, imageSize - 1.0);
    depths.yz = pastEdge.x ? depths.xw : depths.yz;
    depths.xy = pastEdge.y ? depths.wz : depths.xy;
    const vec2 corners[4] = vec2[4](vec2(0.0, 1.0), vec2(1.0, 1.0), vec2(1.0, 0.0), vec2(0.0, 0.0));
    float nearestDepth = depths[0];
    vec2 nearest = corners[0];
    for (int corner = 1; corner < 4; ++corner) {
        if (depths[corner] < nearestDepth) {
            nearestDepth = depths[corner];
            nearest = corners[corner];
        }
    }
    float farthestDepth = max(max(depths.x, depths.y), max(depths.z, depths.w));
    float nearestDistance = eyeDistance(nearestDepth);
    float farthestDistance = eyeDistance(farthestDepth);
    if (farthestDistance < nearestDistance + blendableDepthRange) {
        vec2 blend = texelPosition - lowerLeft;
        float blended = mix(mix(depths.w, depths.z, blend.x), mix(depths.x, depths.y, blend.x), blend.y);
        return Floor(coords, eyeDistance(blended));
    }
    // A linear lookup at a texel's centre reads that texel alone.
    return Floor((clamp(lowerLeft + nearest, vec2(0.0), imageSize - 1.0) + 0.5) / imageSize, nearestDistance);
}

// 0 where the water meets the shore, 1 from shoreFadeDepth of depth on.
float shoreOpacity(float distanceThroughWater, vec3 toEye)
{
    return smoothstep(0.0, shoreFadeDepth, distanceThroughWater * abs(toEye.y));
}
// --- end of shoreline ---

#include "view_modes.glsl"

void main()
{
    vec3 fromEye = vertexIn.worldPosition - cameraPosition.xyz;
    float distanceFromEye = length(fromEye);
    vec3 toEye = -fromEye / distanceFromEye;
    // The reflection image shows the mirrored world through the same camera, so both images
    // are addressed with the fragment's own screen position.
    vec2 screenCoords = vertexIn.clipPosition.xy / vertexIn.clipPosition.w * 0.5 + 0.5;
    Floor seabed = floorAt(screenCoords);
    float surfaceDistance = eyeDistance(gl_FragCoord.z);
    float waterDepth = max(seabed.distance - surfaceDistance, 0.0);
    // Shallow water ripples less, so that its lookups stay on the floor next to the shore.
    float opacity = shoreOpacity(waterDepth, toEye);
    vec2 rippleDirection = ripple() * opacity;
    vec2 lookup = screenCoords + rippleDirection * waveAmplitude;
    vec3 reflection = untoned(texture(reflectionTexture, insideImage(lookup, reflectionTexture)).rgb);
    // The floor seen through the rippled surface is the one whose image is read: the water in
    // front of it, and with it the colour, wobbles with the ripples instead of drawing the
    // floor's contours (the beach's shelf) as straight lines.
    float seenDepth = max(floorAt(lookup).distance - surfaceDistance, 0.0);
    // The water's own colour is daylight it scatters: it follows the sky's light at this hour.
    vec3 waterColor = mix(shallowTint, deepTint, 1.0 - exp(-seenDepth / deepeningLength)) * skyTint.rgb;
    float filtered = 1.0 - exp(-seenDepth / filteringLength);
    vec3 transmitted = exp(-absorptionPerUnit * seenDepth) * mix(vec3(1.0), shallowFilter, filtered);
    vec3 floorColor = untoned(texture(refractionTexture, insideImage(lookup, refractionTexture)).rgb);
    vec3 refraction = mix(waterColor, floorColor, transmitted);

    float grazing = 1.0 - clamp(abs(toEye.y), 0.0, 1.0);
    float grazing2 = grazing * grazing;
    float refractiveShare = (1.0 - facingReflectance) * (1.0 - grazing2 * grazing2);
    vec3 color = mix(reflection, refraction, refractiveShare);

    vec3 fromLight = normalize(vertexIn.worldPosition - lightPosition.xyz);
    SmallRipples small = smallRipples();
    vec2 sparkSlope = rippleDirection + small.slope * opacity;
    vec3 swell = normalize(vec3(sparkSlope.x, rippleFlatness, sparkSlope.y));
    float sheen = sheenPower(max(dot(reflect(fromLight, swell), toEye), 0.0)) * sheenStrength;
    vec3 sparkNormal = normalize(vec3(sparkSlope.x, glitterFlatness, sparkSlope.y));
    float glitter = glitterPower(max(dot(reflect(fromLight, sparkNormal), toEye), 0.0)) * glitterStrength;
    // The shared tone curve rolls the sparks off short of white, so they keep their shape.
    color += lightSpecular.rgb * (sheen + glitter);

    float verticalDepth = seenDepth * abs(toEye.y);
    vec3 foamLight = lightDiffuse.rgb * max(lightPosition.y - vertexIn.worldPosition.y, 0.0) / length(lightPosition.xyz - vertexIn.worldPosition) + lightAmbient.rgb;
    color = mix(color, foamAlbedo * foamLight, foamCover(small.foamPattern, verticalDepth) * opacity);

#ifdef VIEW_MODES
    fragColor = vec4(waterViewColor(reflection, refraction, 1.0 - refractiveShare, swell,
                                    lightSpecular.rgb * (sheen + glitter), waterColor / max(skyTint.rgb, 1e-3),
                                    skyTint.rgb),
                     1.0);
    return;
#endif
    color = mix(color, hazeColor(-toEye), hazeAt(distanceFromEye, cameraPosition.y, vertexIn.worldPosition.y));
    // The floor at the shore is taken as the refraction pass toned it, hazed already: the refraction
    // and depth images have the same size, so the floor's place in one is its place in the other.
    vec3 shoreColor = texture(refractionTexture, seabed.coords).rgb;
    fragColor = vec4(mix(shoreColor, toned(color), opacity), 1.0);
}
