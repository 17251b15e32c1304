#version 450 core
// The full-screen quad of the floor programs.

layout(location = 0) in vec3 position;
layout(location = 1) in vec2 texCoords;

out vec2 uv;

void main()
{
    uv = texCoords;
    gl_ClipDistance[0] = 1.0;
    gl_Position = vec4(position, 1.0);
}
