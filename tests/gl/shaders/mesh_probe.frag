#version 450 core

// Red and green show the texture coordinates, blue the normal's z, all tinted by the diffuse
// texture, so one pixel read back tells whether attributes and texture arrived.
struct Material {
    sampler2D diffuse;
};
uniform Material material;

in vec3 surfaceNormal;
in vec2 surfaceTexCoords;

out vec4 fragColor;

void main()
{
    fragColor = vec4(surfaceTexCoords, surfaceNormal.z, 1.0) * texture(material.diffuse, surfaceTexCoords);
}
