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

// --- Stars ---
// The directions of the sky are cut into the cells of a grid around the eye; a few cells hold a
// star, at a place and of a brightness hashed from the cell, so every star keeps its place in the
// sky. They come out as the daylight goes, above the horizon's haze and where no cloud hides them.
const float starCellsPerUnit = 60.0;
const float starShare = 0.025;        // of the cells that hold a star
const float starRadius = 0.0032;      // radians: about a pixel at 800 x 500
const vec3 starColor = vec3(0.85, 0.9, 1.0);

vec3 cellHash(vec3 cell)
{
    vec3 p = fract(cell * vec3(0.1031, 0.1030, 0.0973));
    p += dot(p, p.yxz + 33.33);
    return fract((p.xxy + p.yxx) * p.zyx);
}

// The light of the star near a direction (unit length), if its cell holds one.
float starLight(vec3 direction)
{
    vec3 cell = floor(direction * starCellsPerUnit);
    vec3 chance = cellHash(cell);
    if (chance.x > starShare)
        return 0.0;
    // Kept clear of the cell's walls, so no star is cut by them; its place within the cell comes
    // from the same hash, spread out again, in place of a second one.
    vec3 star = normalize(cell + 0.3 + 0.4 * fract(chance.yzx * 37.0 + chance.zxy * 11.0));
    float offCentre = length(direction - star);
    return (0.25 + 0.75 * chance.y * chance.y) * (1.0 - smoothstep(0.4 * starRadius, starRadius, offCentre));
}
// --- end of stars ---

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
    float starVisibility = (1.0 - smoothstep(0.0, 0.3, daylight)) * smoothstep(0.03, 0.2, direction.y) * (1.0 - cloud);
    sky += starColor * (starLight(direction) * starVisibility);
    fragColor = vec4(toned(mix(sky, hazeColor(direction), haze)), 1.0);
}
