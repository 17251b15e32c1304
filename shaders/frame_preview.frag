#version 450 core
// One image of the frame as the frame map shows it, into a small RGBA8 image that the panel
// draws as it is: one channel as grey or all three, a range of values stretched over black to
// white, a depth of the camera's projection as its distance over the far plane's, sRGB-encoded
// when the values are linear. Whole texels are fetched, so every value shown is one the image
// holds.

out vec4 color;

uniform sampler2D image;
uniform vec4 region;     // the part of the image shown: its lower-left corner and size, in shares
uniform vec2 shownSize;  // the size of the image drawn into
uniform int channel;     // 0 to 3: red, green, blue or alpha alone as grey; 4: red, green and blue
uniform vec2 range;      // the values shown as black and as white
uniform int linearDepth; // 1: the red value is a depth buffer's
uniform vec2 nearFar;    // the camera's near and far planes
uniform int encodeSRGB;  // 1: the values are linear and shown sRGB-encoded

float distanceOverFar(float depth)
{
    float near = nearFar.x;
    float far = nearFar.y;
    float ndc = depth * 2.0 - 1.0;
    return 2.0 * near / (far + near - ndc * (far - near));
}

vec3 srgbEncoded(vec3 linear)
{
    vec3 low = linear * 12.92;
    vec3 high = 1.055 * pow(linear, vec3(1.0 / 2.4)) - 0.055;
    return mix(high, low, lessThanEqual(linear, vec3(0.0031308)));
}

void main()
{
    ivec2 size = textureSize(image, 0);
    // From the pixel's own centre, not an interpolated coordinate, so that the texel it falls on
    // is the one a reader works out from the pixel's place.
    vec2 at = region.xy + gl_FragCoord.xy / shownSize * region.zw;
    ivec2 texel = clamp(ivec2(floor(at * vec2(size))), ivec2(0), size - 1);
    vec4 value = texelFetch(image, texel, 0);
    if (linearDepth == 1)
        value = vec4(vec3(distanceOverFar(value.r)), 1.0);
    vec3 shown = channel < 4 ? vec3(value[channel]) : value.rgb;
    shown = clamp((shown - range.x) / (range.y - range.x), 0.0, 1.0);
    if (encodeSRGB == 1)
        shown = srgbEncoded(shown);
    color = vec4(shown, 1.0);
}
