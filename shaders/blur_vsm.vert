#version 450 core
// A full-screen quad: the strip of positions with their texture coordinates.

layout(location = 0) in vec3 position;
layout(location = 1) in vec2 texCoords;

out vec2 uv;

void main()
{
    uv = texCoords;
    gl_ClipDistance[0] = 1.0;
    gl_Position = vec4(position, 1.0);
}
