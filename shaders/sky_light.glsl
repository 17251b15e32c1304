// Included after light_block.glsl, whose sky members it reads.
// The sky's light in a direction: the sky at this hour, and at dawn and dusk a warm glow around
// the sun along the horizon. Distance fades everything towards the sky's colour at the horizon,
// so the scene, the water and the sky meet there without an edge.
// The painted sky (linear): its horizon, its horizon on the sun's side (-z) and its zenith.
const vec3 paintedHorizon = vec3(0.578, 0.701, 0.807);
const vec3 paintedSunSideHorizon = vec3(0.760, 0.760, 0.716);
const vec3 paintedZenith = vec3(0.045, 0.175, 0.552);
const vec3 twilightColor = vec3(1.0, 0.36, 0.09);
// Haze: none nearer than the island's far shore seen from the sea, all of it before the camera's
// far plane (600).
const float hazeStart = 150.0;
const float hazeEnd = 580.0;
const float hazeClosingStart = 250.0;

// The glow of dawn and dusk in a direction (unit length) from the eye.
vec3 twilightGlow(vec3 direction)
{
    float nearSun = max(dot(direction, eyeToSun.xyz), 0.0);
    float nearHorizon = 1.0 - smoothstep(0.0, 0.35, abs(direction.y));
    // The 24th power by squaring: pow() costs a logarithm and an exponential in every fragment.
    float nearSun2 = nearSun * nearSun;
    float nearSun8 = nearSun2 * nearSun2 * nearSun2 * nearSun2;
    float glow = 0.45 * nearSun8 * nearSun8 * nearSun8 + 0.4 * nearSun2 * nearHorizon;
    return twilightColor * (twilight * glow);
}

// The painted horizon in a direction: brighter and paler on the sun's side.
vec3 paintedHorizonToward(vec3 direction)
{
    return mix(paintedHorizon, paintedSunSideHorizon, 0.6 * smoothstep(0.2, 1.0, -direction.z));
}

// The haze at the horizon seen in a direction (unit length) from the eye.
vec3 hazeColor(vec3 direction)
{
    return paintedHorizonToward(direction) * skyTint.rgb + twilightGlow(direction);
}

// Height fog: the haze is thickest over the sea and thins out upward, so the island seen from
// high above keeps its colour while the view along the sea still ends in haze. Its density is
// full up to the fog's floor and 1 / (1 + h / fogThinningHeight)^2 at h above it: a quarter at
// fogThinningHeight up, a ninth at twice that.
const float fogFloorHeight = 20.0;
const float fogThinningHeight = 65.0;

// The fog's mean density between two heights. Above the floor that mean is exactly the inverse
// of the product of the two heights' (1 + h / fogThinningHeight), which needs neither an
// exponential nor a case for a level ray; below the floor the density is full.
float meanFogDensity(float fromHeight, float toHeight)
{
    float fromAbove = max(fromHeight - fogFloorHeight, 0.0);
    float toAbove = max(toHeight - fogFloorHeight, 0.0);
    float meanAbove = 1.0 / ((1.0 + fromAbove / fogThinningHeight) * (1.0 + toAbove / fogThinningHeight));
    float shareBelow = abs(min(toHeight, fogFloorHeight) - min(fromHeight, fogFloorHeight)) / max(abs(toHeight - fromHeight), 1e-3);
    return mix(meanAbove, 1.0, shareBelow);
}

// Share of the haze between the eye and a point this far away. It grows evenly with the inverse
// distance, which is how the ground's distance runs up the screen towards the horizon: the haze
// rises smoothly there instead of standing as a wall. The distance counts as far as the fog met
// on the way makes it; near the far plane the haze closes in whatever the height, so the water's
// far edge meets the sky's haze; it closes
float hazeAt(float distance, float eyeHeight, float pointHeight)
{
    float foggedDistance = distance * meanFogDensity(eyeHeight, pointHeight);
    float fogged = 1.0 - smoothstep(1.0 / hazeEnd, 1.0 / hazeStart, 1.0 / max(foggedDistance, 1e-3));
    // evenly, without smoothstep's steeper middle, which from a high view read as a band.
    float closing = clamp((1.0 / hazeClosingStart - 1.0 / max(distance, 1e-3)) / (1.0 / hazeClosingStart - 1.0 / hazeEnd), 0.0, 1.0);
    return max(fogged, closing);
}
