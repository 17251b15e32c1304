#version 450 core
// Casters seen from the sun for the shadow map.

layout(location = 0) in vec3 position;

uniform mat4 modelMat;
uniform mat4 lightVPMat;

void main()
{
    gl_ClipDistance[0] = 1.0;
    gl_Position = lightVPMat * modelMat * vec4(position, 1.0);
}
