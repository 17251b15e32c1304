#pragma once

#include <string>

class Camera;
struct GLFWwindow;

// The settings panel (Dear ImGui): hidden at start, shown and hidden with F12. Hidden, it does
// no work: no frame of its own, no drawing, no timer queries; its input callbacks only pass
// events on to the program's.

// Sets up the panel on the window. Call after the program's key callback and the camera's scroll
// and cursor-enter callbacks are installed: the panel's input callbacks chain to them (the
// resize callback stays the program's own). Writes no files.
void initSettingsPanel(GLFWwindow* windowToDrawOn);
// Releases the panel's GL objects and puts the program's callbacks back; the context must
// still be current. Does nothing when the panel was never set up.
void shutdownSettingsPanel();

// Shows or hides the panel (F12). Shown, the cursor is free and the mouse belongs to the panel;
// hidden again, the cursor is captured at the centre and the mouse movement and wheel turns
// made meanwhile are dropped. Does nothing when the panel was never set up.
void toggleSettingsPanel();
bool settingsPanelShown();
// True while the panel types into a text field: the keys then neither fly nor flip switches.
bool settingsPanelTakesKeys();

// Draws the shown panel over the finished frame, the last drawing before the swap. Does nothing
// while hidden.
void drawSettingsPanel();

// The camera's eye and a point it looks at, as the capture tool's --view argument.
std::string cameraViewArgument(const Camera& viewer);
// The whole state as a bookmark named "here": the view, the time of day and every setting.
std::string currentStateBookmark(const Camera& viewer);
