#version 450 core
// The effect's full-screen quad: two triangles with their texture coordinates.

layout(location = 0) in vec2 position;
layout(location = 1) in vec2 texCoords;

out vec2 uv;

void main()
{
    uv = texCoords;
    gl_ClipDistance[0] = 1.0;
    gl_Position = vec4(position, 0.0, 1.0);
}
