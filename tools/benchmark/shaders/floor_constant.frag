#version 450 core
// The cheapest program that writes a scene pass's target: one constant colour.

layout(location = 0) out vec4 color;

void main()
{
    color = vec4(0.5, 0.5, 0.5, 1.0);
}
