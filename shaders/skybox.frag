#version 450 core
// The sky: the painted noon sky, darkened and tinted with the time of day, its clouds fading
// into the night, and turning into the haze around the horizon.

in vec3 skyDirection;

#include "light_block.glsl"

uniform samplerCube skybox;
uniform mat4 projMat;

layout(location = 0) out vec4 fragColor;

#include "sky_light.glsl"
#include "tone.glsl"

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
    fragColor = vec4(toned(mix(sky, hazeColor(direction), haze)), 1.0);
}
