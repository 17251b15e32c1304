#version 450 core
// The light-beam composite's fetches and nothing else: the same samples along the same rays
// toward the sun, unfiltered as there.

in vec2 uv;

uniform sampler2D image;
uniform vec2 sunPosScreenSpace;
uniform float sampleDensityBias;
uniform int numSamples;

layout(location = 0) out vec4 color;

void main()
{
    vec2 imageSize = vec2(textureSize(image, 0));
    vec2 step = (uv - sunPosScreenSpace) * sampleDensityBias / float(numSamples) * imageSize;
    vec2 samplePosition = uv * imageSize;
    vec3 gathered = vec3(0.0);
    for (int i = 0; i < numSamples; ++i) {
        samplePosition -= step;
        gathered += texelFetch(image, ivec2(samplePosition), 0).rgb;
    }
    color = vec4(gathered, 1.0);
}
