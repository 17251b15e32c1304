#version 450 core
// The cheapest full-screen pass that writes its target: one fetch per pixel.

in vec2 uv;

uniform sampler2D image;

layout(location = 0) out vec4 color;

void main()
{
    color = texture(image, uv);
}
