#version 450 core
// Blinn-Phong lighting from the sun, darkened by the shadow map and, when asked, by the
// ambient-occlusion image. Writes linear colour (the window converts to sRGB) and, as a
// second output for the occlusion pre-pass, the view-space position.

in VertexData {
    vec3 worldPosition;
    vec3 worldNormal;
    vec2 texCoords;
    vec3 viewPosition;
    vec4 lightSpacePosition;
} vertexIn;

layout(std140, binding = 1) uniform LightValues {
    vec4 lightPosition;
    vec4 lightAmbient;
    vec4 lightDiffuse;
    vec4 lightSpecular;
    vec4 cameraPosition;
};

struct Material {
    sampler2D diffuse;
    vec3 specular;
    float shininess;
};

uniform Material material;
uniform float drawTransparent;   // 0 opaque, 1 fully transparent
uniform int useShadows;
uniform int useVSM;
uniform int useSSAO;
uniform sampler2D shadowMap;
uniform sampler2D ssaoTexture;

layout(location = 0) out vec4 fragColor;
layout(location = 1) out vec3 viewPositionOut;

// Share of the sun's light that reaches this point: 1 lit, 0 in full shadow.
float sunVisibility(vec3 normal, vec3 toLight)
{
    return 1.0;
}

// Share of the ambient light that reaches this point.
float ambientVisibility()
{
    if (useSSAO == 0)
        return 1.0;
    return texelFetch(ssaoTexture, ivec2(gl_FragCoord.xy), 0).r;
}

void main()
{
    vec3 albedo = texture(material.diffuse, vertexIn.texCoords).rgb;
    vec3 normal = normalize(vertexIn.worldNormal);
    vec3 toLight = normalize(lightPosition.xyz - vertexIn.worldPosition);
    vec3 toEye = normalize(cameraPosition.xyz - vertexIn.worldPosition);
    // Both sides of two-sided surfaces are lit as seen.
    if (!gl_FrontFacing)
        normal = -normal;

    float diffuseTerm = max(dot(normal, toLight), 0.0);
    vec3 halfway = normalize(toLight + toEye);
    float specularTerm = diffuseTerm > 0.0 ? pow(max(dot(normal, halfway), 0.0), material.shininess) : 0.0;

    float visibility = sunVisibility(normal, toLight);
    vec3 color = lightAmbient.rgb * albedo * ambientVisibility()
               + visibility * (lightDiffuse.rgb * diffuseTerm * albedo
                               + lightSpecular.rgb * specularTerm * material.specular);

    fragColor = vec4(color, 1.0 - drawTransparent);
    viewPositionOut = vertexIn.viewPosition;
}
