#version 450 core
// Frame A over the window's finished frame, texel for texel: as it is (the wipe, which draws
// only left of its divider), or its difference from the finished frame times a gain. Both are
// read as the stored bytes and written with sRGB encoding off, so that A shows as it was kept.

in vec2 uv;

uniform sampler2D comparedFrame;
uniform sampler2D liveFrame;
uniform bool showDifference;
uniform float gain;

layout(location = 0) out vec4 fragColor;

void main()
{
    ivec2 texel = ivec2(gl_FragCoord.xy);
    vec3 kept = texelFetch(comparedFrame, texel, 0).rgb;
    if (!showDifference) {
        fragColor = vec4(kept, 1.0);
        return;
    }
    vec3 live = texelFetch(liveFrame, texel, 0).rgb;
    fragColor = vec4(min(abs(kept - live) * gain, vec3(1.0)), 1.0);
}
