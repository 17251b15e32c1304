#pragma once

#include "core/Bookmarks.h"

#include <vector>

// The settings panel's list of bookmarks: read from the bookmarks file when the panel is set up,
// one button each, which goes there.

// Reads the bookmarks file (a missing or malformed one prints its line and leaves the list
// empty).
void loadPanelBookmarks();
const std::vector<Bookmark>& panelBookmarks();

// Every setting back to its default, then the bookmark's settings, its time of day and its view
// (the free camera at the eye, looking at the target), each change printing what its key prints.
void goToBookmark(const Bookmark& bookmark);

// The panel's section: a button per bookmark, its note as the tooltip.
void showBookmarks();
