#version 450 core
// Scene geometry for the floor of a scene pass: placed and clipped as the pass does, nothing
// passed on to shading.

layout(location = 0) in vec3 position;

uniform mat4 modelMat;
uniform mat4 viewProjection;   // includes the water mirror for the reflection image
uniform vec4 clippingPlane;

void main()
{
    vec4 world = modelMat * vec4(position, 1.0);
    gl_ClipDistance[0] = -dot(world, clippingPlane);
    gl_Position = viewProjection * world;
}
