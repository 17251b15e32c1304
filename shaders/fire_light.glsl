// Included after light_block.glsl, whose campfire members it reads.
// The campfire's light on a surface: it falls off with distance, to half at fireHalfDistance
// and to nothing at fireReach, so it lights the stones and the ground of a few metres around;
// it wraps a little around surfaces, as a flickering cluster of flames rather than one point
// would, so the flat ground beside the fire, which it grazes, still catches it.
const float fireHalfDistance = 2.0;
const float fireReach = 8.0;
const float fireWrap = 0.3;

vec3 campfireLight(vec3 position, vec3 normal)
{
    vec3 toFire = fireLightPosition.xyz - position;
    float distanceSquared = dot(toFire, toFire);
    float inverseDistance = inversesqrt(max(distanceSquared, 1e-8));
    float facing = max(dot(normal, toFire) * inverseDistance * (1.0 / (1.0 + fireWrap)) + fireWrap / (1.0 + fireWrap), 0.0);
    float falloff = (1.0 - smoothstep(0.5 * fireReach, fireReach, distanceSquared * inverseDistance))
                  / (1.0 + distanceSquared * (1.0 / (fireHalfDistance * fireHalfDistance)));
    return fireLightColor.rgb * (facing * falloff);
}
