// Exposure and tone curve, shared by every shader that writes the scene's light into the frame
// (the scene, the water, the sky). Light is raised to a slight power and scaled by the exposure up
// to the knee, so the ground's colours keep their balance; above it each channel rolls off towards
// white, so bright sky and sunlit sand keep their shading instead of
// clipping. What is added to the frame afterwards (beams, smoke, the sun's disc) is not toned.
// Included after light_block.glsl, whose daylight it reads. The exposure opens up with the
// daylight: by day it lifts the ground out of the sky's glare, at night it leaves the dark as it
// is, and the dark's quick brightening after midnight is not made steeper.
const float dayExposure = 1.8;
const float nightExposure = 1.0;
const float toneContrast = 1.1; // a power on the light: deepens shade, keeps bright ground bright
const float toneKnee = 0.8;
// What the curve rolls off towards: a little short of white, so the sun's disc, drawn in full
// white after the curve, always stands out of the brightest sky around it.
const float toneWhite = 0.95;

float toneExposure()
{
    return mix(nightExposure, dayExposure, smoothstep(0.1, 0.6, daylight));
}

vec3 toned(vec3 linearColor)
{
    vec3 exposed = pow(max(linearColor, 0.0), vec3(toneContrast)) * toneExposure();
    vec3 aboveKnee = max(exposed - toneKnee, 0.0);
    vec3 rolledOff = toneKnee + (toneWhite - toneKnee) * (1.0 - exp(-aboveKnee / (toneWhite - toneKnee)));
    return min(exposed, rolledOff);
}

// The scene's linear light from a toned value: the water reads images the toned shaders drew.
vec3 untoned(vec3 tonedColor)
{
    vec3 capped = min(tonedColor, vec3(toneWhite - 0.001));
    vec3 aboveKnee = -(toneWhite - toneKnee) * log(1.0 - max(capped - toneKnee, 0.0) / (toneWhite - toneKnee));
    return pow((min(capped, vec3(toneKnee)) + aboveKnee) / toneExposure(), vec3(1.0 / toneContrast));
}
