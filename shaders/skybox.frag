#version 450 core
// The sky: the painted noon sky, darkened and tinted with the time of day, its clouds fading
// into the night, and turning into the haze around the horizon.

in vec3 skyDirection;

// light block: begin. These lines are the same in every shader that holds them (a test compares).
// The sun, the eye, and the sky's light at this hour: the last ones are the same everywhere in a
// frame, so they are worked out once on the processor, not again for every fragment.
layout(std140, binding = 1) uniform LightValues {
    vec4 lightPosition;
    vec4 lightAmbient;
    vec4 lightDiffuse;
    vec4 lightSpecular;
    vec4 cameraPosition;
    vec4 skyTint;    // what the sky's images, painted for noon, are multiplied by at this hour
    vec4 sunHue;     // the sun's colour against noon's
    vec4 eyeToSun;   // unit length
    vec4 sunDisc;    // what the sun's disc is multiplied by: its hue, fading into the night sky
    float daylight;  // 0 under the night's colour, 1 under noon's
    float twilight;  // 1 in the light of dawn or dusk, 0 at night and by full day
};
// light block: end

uniform samplerCube skybox;
uniform mat4 projMat;

layout(location = 0) out vec4 fragColor;

// sky light: begin. These lines are the same in every shader that holds them (a test compares).
// The sky's light in a direction: the sky at this hour, and at dawn and dusk a warm glow around
// the sun along the horizon. Distance fades everything towards the sky's colour at the horizon,
// so the scene, the water and the sky meet there without an edge.
// The painted sky (linear): its horizon, its horizon on the sun's side (-z) and its zenith.
const vec3 paintedHorizon = vec3(0.578, 0.701, 0.807);
const vec3 paintedSunSideHorizon = vec3(0.760, 0.760, 0.716);
const vec3 paintedZenith = vec3(0.045, 0.175, 0.552);
const vec3 twilightColor = vec3(1.0, 0.36, 0.09);
// Haze: none nearer than the island's far shore seen from the sea, all of it before the camera's
// far plane (600).
const float hazeStart = 150.0;
const float hazeEnd = 580.0;

// The glow of dawn and dusk in a direction (unit length) from the eye.
vec3 twilightGlow(vec3 direction)
{
    float nearSun = max(dot(direction, eyeToSun.xyz), 0.0);
    float nearHorizon = 1.0 - smoothstep(0.0, 0.35, abs(direction.y));
    // The 24th power by squaring: pow() costs a logarithm and an exponential in every fragment.
    float nearSun2 = nearSun * nearSun;
    float nearSun8 = nearSun2 * nearSun2 * nearSun2 * nearSun2;
    float glow = 0.45 * nearSun8 * nearSun8 * nearSun8 + 0.4 * nearSun2 * nearHorizon;
    return twilightColor * (twilight * glow);
}

// The painted horizon in a direction: brighter and paler on the sun's side.
vec3 paintedHorizonToward(vec3 direction)
{
    return mix(paintedHorizon, paintedSunSideHorizon, 0.6 * smoothstep(0.2, 1.0, -direction.z));
}

// The haze at the horizon seen in a direction (unit length) from the eye.
vec3 hazeColor(vec3 direction)
{
    return paintedHorizonToward(direction) * skyTint.rgb + twilightGlow(direction);
}

// Share of the haze between the eye and a point this far away. It grows evenly with the inverse
// distance, which is how the ground's distance runs up the screen towards the horizon: the haze
// rises smoothly there instead of standing as a wall.
float hazeAt(float distance)
{
    return 1.0 - smoothstep(1.0 / hazeEnd, 1.0 / hazeStart, 1.0 / max(distance, 1e-3));
}
// sky light: end

float luminanceOf(vec3 color)
{
    return dot(color, vec3(0.2126, 0.7152, 0.0722));
}

// The painted sky without its clouds: all that shows of them at night is a trace.
vec3 cloudlessSky(vec3 direction)
{
    return mix(paintedHorizonToward(direction), paintedZenith, 0.85 * pow(abs(direction.y), 0.55));
}

void main()
{
    vec3 direction = normalize(skyDirection);
    vec3 painted = texture(skybox, skyDirection).rgb;
    vec3 cloudless = cloudlessSky(direction);
    // Clouds catch the glow of dawn and dusk.
    float cloud = clamp(luminanceOf(painted - cloudless) * 2.0, 0.0, 1.0);
    vec3 sky = mix(cloudless, painted, 0.15 + 0.85 * daylight) * skyTint.rgb + twilightGlow(direction) * (1.0 + cloud);
    // Below the horizon the sky shows where the water ends, at the camera's far plane: the haze
    // reaches down that far. Further down the sky's painted reflection in the sea shows, which is
    // what the water's reflection image takes from the sky.
    float farPlane = projMat[3][2] / (projMat[2][2] + 1.0);
    float waterEnd = -max(cameraPosition.y, 1.0) / farPlane;
    float haze = smoothstep(1.6 * waterEnd - 0.01, 1.1 * waterEnd, direction.y) * (1.0 - smoothstep(0.0, 0.06, direction.y));
    fragColor = vec4(mix(sky, hazeColor(direction), haze), 1.0);
}
