#version 450 core
// The sky: the painted noon sky, darkened and tinted with the time of day, its clouds fading
// into the night, and turning into the haze around the horizon.

in vec3 skyDirection;

layout(std140, binding = 1) uniform LightValues {
    vec4 lightPosition;
    vec4 lightAmbient;
    vec4 lightDiffuse;
    vec4 lightSpecular;
    vec4 cameraPosition;
};

uniform samplerCube skybox;
uniform mat4 projMat;

layout(location = 0) out vec4 fragColor;

// daylight: begin. These lines are the same in every shader that holds them (a test compares).
// How much daylight the sun's colour in the light block brings: 0 under the night's colour,
// 1 under noon's. The sun's colours are the day's: night (0.1, 0.1, 0.2), noon (0.7, 0.7, 0.5).
const float nightLuminance = 0.1072;
const float noonLuminance = 0.6856;

float luminanceOf(vec3 color)
{
    return dot(color, vec3(0.2126, 0.7152, 0.0722));
}

float daylight()
{
    return clamp((luminanceOf(lightDiffuse.rgb) - nightLuminance) / (noonLuminance - nightLuminance), 0.0, 1.0);
}
// daylight: end

// sky light: begin. These lines are the same in every shader that holds them (a test compares).
// The sky's light at the time of day. The sky's images are painted for noon; the day darkens
// them and lends them part of the sun's hue, and at dawn and dusk a warm glow spreads around the
// sun along the horizon. Distance fades everything towards the sky's colour at the horizon, so
// the scene, the water and the sky meet there without an edge.
const vec3 noonSunColor = vec3(0.7, 0.7, 0.5);
// The painted sky (linear): its horizon, its horizon on the sun's side (-z) and its zenith.
const vec3 paintedHorizon = vec3(0.578, 0.701, 0.807);
const vec3 paintedSunSideHorizon = vec3(0.760, 0.760, 0.716);
const vec3 paintedZenith = vec3(0.045, 0.175, 0.552);
const vec3 twilightColor = vec3(1.0, 0.36, 0.09);
// Haze: none nearer than the island's far shore seen from the sea, all of it before the camera's
// far plane (600).
const float hazeStart = 150.0;
const float hazeEnd = 580.0;

// 1 while the sun's light is that of dawn or dusk, 0 at night and by full day.
float twilight()
{
    float light = daylight();
    return smoothstep(0.03, 0.18, light) * (1.0 - smoothstep(0.35, 0.7, light));
}

// What the noon sky is multiplied by at this time of day: a little light stays at night, and
// dawn and dusk keep more of it than the sun's colour alone would.
vec3 skyTint()
{
    float brightness = 0.12 + 0.88 * pow(daylight(), 0.6);
    vec3 hue = lightDiffuse.rgb / noonSunColor;
    return brightness * mix(vec3(1.0), hue / max(luminanceOf(hue), 1e-4), 0.15);
}

// The glow of dawn and dusk in a direction (unit length) from the eye.
vec3 twilightGlow(vec3 direction)
{
    vec3 toSun = normalize(lightPosition.xyz - cameraPosition.xyz);
    float nearSun = max(dot(direction, toSun), 0.0);
    float nearHorizon = 1.0 - smoothstep(0.0, 0.35, abs(direction.y));
    float glow = 0.45 * pow(nearSun, 24.0) + 0.4 * nearSun * nearSun * nearHorizon;
    return twilightColor * (twilight() * glow);
}

// The painted horizon in a direction: brighter and paler on the sun's side.
vec3 paintedHorizonToward(vec3 direction)
{
    return mix(paintedHorizon, paintedSunSideHorizon, 0.6 * smoothstep(0.2, 1.0, -direction.z));
}

// The haze at the horizon seen in a direction (unit length) from the eye.
vec3 hazeColor(vec3 direction)
{
    return paintedHorizonToward(direction) * skyTint() + twilightGlow(direction);
}

// Share of the haze between the eye and a point this far away. It grows evenly with the inverse
// distance, which is how the ground's distance runs up the screen towards the horizon: the haze
// rises smoothly there instead of standing as a wall.
float hazeAt(float distance)
{
    return 1.0 - smoothstep(1.0 / hazeEnd, 1.0 / hazeStart, 1.0 / max(distance, 1e-3));
}
// sky light: end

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
    vec3 sky = mix(cloudless, painted, 0.15 + 0.85 * daylight()) * skyTint() + twilightGlow(direction) * (1.0 + cloud);
    // Below the horizon the sky shows where the water ends, at the camera's far plane: the haze
    // reaches down that far. Further down the sky's painted reflection in the sea shows, which is
    // what the water's reflection image takes from the sky.
    float farPlane = projMat[3][2] / (projMat[2][2] + 1.0);
    float waterEnd = -max(cameraPosition.y, 1.0) / farPlane;
    float haze = smoothstep(1.6 * waterEnd - 0.01, 1.1 * waterEnd, direction.y) * (1.0 - smoothstep(0.0, 0.06, direction.y));
    fragColor = vec4(mix(sky, hazeColor(direction), haze), 1.0);
}
