#pragma once

#include <glm/glm.hpp>

// The campfire's own light: a warm point of light among its flames whose strength flickers with
// the day clock. It takes nothing from the random sequence the smoke and the eagle share.
struct CampfireLight {
    glm::vec3 position;
    // The light's colour times its strength at this moment.
    glm::vec3 color;
};

// Where the flames burn: the middle of the fire's bed, between the stones.
extern const glm::vec3 campfireBedPosition;

// The fire's light at that many seconds into the day, under daylight of that share (0 under the
// night's colour, 1 under noon's): an eye used to the day sees it far weaker than one used to the
// night. The flicker repeats with the day, so it runs on without a jump where the day starts again.
CampfireLight campfireLightAt(double daySeconds, float daylight);
