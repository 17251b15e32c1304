#pragma once

// How fast the free camera flies and turns; the user may change them while the scene runs.
struct CameraSpeeds {
    float flight = 10.0f;     // scene units per second
    float fastFlight = 50.0f; // with Left Shift held
    float mouseTurn = 0.01f;  // radians per screen unit of cursor movement
};

extern CameraSpeeds cameraSpeeds;
