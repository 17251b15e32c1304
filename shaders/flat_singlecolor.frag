#version 450 core
// One colour, times the sun's own: the sun's disc (white) takes the sun's hue and fades into
// the night sky as the light goes, and so does its light in the beam image; the black of the
// beam occluders stays black.

layout(std140, binding = 1) uniform LightValues {
    vec4 lightPosition;
    vec4 lightAmbient;
    vec4 lightDiffuse;
    vec4 lightSpecular;
    vec4 cameraPosition;
};

uniform vec3 color;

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

vec3 sunDiscColor()
{
    vec3 light = lightDiffuse.rgb;
    vec3 hue = light / max(max(light.r, light.g), max(light.b, 1e-4));
    float day = daylight();
    return mix(hue, vec3(1.0), 0.3 + 0.5 * day) * (0.15 + 0.85 * smoothstep(0.0, 0.35, day));
}

void main()
{
    fragColor = vec4(color * sunDiscColor(), 1.0);
}
