#version 450 core
// The sky cube around the eye; its corner positions double as cube-map directions.

layout(location = 0) in vec3 position;

uniform mat4 viewMat;   // rotation only
uniform mat4 projMat;

out vec3 skyDirection;

void main()
{
    skyDirection = position;
    gl_ClipDistance[0] = 1.0;
    gl_Position = projMat * viewMat * vec4(position, 1.0);
}
