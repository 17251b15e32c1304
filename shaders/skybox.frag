#version 450 core

in vec3 skyDirection;

uniform samplerCube skybox;

layout(location = 0) out vec4 fragColor;

void main()
{
    fragColor = vec4(texture(skybox, skyDirection).rgb, 1.0);
}
