#version 450 core
// Light beams: the reduced beam image spread over the window by a filtered read. Alpha scales
// the additive blend.

in vec2 screenCoords;

uniform sampler2D beamTexture;

layout(location = 0) out vec4 fragColor;

void main()
{
    fragColor = vec4(texture(beamTexture, screenCoords).rgb, 1.0);
}
