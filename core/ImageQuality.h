#pragma once

// The sizes of the off-screen images, chosen for the hardware at hand. The passes that own the
// images compare these with the sizes they hold at the start of each frame and reallocate when
// one changed; when the driver refuses the memory they keep their images and put the value they
// still hold back here.
struct ImageQuality {
    int shadowMapSize = 2048;     // texels along each side of the shadow map and of its blur image
    float reflectionScale = 0.5f; // the water's images, as fractions of the start-up framebuffer size
    float refractionScale = 0.8f;
    float beamScale = 0.25f; // the light-beam image, as a fraction of the beam occlusion image
};
extern ImageQuality imageQuality;
