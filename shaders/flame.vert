#version 450 core
// Flame sprites: a fixed number of tongues rising from the fire's bed, each growing, then
// thinning as it burns out and is born again at once, in a new place of the bed. Ages and places
// come from the count of lives burnt so far this day and a hash of the sprite's number, so the
// flame keeps no state and draws no random numbers. Each tongue faces the viewer, its base at its
// place.

uniform mat4 modelViewMat;
uniform mat4 projMat;
uniform float livesBurnt;    // lives of one sprite so far this day
uniform float livesPerDay;   // a whole number: the pattern runs on where the day starts again
uniform int spriteCount;

out vec2 spriteCoord;
out float glow;

// Corners of the square (-1..1) in two triangles, and their texture coordinates.
const vec2 corners[6] = vec2[6](vec2(-1.0, 1.0), vec2(-1.0, -1.0), vec2(1.0, -1.0),
                                vec2(-1.0, 1.0), vec2(1.0, -1.0), vec2(1.0, 1.0));
// The bed's radius the tongues are born within, how high they rise in their life, and their
// half width and height (world units).
const float bedRadius = 0.22;
const float riseHeight = 0.55;
const float halfWidth = 0.22;
const float halfHeight = 0.45;

float hash(vec2 seed)
{
    return fract(sin(dot(seed, vec2(12.9898, 78.233))) * 43758.5453);
}

void main()
{
    // Sprites are spread evenly over a life, so as many are young as are old at any moment.
    float lives = livesBurnt + float(gl_InstanceID) / float(spriteCount);
    float age = fract(lives);
    vec2 seed = vec2(float(gl_InstanceID), mod(floor(lives), livesPerDay));
    float angle = 6.2831853 * hash(seed);
    // Most tongues rise near the middle of the bed.
    vec2 bed = bedRadius * sqrt(hash(seed + 0.37)) * vec2(cos(angle), sin(angle));
    float scale = 0.7 + 0.6 * hash(seed + 0.71);
    // Tongues draw in towards the middle as they rise.
    vec3 place = vec3(bed.x * (1.0 - 0.5 * age), riseHeight * age * scale, bed.y * (1.0 - 0.5 * age));
    float size = scale * (1.0 - 0.55 * age);

    vec2 corner = corners[gl_VertexID];
    vec4 viewPosition = modelViewMat * vec4(place, 1.0);
    viewPosition.xy += vec2(corner.x * halfWidth, (corner.y + 1.0) * halfHeight) * size;
    glow = smoothstep(0.0, 0.12, age) * (1.0 - smoothstep(0.55, 1.0, age));
    spriteCoord = corner * 0.5 + 0.5;
    gl_ClipDistance[0] = 1.0;
    gl_Position = projMat * viewPosition;
}
