#version 450 core
// A model in one colour: the sun sphere and the black occluders of the light-beam image.

layout(location = 0) in vec3 position;
layout(location = 2) in vec2 texCoords;

layout(std140, binding = 0) uniform CameraMatrices {
    mat4 viewMatrix;
    mat4 projectionMatrix;
};

uniform mat4 modelMat;
uniform mat3 normalMat;

out vec2 surfaceCoords;

void main()
{
    vec4 world = modelMat * vec4(position, 1.0);
    surfaceCoords = texCoords;
    gl_ClipDistance[0] = 1.0;
    gl_Position = projectionMatrix * viewMatrix * world;
}
