#version 450 core
// Blinn-Phong lighting from the sun and light from the sky, darkened by the shadow map and, when
// asked, by the ambient-occlusion image, and faded into the haze with distance. Writes linear
// colour (the window converts to sRGB) and, as a second output for the occlusion pre-pass, the
// view-space position.

in VertexData {
    vec3 worldPosition;
    vec3 worldNormal;
    vec2 texCoords;
    vec3 viewPosition;
    vec4 lightSpacePosition;
} vertexIn;

#include "light_block.glsl"
#include "tunables.glsl"
#include "surface_cutout.glsl"
#include "surface_detail.glsl"

struct Material {
    sampler2D diffuse;
    vec3 specular;
    float shininess;
};

uniform Material material;
uniform float drawTransparent;   // 0 opaque, 1 fully transparent
uniform int useShadows;
uniform int useVSM;
uniform int useSSAO;
uniform sampler2D shadowMap;
uniform sampler2D ssaoTexture;

layout(location = 0) out vec4 fragColor;
layout(location = 1) out vec3 viewPositionOut;

uniform mat4 lightVPMat;

// Percentage-closer filter: a 4 x 4 grid of bilinear comparisons, 1.5 texels apart, covering
// about as wide a footprint as the variance blur.
const int pcfGridSize = 4;
const float pcfTapSpacing = 1.5;
// Variance test: the least spread of occluder depth assumed (world units); the share of the
// Chebyshev bound cut away is vsmBleedReduction, and shadowDepthBias keeps lit surfaces from
// shadowing themselves (both tunables).
const float vsmMinDeviation = 0.15;
const float receiverSlopeLimit = 10.0;   // tangent of the steepest receiver slope taken as true

// Shadow-map texture coordinates and depth of a point in the light's clip space. The light's
// projection is orthographic, so w is 1.
vec3 shadowMapCoordinates(vec4 lightClip)
{
    return lightClip.xyz * 0.5 + 0.5;
}

float worldUnitsPerShadowTexel()
{
    float ndcPerWorldUnit = length(vec3(lightVPMat[0][0], lightVPMat[1][0], lightVPMat[2][0]));
    return 2.0 / (ndcPerWorldUnit * float(textureSize(shadowMap, 0).x));
}

float shadowDepthPerWorldUnit()
{
    return 0.5 * length(vec3(lightVPMat[0][2], lightVPMat[1][2], lightVPMat[2][2]));
}

// Change of the receiver's shadow-map depth per texel along the map's two axes, from how its
// shadow-map coordinates change across the screen: lets every filter tap compare against the
// receiver's own plane instead of one depth for the whole footprint.
vec2 receiverDepthSlope(vec3 coordinates, float maxSlope)
{
    vec2 mapSize = vec2(textureSize(shadowMap, 0));
    vec3 dx = dFdx(coordinates) * vec3(mapSize, 1.0);
    vec3 dy = dFdy(coordinates) * vec3(mapSize, 1.0);
    float determinant = dx.x * dy.y - dx.y * dy.x;
    // Edge-on to the sun: no usable plane, and such a surface gets no direct light anyway.
    if (abs(determinant) < 1e-6)
        return vec2(0.0);
    vec2 slope = vec2(dy.y * dx.z - dx.y * dy.z, dx.x * dy.z - dy.x * dx.z) / determinant;
    float steepness = length(slope);
    return steepness > maxSlope ? slope * (maxSlope / steepness) : slope;
}

