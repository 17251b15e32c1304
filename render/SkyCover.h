#pragma once

#include "render/ViewVolumeClipping.h"

#include <glm/glm.hpp>

// Rows of an image, from `first` up to but not including `end`, 0 at the bottom.
struct RowSpan {
    int first = 0;
    int end = 0;
};

// The rows of a width x height view whose pixels may still show the sky once the sea is drawn:
// all of them but the band from the bottom edge up that a sheet of opaque water, seen from
// above, covers across the whole width (less `margin` rows for the edge's smoothing). sheet: the
// water's corners in the world, in order around it.
RowSpan rowsTheSeaLeavesOpen(const glm::mat4& viewProjection, const Polygon& sheet, int width, int height, int margin);
