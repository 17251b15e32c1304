#version 450 core
// Ambient occlusion from the scene's view-space positions: each kernel vector points to a spot
// in the hemisphere above the surface point; the visible surface at that spot on the screen
// hems the point in when it rises above the point's tangent plane close by. Writes the share
// of light left: 1 where nothing hems the point in.

in vec2 uv;

// The sample vectors as packed x, y, z triples. A std140 array of vec4 has the same tight
// 16-byte stride as the packed floats, where an array of float or vec3 would not.
layout(std140) uniform RandomVectors {
    vec4 packedVectors[24];
};

uniform mat4 projMat;
uniform int random_vector_array_size;
uniform sampler2D viewPosTexture;
#include "tunables.glsl"

layout(location = 0) out float openness;

const int maxKernelSize = 32;          // what packedVectors holds
// Surfaces rising less steeply than this above the tangent plane do not count: gentle
// undulations of open ground and the noise of half-float positions stay unshaded.
const float angleBias = 0.14;
// Mean occlusion (rise above the tangent plane, per sample) up to openShare reads as open;
// from there the point darkens until closedShare, where it keeps 1 - occlusionStrength of its
// light.
const float openShare = 0.003;
const float closedShare = 0.012;
const float twoPi = 6.28318530718;

// The pre-pass clears with the sun's colour, so empty pixels hold a small or positive z;
// visible geometry lies at least the camera's near distance (0.2) in front of the camera.
bool isEmpty(vec3 position)
{
    return position.z > -0.1;
}

float packedComponent(int index)
{
    return packedVectors[index / 4][index % 4];
}

vec3 kernelVector(int index)
{
    int first = 3 * index;
    return vec3(packedComponent(first), packedComponent(first + 1), packedComponent(first + 2));
}

vec3 positionAt(ivec2 pixel)
{
    ivec2 lastPixel = textureSize(viewPosTexture, 0) - 1;
    return texelFetch(viewPosTexture, clamp(pixel, ivec2(0), lastPixel), 0).xyz;
}

// The surface's normal from the positions around the pixel. The terrain is a mesh of flat
// facets, and the kernel reaches over the creases between them: a normal of one facet alone
// would see the next facet of a hollow rise above its plane and shade a line along every
// crease. So the normal spans the kernel's own footprint on screen, from neighbours on both
// sides, and stands for the surface the samples see, not its facets. Where a wide step would
// cross a silhouette, a short one to the neighbour nearer in depth takes its place (half floats
// leave one-pixel steps too coarse).
const int shortReach = 4;
const int longestReach = 48;
// Steps on either side whose depths differ by less than this share of their sum continue one
// surface.
const float continuousDepthShare = 0.25;

// Pixels on screen that the kernel's radius covers at this point.
int footprintReach(vec3 centre)
{
    float pixelsPerUnit = projMat[1][1] * 0.5 * float(textureSize(viewPosTexture, 0).y) / max(-centre.z, 1e-3);
    return clamp(int(occlusionRadius * pixelsPerUnit), shortReach, longestReach);
}

// One axis's step along the surface between the neighbours `reach` pixels away on either side,
// of those inside the image (at the image's edge the outer one would be the pixel itself, a step
// of nothing); where the two sides do not continue one surface, the step to the side nearer in
// depth, and `continuous` turns false.
vec3 stepAlong(ivec2 pixel, ivec2 axis, vec3 centre, int reach, out bool continuous)
{
    ivec2 lastPixel = textureSize(viewPosTexture, 0) - 1;
    ivec2 ahead = min(pixel + reach * axis, lastPixel);
    ivec2 behind = max(pixel - reach * axis, ivec2(0));
    vec3 forward = positionAt(ahead) - centre;
    vec3 backward = centre - positionAt(behind);
    continuous = true;
    if (ahead == pixel)
        return backward;
    if (behind == pixel)
        return forward;
    if (abs(forward.z - backward.z) < continuousDepthShare * (abs(forward.z) + abs(backward.z)))
        return forward + backward;
    continuous = false;
    return abs(forward.z) < abs(backward.z) ? forward : backward;
}

vec3 surfaceNormal(ivec2 pixel, vec3 centre)
{
    bool continuousX, continuousY;
    int reach = footprintReach(centre);
    vec3 alongX = stepAlong(pixel, ivec2(1, 0), centre, reach, continuousX);
    vec3 alongY = stepAlong(pixel, ivec2(0, 1), centre, reach, continuousY);
    if (!continuousX)
        alongX = stepAlong(pixel, ivec2(1, 0), centre, shortReach, continuousX);
    if (!continuousY)
        alongY = stepAlong(pixel, ivec2(0, 1), centre, shortReach, continuousY);
    vec3 normal = cross(alongX, alongY);
    // A lone pixel has no usable neighbours: let it face the camera.
    return dot(normal, normal) > 1e-12 ? normalize(normal) : normalize(-centre);
}

// Interleaved gradient noise: neighbouring pixels get well spread values, which the blur
// then averages away.
float pixelNoise(vec2 pixel)
{
    return fract(52.9829189 * fract(dot(pixel, vec2(0.06711056, 0.00583715))));
}

vec3 rotateAbout(vec3 axis, vec3 vector, float angle)
{
    float c = cos(angle);
    float s = sin(angle);
    return vector * c + cross(axis, vector) * s + axis * dot(axis, vector) * (1.0 - c);
}

void main()
{
    ivec2 pixel = ivec2(gl_FragCoord.xy);
    vec3 position = positionAt(pixel);
    if (isEmpty(position)) {
        openness = 1.0;
        return;
    }
    vec3 normal = surfaceNormal(pixel, position);
    float angle = twoPi * pixelNoise(gl_FragCoord.xy);
    vec2 imageSize = vec2(textureSize(viewPosTexture, 0));

    // Each kernel vector picks a spot within the radius; the visible surface there hems the
    // point in by how steeply it rises above the tangent plane, fading out with distance so
    // that a nearer object's silhouette casts no halo on the ground behind it.
    int sampleCount = clamp(random_vector_array_size, 0, maxKernelSize);
    float occlusion = 0.0;
    for (int i = 0; i < sampleCount; ++i) {
        // Squaring the length gathers the samples towards the point, where contact shading is.
        vec3 kernel = kernelVector(i);
        vec3 offset = rotateAbout(normal, kernel * length(kernel), angle);
        if (dot(offset, normal) < 0.0)
            offset = -offset;
        vec4 clip = projMat * vec4(position + offset * occlusionRadius, 1.0);
        if (clip.w <= 0.0)
            continue;
        vec2 sampleUv = clip.xy / clip.w * 0.5 + 0.5;
        if (any(lessThan(sampleUv, vec2(0.0))) || any(greaterThan(sampleUv, vec2(1.0))))
            continue;
        vec3 surface = positionAt(ivec2(sampleUv * imageSize));
        if (isEmpty(surface))
            continue;
        vec3 toSurface = surface - position;
        float distance = length(toSurface);
        if (distance < 1e-4)
            continue;
        float rise = dot(toSurface / distance, normal) - angleBias;
        float nearness = 1.0 - smoothstep(0.5 * occlusionRadius, occlusionRadius, distance);
        occlusion += max(rise, 0.0) * nearness;
    }
    float share = sampleCount > 0 ? occlusion / float(sampleCount) : 0.0;
    openness = 1.0 - occlusionStrength * smoothstep(openShare, closedShare, share);
}
