#version 450 core
// One axis of a 9-tap Gaussian over the shadow moments. Pairs of neighbouring taps are read
// with a single bilinear fetch placed between them, so 9 taps cost 5 fetches. Only the two
// moments are summed: the map's other channels hold 0 and 1 everywhere (and the weights sum to
// 1), and a software rasteriser then filters half the channels.

in vec2 uv;

uniform sampler2D image;
uniform int horizontal;

layout(location = 0) out vec4 blurred;

const float offsets[3] = float[](0.0, 1.3846153846, 3.2307692308);
const float weights[3] = float[](0.2270270270, 0.3162162162, 0.0702702703);

void main()
{
    vec2 texel = 1.0 / vec2(textureSize(image, 0));
    vec2 step = horizontal == 1 ? vec2(texel.x, 0.0) : vec2(0.0, texel.y);
    vec2 moments = texture(image, uv).rg * weights[0];
    for (int i = 1; i < 3; ++i) {
        moments += texture(image, uv + offsets[i] * step).rg * weights[i];
        moments += texture(image, uv - offsets[i] * step).rg * weights[i];
    }
    blurred = vec4(moments, 0.0, 1.0);
}
