#version 450 core
// The light-beam composite's fetches and nothing else: the same samples along the same rays
// toward the sun.

in vec2 uv;

uniform sampler2D image;
uniform vec2 sunPosScreenSpace;
uniform float sampleDensityBias;
uniform int numSamples;

layout(location = 0) out vec4 color;

void main()
{
    vec2 step = (uv - sunPosScreenSpace) * sampleDensityBias / float(numSamples);
    vec2 samplePosition = uv;
    vec3 gathered = vec3(0.0);
    for (int i = 0; i < numSamples; ++i) {
        samplePosition -= step;
        gathered += texture(image, samplePosition).rgb;
    }
    color = vec4(gathered, 1.0);
}
