// Included by every shader that reads a number a user may turn (binding point 3), written once
// a frame from the settings.
layout(std140, binding = 3) uniform TunableValues {
    float shadowDepthBias;     // world units the shadow lookup moves towards the sun
    float vsmBleedReduction;   // share of the variance test's bound cut away against light leaks
    float occlusionRadius;     // world units around a point in which surfaces hem it in
    float occlusionStrength;   // share of the ambient light taken from the most hemmed-in points
    float rippleFlatness;      // larger: the ripples tilt the water's normal less
    // The frame takes the beams in a screen blend, which adds less where the frame is bright
    // already: the gain makes up for that near the sun.
    float beamScreenBlendGain;
    float smokeBirthSize;      // half the sprite's width in view space at birth
    float smokeDeathSize;      // and at death
};
