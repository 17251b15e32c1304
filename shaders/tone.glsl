// Exposure and tone curve, shared by every shader that writes the scene's light into the frame
// (the scene, the water, the sky). Light is scaled by the exposure through a gentle toe, so
// shade deepens a little and the ground's colours keep their balance; above the knee each channel
// rolls off towards white, so bright sky and sunlit sand keep their shading instead of clipping.
// What is added to the frame afterwards (beams, smoke, the sun's disc) is not toned.
// Both directions take two divisions per channel and no logarithm or exponential: the toe is a
// ratio of two lines, the shoulder bends as t / (1 + t), and each is solved exactly backwards
// (the toe with a square root), for the water, which reads images the toned shaders drew.
// Included after light_block.glsl, whose daylight it reads. The exposure opens up with the
// daylight: by day it lifts the ground out of the sky's glare, at night it leaves the dark as it
// is, and the dark's quick brightening after midnight is not made steeper.
const float dayExposure = 1.9;
const float nightExposure = 1.0;
// The toe: light x becomes x (x + toeLift) / (x + toeBend), scaled to keep 1 at 1. It darkens
// the dim more than the bright, as a power a little above one would, without its logarithm and exponential.
const float toeLift = 0.23;
const float toeBend = 0.39;
const float toeScale = (1.0 + toeBend) / (1.0 + toeLift);
const float toneKnee = 0.8;
// What the curve rolls off towards: a little short of white, so the sun's disc, drawn in full
// white after the curve, always stands out of the brightest sky around it.
const float toneWhite = 0.95;
const float shoulderRange = toneWhite - toneKnee;

float toneExposure()
{
    return mix(nightExposure, dayExposure, smoothstep(0.1, 0.6, daylight));
}

vec3 toned(vec3 linearColor)
{
    vec3 light = max(linearColor, 0.0);
    vec3 exposed = light * (light + toeLift) / (light + toeBend) * (toeScale * toneExposure());
    vec3 aboveKnee = max(exposed - toneKnee, 0.0);
    return min(exposed, toneKnee + aboveKnee / (1.0 + aboveKnee / shoulderRange));
}

// The scene's linear light from a toned value.
const float untonedExcess = 0.65;
vec3 untoned(vec3 tonedColor)
{
    // The images hold toned light in 8 bits, so their few top levels stand for ever wider spans of
    // light up to any brightness: the way back stops at untonedExcess above the knee.
    vec3 capped = clamp(tonedColor, 0.0, toneKnee + shoulderRange * untonedExcess / (untonedExcess + shoulderRange));
    vec3 overKnee = max(capped - toneKnee, 0.0);
    vec3 exposed = min(capped, vec3(toneKnee)) + overKnee / (1.0 - overKnee / shoulderRange);
    // The toe backwards: the positive root of x^2 + (toeLift - q) x - toeBend q = 0.
    vec3 q = exposed / (toeScale * toneExposure());
    vec3 b = q - toeLift;
    return 0.5 * (b + sqrt(b * b + 4.0 * toeBend * q));
}
