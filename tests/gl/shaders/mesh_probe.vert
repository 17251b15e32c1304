#version 450 core

// Passes the mesh attributes on unchanged so that the fragment stage can show them as colour.
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec2 texCoords;

uniform mat4 modelMat;
uniform mat3 normalMat;

out vec3 surfaceNormal;
out vec2 surfaceTexCoords;

void main()
{
    surfaceNormal = normalMat * normal;
    surfaceTexCoords = texCoords;
    gl_Position = modelMat * vec4(position, 1.0);
}
