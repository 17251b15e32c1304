#version 450 core
// One glyph quad in window pixels; the projection maps them to clip space.

layout(location = 0) in vec4 vertex;   // x, y in pixels; u, v in the glyph bitmap

uniform mat4 projMat;

out vec2 glyphTexCoord;

void main()
{
    glyphTexCoord = vertex.zw;
    gl_ClipDistance[0] = 1.0;
    gl_Position = projMat * vec4(vertex.xy, 0.0, 1.0);
}