// The tap count comes from a uniform so the loop stays a loop: a rasteriser that runs both
// sides of a branch for a whole group of fragments (llvmpipe does) then leaves it after one
// masked tap when the variance test is in use, instead of paying for all sixteen.
float percentageCloserVisibility(vec3 coordinates, vec2 depthSlope, int tapCount)
{
    vec2 mapSize = vec2(textureSize(shadowMap, 0));
    float lit = 0.0;
    for (int tap = 0; tap < tapCount; ++tap) {
        int row = tap / pcfGridSize;
        int column = tap % pcfGridSize;
        vec2 tapOffset = (vec2(column, row) - 0.5 * float(pcfGridSize - 1)) * pcfTapSpacing;
        vec2 texelPosition = coordinates.xy * mapSize + tapOffset - 0.5;
        vec2 lowerTexel = floor(texelPosition);
        vec2 blend = texelPosition - lowerTexel;
        // Gathering at the shared corner of the four texels leaves no doubt which they are;
        // components come as (left, top), (right, top), (right, bottom), (left, bottom).
        vec4 occluderDepths = textureGather(shadowMap, (lowerTexel + 1.0) / mapSize, 0);
        vec2 lowerLeftCentre = tapOffset - blend;
        vec4 planeRise = vec4(dot(depthSlope, lowerLeftCentre + vec2(0.0, 1.0)),
                              dot(depthSlope, lowerLeftCentre + vec2(1.0, 1.0)),
                              dot(depthSlope, lowerLeftCentre + vec2(1.0, 0.0)),
                              dot(depthSlope, lowerLeftCentre));
        // The receiver's plane is followed only towards the sun: where it falls away, a
        // neighbouring surface of a hollow may stand above the plane without hiding the point.
        vec4 receiverDepths = coordinates.z + min(planeRise, vec4(0.0));
        vec4 texelLit = step(receiverDepths, occluderDepths);
        lit += mix(mix(texelLit.w, texelLit.z, blend.x), mix(texelLit.x, texelLit.y, blend.x), blend.y);
    }
    return lit / float(pcfGridSize * pcfGridSize);
}

float varianceVisibility(vec3 coordinates, float depthPerWorldUnit)
{
    vec2 moments = texture(shadowMap, coordinates.xy).rg;
    if (coordinates.z <= moments.x)
        return 1.0;
    float minVariance = vsmMinDeviation * depthPerWorldUnit;
    float variance = max(moments.y - moments.x * moments.x, minVariance * minVariance);
    float distanceToMean = coordinates.z - moments.x;
    float upperBound = variance / (variance + distanceToMean * distanceToMean);
    return clamp((upperBound - vsmBleedReduction) / (1.0 - vsmBleedReduction), 0.0, 1.0);
}

// Share of the sun's light that reaches this point: 1 lit, 0 in full shadow.
float sunVisibility(vec3 normal, vec3 toLight)
{
    if (useShadows == 0)
        return 1.0;
    float texelSize = worldUnitsPerShadowTexel();
    float depthPerWorldUnit = shadowDepthPerWorldUnit();
    vec3 coordinates = shadowMapCoordinates(vertexIn.lightSpacePosition);
    // Screen-space derivatives are taken before any branch that differs between fragments; the
    // variance test has no use for the slope, and its branch is the same for all of them.
    vec2 depthSlope = useVSM == 1 ? vec2(0.0)
                                  : receiverDepthSlope(coordinates, receiverSlopeLimit * texelSize * depthPerWorldUnit);

    // Look up from a point lifted off the surface, further where the sun grazes it, so the
    // surface's own texels do not shade it.
    float cosine = clamp(dot(normal, toLight), 0.0, 1.0);
    float sine = sqrt(1.0 - cosine * cosine);
    vec3 normalOffset = normal * texelSize * (0.5 + 1.5 * sine);
    coordinates += 0.5 * (lightVPMat * vec4(normalOffset, 0.0)).xyz;
    coordinates.z -= shadowDepthBias * depthPerWorldUnit;

    // Nothing outside the light's box was drawn into the map, so nothing there casts a shadow.
    if (any(lessThan(coordinates, vec3(0.0))) || any(greaterThan(coordinates, vec3(1.0))))
        return 1.0;
    if (useVSM == 1)
        return varianceVisibility(coordinates, depthPerWorldUnit);
    return percentageCloserVisibility(coordinates, depthSlope, useVSM == 1 ? 0 : pcfGridSize * pcfGridSize);
}

#include "sky_light.glsl"
#include "fire_light.glsl"
#include "tone.glsl"

