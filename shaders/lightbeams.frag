#version 450 core
// Light beams: each pixel gathers the occlusion image along the ray toward the sun, nearer
// samples weighing more, so the sky showing between the silhouettes streaks outward.

in vec2 screenCoords;

uniform sampler2D occludedSkyTexture;
uniform vec2 sunPosScreenSpace;    // (0, 0) when the sun is behind the camera
uniform float sampleDensityBias;   // share of the way to the sun that the samples cover
uniform float sampleWeight;
uniform float decayFactor;         // weight kept from one sample to the next
uniform float exposure;
uniform int numSamples;

// Alpha scales the additive blend; 0 adds nothing.
layout(location = 0) out vec4 fragColor;

// Beyond this margin around the screen the sun is too far off to the side to cast rays into
// the view.
const float offScreenMargin = 0.5;
// The sky shines into the beams only near the sun; sky far from it would only veil the image.
const float sunGlowRadius = 0.22;

float sunGlow(vec2 position)
{
    vec2 offset = position - sunPosScreenSpace;
    return exp(-dot(offset, offset) / (2.0 * sunGlowRadius * sunGlowRadius));
}

bool sunCastsBeams()
{
    bool behindCamera = sunPosScreenSpace == vec2(0.0);
    bool farOffScreen = any(lessThan(sunPosScreenSpace, vec2(-offScreenMargin)))
                     || any(greaterThan(sunPosScreenSpace, vec2(1.0 + offScreenMargin)));
    return !behindCamera && !farOffScreen && numSamples > 0;
}

void main()
{
    if (!sunCastsBeams()) {
        fragColor = vec4(0.0);
        return;
    }
    vec2 step = (screenCoords - sunPosScreenSpace) * sampleDensityBias / float(numSamples);
    vec2 samplePosition = screenCoords;
    float weight = sampleWeight;
    vec3 gathered = vec3(0.0);
    for (int i = 0; i < numSamples; ++i) {
        samplePosition -= step;
        // Past the screen's edge the occlusion image's border stands in for what is unseen.
        vec2 clamped = clamp(samplePosition, 0.0, 1.0);
        gathered += texture(occludedSkyTexture, clamped).rgb * (weight * sunGlow(clamped));
        weight *= decayFactor;
    }
    fragColor = vec4(gathered * exposure, 1.0);
}
