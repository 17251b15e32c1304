#version 450 core
// The full-screen quad of the light-beam composite.

layout(location = 0) in vec3 position;
layout(location = 1) in vec2 texCoords;

out vec2 screenCoords;

void main()
{
    screenCoords = texCoords;
    gl_ClipDistance[0] = 1.0;
    gl_Position = vec4(position, 1.0);
}
