#pragma once

#include <glm/glm.hpp>

// The clipping plane of the main pass: keeps what lies above the water while the camera is above
// it (the water surface hides the rest), everything otherwise.
glm::vec4 mainPassClippingPlane();

// The lit scene and the sun sphere into the default framebuffer.
void drawMainPass();

// The campfire smoke into the default framebuffer, after everything opaque including the
// water surface: the sprites are tested against its depth but leave it unchanged.
void drawSmoke();

// The campfire's flames into the default framebuffer, beside the smoke and in the same way.
void drawFlame();
