#pragma once

// Every number of the project's own that a user may turn while the scene runs, in one place
// (the specified switches are the globals of RenderSettings): the camera's speeds, the effects'
// numbers and the sizes of the off-screen images. Each member's initializer is its start value,
// the look the scene is made for, and the settings table's default for its row. Whoever uses a
// value reads it here when it uses it (the frame when it writes the tunables' uniform block, the
// passes when they set their uniforms, the camera when it moves, the image owners at the start
// of a frame), so a change shows in the next frame. The shaders read the effects' numbers from
// that block (render/TunableUniforms), all but the waves' amplitude and the beams' sampling,
// which the passes set as uniforms of their own names.

// How fast the free camera flies and turns.
struct CameraSpeeds {
    float flight = 10.0f;     // scene units per second
    float fastFlight = 50.0f; // with Left Shift held
    float mouseTurn = 0.01f;  // radians per screen unit of cursor movement
};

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

// The campfire's smoke; its emission and lifetime are also what the smoke is made with.
struct SmokeTunables {
    float emissionRate = 20.0f; // particles per second
    float lifetime = 3.0f;      // seconds
    float birthSize = 0.4f;     // half the sprite's width at birth, world units
    float deathSize = 1.5f;     // and at the end of its life
};

// The sizes of the off-screen images, chosen for the hardware at hand. The images' owners
// compare them with the sizes they hold at the start of each frame and reallocate when one
// changed; a size the driver refuses is put back here to the one still held.
struct ImageQuality {
    int shadowMapSize = 2048;     // texels along each side of the shadow map and of its blur image
    float reflectionScale = 0.5f; // the water's images, as fractions of the start-up framebuffer size
    float refractionScale = 0.8f;
    float beamScale = 0.25f; // the light-beam image, as a fraction of the beam occlusion image
    // The window passes' image, as a fraction of the window's size: below 1 drawn up to it.
    float renderScale = 1.0f;
    // The quality preset last chosen, by its place in qualityPresets(): "default".
    int preset = 2;
};

struct Tunables {
    CameraSpeeds camera;
    ShadowTunables shadows;
    OcclusionTunables occlusion;
    WaterTunables water;
    BeamTunables beams;
    SmokeTunables smoke;
    ImageQuality quality;
};

extern Tunables tunables;