// Light from the sky above and from the sunlit ground below, in place of one flat ambient term:
// faces turned up catch the sky's light (the sun's ambient, a little cooled by the sky's own
// colour), faces turned down the ground's bounce of the sun.
const vec3 groundAlbedo = vec3(0.30, 0.26, 0.18);
const float skyLightStrength = 1.15;
const float skyColorShare = 0.2;
const float groundBounceStrength = 0.6;

vec3 hemisphereLight(vec3 normal)
{
    vec3 skyColor = 0.6 * mix(paintedHorizon, paintedZenith, 0.5) * skyTint.rgb + 0.3 * twilight * twilightColor;
    vec3 fromSky = skyLightStrength * mix(lightAmbient.rgb, skyColor, skyColorShare);
    vec3 fromGround = groundBounceStrength * groundAlbedo * lightDiffuse.rgb;
    return mix(fromGround, fromSky, 0.5 + 0.5 * normal.y);
}

// Share of the ambient light that reaches this point.
float ambientVisibility()
{
    if (useSSAO == 0)
        return 1.0;
    return texelFetch(ssaoTexture, ivec2(gl_FragCoord.xy), 0).r;
}

#include "view_modes.glsl"

// Set for each draw: 1 for a surface whose texture has cut-outs (leaves, needles), a thin sheet
// that lets a share of the sun's light through to its shaded side.
uniform int thinSurface;
const float sheetTransmission = 0.35;

void main()
{
    vec4 surfaceTexel = texture(material.diffuse, vertexIn.texCoords);
    vec3 normal = normalize(vertexIn.worldNormal);
    vec3 toLight = normalize(lightPosition.xyz - vertexIn.worldPosition);
    vec3 fromEye = vertexIn.worldPosition - cameraPosition.xyz;
    float distanceFromEye = length(fromEye);
    vec3 toEye = -fromEye / distanceFromEye;
    // Both sides of two-sided surfaces are lit as seen; the cards of the trees' crowns keep
    // normals that point out of the crown on both sides.
    if (!gl_FrontFacing && thinSurface == 0)
        normal = -normal;

    SurfaceDetail detail = fineDetail(material.diffuse, vertexIn.texCoords, normal, vertexIn.worldPosition,
                                      distanceFromEye);
    if (isCutAway(surfaceTexel.a))
        discard;
    vec3 albedo = surfaceTexel.rgb * detail.brightness;
    normal = detail.normal;
    float gloss = glossFromAlpha(surfaceTexel.a);

    float facing = dot(normal, toLight);
    float diffuseTerm = max(facing, 0.0) + (thinSurface == 1 ? sheetTransmission * max(-facing, 0.0) : 0.0);
    vec3 halfway = normalize(toLight + toEye);
    float shininess = max(material.shininess * gloss, 1.0);
    float specularTerm = facing > 0.0 ? pow(max(dot(normal, halfway), 0.0), shininess) : 0.0;

    float visibility = sunVisibility(normal, toLight);
#ifdef VIEW_MODES
    vec3 surfaceAlbedo = albedo;
    albedo = viewedAlbedo(albedo);
#endif
    // Occlusion scales the whole lit colour: a hemmed-in point also catches less of the light
    // scattered around it than the direct term alone would say.
    vec3 color = ((hemisphereLight(normal) + campfireLight(vertexIn.worldPosition, normal)) * albedo
                  + visibility * (lightDiffuse.rgb * diffuseTerm * albedo
                                  + lightSpecular.rgb * specularTerm * gloss * material.specular))
               * ambientVisibility();
#ifdef VIEW_MODES
    fragColor = vec4(sceneViewColor(surfaceAlbedo, color, normal, visibility, ambientVisibility()), 1.0);
    viewPositionOut = vertexIn.viewPosition;
    return;
#endif
    color = mix(color, hazeColor(-toEye), hazeAt(distanceFromEye, cameraPosition.y, vertexIn.worldPosition.y));

    fragColor = vec4(toned(color), 1.0 - drawTransparent);
    viewPositionOut = vertexIn.viewPosition;
}
