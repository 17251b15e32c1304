#version 450 core
// Water: the reflection and refraction images at this fragment's place on screen, shifted by
// two scrolling samples of the DuDv map, mixed by a Fresnel term, tinted, with the sun's
// highlight on the rippled surface.

in VertexData {
    vec4 clipPosition;
    vec3 worldPosition;
    vec2 distortionCoords;
} vertexIn;

layout(std140, binding = 0) uniform CameraMatrices {
    mat4 viewMatrix;
    mat4 projectionMatrix;
};

layout(std140, binding = 1) uniform LightValues {
    vec4 lightPosition;
    vec4 lightAmbient;
    vec4 lightDiffuse;
    vec4 lightSpecular;
    vec4 cameraPosition;
};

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
const vec3 noonLight = vec3(0.7, 0.7, 0.5);
// Larger: the ripples tilt the normal less.
const float rippleFlatness = 4.0;
// Larger: the water turns into a mirror only at flatter view angles.
const float fresnelPower = 1.5;
const float highlightShininess = 40.0;
const float highlightStrength = 0.6;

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

void main()
{
    // The reflection image shows the mirrored world through the same camera, so both images
    // are addressed with the fragment's own screen position.
    vec2 screenCoords = vertexIn.clipPosition.xy / vertexIn.clipPosition.w * 0.5 + 0.5;
    vec2 rippleDirection = ripple();
    vec2 lookup = screenCoords + rippleDirection * waveAmplitude;
    vec3 reflection = texture(reflectionTexture, insideImage(lookup, reflectionTexture)).rgb;
    // The water's own colour follows the daylight, as the images it mixes do.
    vec3 waterColor = waterTint * lightDiffuse.rgb / noonLight;
    float waterDepth = max(eyeDistance(texture(refractionDepthTexture, insideImage(screenCoords, refractionDepthTexture)).r) - eyeDistance(gl_FragCoord.z),
                           0.0);
    float absorbed = 1.0 - (1.0 - surfaceAbsorption) * exp(-absorptionPerUnit * waterDepth);
    vec3 refraction = mix(texture(refractionTexture, insideImage(lookup, refractionTexture)).rgb, waterColor, absorbed);

    vec3 toEye = normalize(cameraPosition.xyz - vertexIn.worldPosition);
    float refractiveShare = pow(clamp(abs(toEye.y), 0.0, 1.0), 1.0 / fresnelPower);
    vec3 color = mix(reflection, refraction, refractiveShare);

    vec3 normal = normalize(vec3(rippleDirection.x, rippleFlatness, rippleDirection.y));
    vec3 fromLight = normalize(vertexIn.worldPosition - lightPosition.xyz);
    vec3 mirrored = reflect(fromLight, normal);
    float highlight = pow(max(dot(mirrored, toEye), 0.0), highlightShininess) * highlightStrength;
    color += lightSpecular.rgb * highlight;

    fragColor = vec4(color, 1.0);
}
