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

// Colour of the water itself under full noon light; how much of the sea floor it swallows
// right at the surface and per unit of water in front of the floor.
const vec3 waterTint = vec3(0.02, 0.16, 0.22);
const float surfaceAbsorption = 0.2;
const float absorptionPerUnit = 0.15;
// Larger: the water turns into a mirror only at flatter view angles.
const float fresnelPower = 1.5;
const float highlightShininess = 40.0;
const float highlightStrength = 0.6;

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
// Water this shallow (world units, straight down) or shallower fades into the floor under it.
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
vec2 floorCoords(vec2 screenCoords)
{
    vec2 coords = insideImage(screenCoords, refractionDepthTexture);
    vec2 imageSize = vec2(textureSize(refractionDepthTexture, 0));
    vec2 lowerLeft = floor(coords * imageSize - 0.5);
    // A gather returns the texels (0, 1), (1, 1), (1, 0), (0, 0) of its footprint.
    vec4 depths = textureGather(refractionDepthTexture, coords, 0);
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
    if (eyeDistance(farthestDepth) < eyeDistance(nearestDepth) + blendableDepthRange)
        return coords;
    // A linear lookup at a texel's centre reads that texel alone.
    return (clamp(lowerLeft + nearest, vec2(0.0), imageSize - 1.0) + 0.5) / imageSize;
}

// 0 where the water meets the shore, 1 from shoreFadeDepth of depth on.
float shoreOpacity(float distanceThroughWater, vec3 toEye)
{
    return smoothstep(0.0, shoreFadeDepth, distanceThroughWater * abs(toEye.y));
}
// --- end of shoreline ---

void main()
{
    vec3 fromEye = vertexIn.worldPosition - cameraPosition.xyz;
    float distanceFromEye = length(fromEye);
    vec3 toEye = -fromEye / distanceFromEye;
    // The reflection image shows the mirrored world through the same camera, so both images
    // are addressed with the fragment's own screen position.
    vec2 screenCoords = vertexIn.clipPosition.xy / vertexIn.clipPosition.w * 0.5 + 0.5;
    vec2 seabed = floorCoords(screenCoords);
    float floorDepth = texture(refractionDepthTexture, seabed).r;
    float floorDistance = eyeDistance(floorDepth);
    float waterDepth = max(floorDistance - eyeDistance(gl_FragCoord.z), 0.0);
    // Shallow water ripples less, so that its lookups stay on the floor next to the shore.
    float opacity = shoreOpacity(waterDepth, toEye);
    vec2 rippleDirection = ripple() * opacity;
    vec2 lookup = screenCoords + rippleDirection * waveAmplitude;
    vec3 reflection = untoned(texture(reflectionTexture, insideImage(lookup, reflectionTexture)).rgb);
    // The water's own colour follows the daylight, as the images it mixes do.
    vec3 waterColor = waterTint * sunHue.rgb;
    float absorbed = 1.0 - (1.0 - surfaceAbsorption) * exp(-absorptionPerUnit * waterDepth);
    vec3 floorColor = untoned(texture(refractionTexture, insideImage(lookup, refractionTexture)).rgb);
    vec3 refraction = mix(floorColor, waterColor, absorbed);

    float refractiveShare = pow(clamp(abs(toEye.y), 0.0, 1.0), 1.0 / fresnelPower);
    vec3 color = mix(reflection, refraction, refractiveShare);

    vec3 normal = normalize(vec3(rippleDirection.x, rippleFlatness, rippleDirection.y));
    vec3 fromLight = normalize(vertexIn.worldPosition - lightPosition.xyz);
    vec3 mirrored = reflect(fromLight, normal);
    float highlight = pow(max(dot(mirrored, toEye), 0.0), highlightShininess) * highlightStrength;
    color += lightSpecular.rgb * highlight;

    // The refraction and depth images have the same size, so the floor's place in one is its
    // place in the other.
    vec3 shoreColor = untoned(texture(refractionTexture, seabed).rgb);
    color = mix(shoreColor, color, opacity);
    color = mix(color, hazeColor(-toEye), hazeAt(distanceFromEye, cameraPosition.y, vertexIn.worldPosition.y));
    fragColor = vec4(toned(color), 1.0);
}
