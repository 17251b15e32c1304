#pragma once

// The lit scene and the sun sphere into the default framebuffer.
void drawMainPass();

// The campfire smoke into the default framebuffer, after everything opaque including the
// water surface: the sprites are tested against its depth but leave it unchanged.
void drawSmoke();
