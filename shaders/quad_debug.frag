#version 450 core
// The shadow map's depth as grey: black at the sun, white at the far end of the light box.
// The light's projection is orthographic, so the stored depth already runs linearly from
// near_plane to far_plane and is shown as it is.

in vec2 uv;

uniform sampler2D depthMap;

layout(location = 0) out vec4 fragColor;

void main()
{
    float depth = texture(depthMap, uv).r;
    fragColor = vec4(vec3(depth), 1.0);
}
