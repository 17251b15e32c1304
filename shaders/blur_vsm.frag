#version 450 core
// One axis of a 7-tap Gaussian over the shadow moments (variance 2.86 texels squared). Each
// bilinear fetch placed between two texels reads both with the weights of their taps, and the
// middle texel is shared by the two nearest fetches, so 7 taps cost 4 fetches. Only the two
// moments are summed: the map's other channels hold 0 and 1 everywhere (and the weights sum to
// 1), and a software rasteriser then filters half the channels.

in vec2 uv;

uniform sampler2D image;
uniform int horizontal;

layout(location = 0) out vec4 blurred;

// Fetches at +-offsets[i] texels, each with weights[i]: the taps 0 and 1 through the first,
// 2 and 3 through the second.
const float offsets[2] = float[](0.6426223594, 2.3700703803);
const float weights[2] = float[](0.2871234440, 0.2128765560);

void main()
{
    vec2 texel = 1.0 / vec2(textureSize(image, 0));
    vec2 step = horizontal == 1 ? vec2(texel.x, 0.0) : vec2(0.0, texel.y);
    vec2 moments = vec2(0.0);
    for (int i = 0; i < 2; ++i) {
        moments += texture(image, uv + offsets[i] * step).rg * weights[i];
        moments += texture(image, uv - offsets[i] * step).rg * weights[i];
    }
    blurred = vec4(moments, 0.0, 1.0);
}
