#version 450 core
// The water surface: passes on the clip-space position, from which the fragment shader finds
// its place in the reflection and refraction images, and tiles the distortion map over the
// world so that the waves keep their size whatever the water mesh's texture coordinates.

layout(location = 0) in vec3 position;

layout(std140, binding = 0) uniform CameraMatrices {
    mat4 viewMatrix;
    mat4 projectionMatrix;
};

uniform mat4 modelMat;

out VertexData {
    vec4 clipPosition;
    vec3 worldPosition;
    vec2 distortionCoords;
} vertexOut;

// World units covered by one repetition of the distortion map.
const float distortionTileSize = 40.0;

void main()
{
    vec4 world = modelMat * vec4(position, 1.0);
    vertexOut.worldPosition = world.xyz;
    vertexOut.distortionCoords = world.xz / distortionTileSize;
    vertexOut.clipPosition = projectionMatrix * viewMatrix * world;
    gl_ClipDistance[0] = 1.0;
    gl_Position = vertexOut.clipPosition;
}
