#version 450 core
// Casters seen from the sun for the shadow map.

layout(location = 0) in vec3 position;
layout(location = 2) in vec2 texCoords;

uniform mat4 modelMat;
uniform mat4 lightVPMat;

out vec2 surfaceCoords;

void main()
{
    surfaceCoords = texCoords;
    gl_ClipDistance[0] = 1.0;
    gl_Position = lightVPMat * modelMat * vec4(position, 1.0);
}
