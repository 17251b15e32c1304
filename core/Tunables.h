#pragma once

// The effects' numbers a user may want to turn, in one place, read anew every frame, so a change
// shows in the next frame; the settings table has a row for each. The shaders read them from
// the tunables' uniform block (render/TunableUniforms), all but the waves' amplitude and the
// beams' sampling, which the passes set as uniforms of their own names. The values below are
// the look the scene is made for.

struct ShadowTunables {
    // World units the lookup is moved towards the sun, so lit surfaces do not shade themselves.
    float depthBias = 0.05f;
    // Share of the variance test's upper bound cut away, so overlapping casters do not leak
    // light into each other's shadows (0 keeps the plain bound).
    float bleedReduction = 0.3f;
};

struct OcclusionTunables {
    // World units around a point in which surfaces hem it in.
    float radius = 1.2f;
    // Share of the ambient light taken from the most hemmed-in points.
    float strength = 0.6f;
};

struct WaterTunables {
    // How far the ripples shift the reflection and refraction lookups (screen shares).
    float waveAmplitude = 0.02f;
    // Wave phase advanced per second; the distortion map repeats at a phase of 1.
    float waveSpeed = 0.03f;
    // How little the ripples tilt the surface for the sun's highlight: larger, calmer glints.
    float rippleFlatness = 4.0f;
};

struct BeamTunables {
    int samples = 100;            // samples along each ray towards the sun
    float density = 0.85f;        // share of the way to the sun the samples cover
    float weight = 5.0f;          // weight of the first sample
    float decay = 0.98f;          // weight kept from one sample to the next
    float exposure = 0.0035f;     // scale of the gathered light
    float screenBlendGain = 1.8f; // what the composite's screen blend is made up for near the sun
};

struct SmokeTunables {
    float emissionRate = 20.0f; // particles per second
    float lifetime = 3.0f;      // seconds
    float birthSize = 0.4f;     // half the sprite's width at birth, world units
    float deathSize = 1.5f;     // and at the end of its life
};

struct Tunables {
    ShadowTunables shadows;
    OcclusionTunables occlusion;
    WaterTunables water;
    BeamTunables beams;
    SmokeTunables smoke;
};

extern Tunables tunables;
