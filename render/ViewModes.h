#pragma once

class Shader;

// The view modes (the debug.view setting): the scene, water and particle programs have each a
// variant built from the same files with VIEW_MODES defined, made when a mode other than the
// final view is first chosen, which writes the chosen term in place of the colour. The final
// view draws with the programs as they are.

// While it lives, the program in `slot` is, in any view but the final one, its variant: made
// current with the program's uniform values and the chosen mode. A variant that fails to build
// says so once on standard error and leaves the program as it is.
class ViewModeProgramScope {
public:
    explicit ViewModeProgramScope(Shader*& slot);
    ~ViewModeProgramScope();
    ViewModeProgramScope(const ViewModeProgramScope&) = delete;
    ViewModeProgramScope& operator=(const ViewModeProgramScope&) = delete;

private:
    Shader*& slot;
    Shader* finalProgram;
};

// Whether the window shows the final frame: the views of one term leave out what no view-mode
// program draws (the sky, the sun's sphere, the flames, the beams) over a black background.
bool showsFinalView();

// Clears the window for the visible image: to the sun's colour, which stays the clear colour, and
// in a view of one term to black.
void clearWindowForView();

// Deletes the variants made so far, while the context lives.
void releaseViewModePrograms();
