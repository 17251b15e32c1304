#version 450 core
// The lit scene: models placed by "modelMat", seen through the shared camera block; the water
// passes mirror the world at the water plane and clip against it.

layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec2 texCoords;

layout(std140, binding = 0) uniform CameraMatrices {
    mat4 viewMatrix;
    mat4 projectionMatrix;
};

uniform mat4 modelMat;
uniform mat3 normalMat;
uniform vec4 clippingPlane;       // keeps points p with dot(p, plane) <= 0; (0, 0, 0, 0) keeps all
uniform vec2 useYMirroredCamera;  // x = 1: mirror at the plane y = y-component
uniform mat4 lightVPMat;

out VertexData {
    vec3 worldPosition;
    vec3 worldNormal;
    vec2 texCoords;
    vec3 viewPosition;
    vec4 lightSpacePosition;
} vertexOut;

void main()
{
    vec4 world = modelMat * vec4(position, 1.0);
    vertexOut.worldPosition = world.xyz;
    vertexOut.worldNormal = normalMat * normal;
    vertexOut.texCoords = texCoords;
    vertexOut.lightSpacePosition = lightVPMat * world;

    // Lighting, shadows and clipping use the real world position; only the view is mirrored.
    gl_ClipDistance[0] = -dot(world, clippingPlane);
    if (useYMirroredCamera.x == 1.0)
        world.y = 2.0 * useYMirroredCamera.y - world.y;

    vec4 view = viewMatrix * world;
    vertexOut.viewPosition = view.xyz;
    gl_Position = projectionMatrix * view;
}
