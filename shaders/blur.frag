#version 450 core
// One axis of a 9-tap Gaussian over the occlusion image that leaves out pixels at another
// depth, so the sampling noise is smoothed without spreading occlusion across silhouettes.

in vec2 uv;

uniform sampler2D ssaoTexture;
uniform sampler2D viewPosTexture;
uniform int filterHorizontally;

layout(location = 0) out float openness;

const int tapRadius = 4;
const float sigma = 2.5;

// Pixels whose depth differs from the centre's by this share of its distance are left out.
const float relativeDepthTolerance = 0.1;

void main()
{
    ivec2 pixel = ivec2(gl_FragCoord.xy);
    ivec2 lastPixel = textureSize(ssaoTexture, 0) - 1;
    ivec2 step = filterHorizontally == 1 ? ivec2(1, 0) : ivec2(0, 1);
    float centreDepth = texelFetch(viewPosTexture, pixel, 0).z;
    float tolerance = relativeDepthTolerance * abs(centreDepth) + 0.1;

    float sum = 0.0;
    float weightSum = 0.0;
    for (int i = -tapRadius; i <= tapRadius; ++i) {
        ivec2 tap = clamp(pixel + i * step, ivec2(0), lastPixel);
        float depthDifference = abs(texelFetch(viewPosTexture, tap, 0).z - centreDepth);
        float weight = exp(-float(i * i) / (2.0 * sigma * sigma)) * max(0.0, 1.0 - depthDifference / tolerance);
        sum += texelFetch(ssaoTexture, tap, 0).r * weight;
        weightSum += weight;
    }
    // The centre always has full weight, so weightSum is never 0.
    openness = sum / weightSum;
}
