#include "render/SkyCover.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// The lowest and highest point where the upright line through x crosses a convex polygon.
std::optional<glm::dvec2> crossing(const std::vector<glm::dvec2>& polygon, double x)
{
    std::optional<glm::dvec2> span;
    const auto include = [&span](double y) {
        span = span ? glm::dvec2(std::min(span->x, y), std::max(span->y, y)) : glm::dvec2(y);
    };
    for (size_t i = 0; i < polygon.size(); ++i) {
        const glm::dvec2& from = polygon[i];
        const glm::dvec2& to = polygon[(i + 1) % polygon.size()];
        if (from.x == to.x) {
            if (from.x == x) {
                include(from.y);
                include(to.y);
            }
        } else if ((from.x - x) * (to.x - x) <= 0.0) {
            include(from.y + (x - from.x) / (to.x - from.x) * (to.y - from.y));
        }
    }
    return span;
}

} // namespace

RowSpan rowsTheSeaLeavesOpen(const glm::mat4& viewProjection, const Polygon& sheet, int width, int height, int margin)
{
    const RowSpan every{0, height};
    const Polygon seen = clippedToVolume(sheet, viewVolumeHalfSpaces(viewProjection));
    if (seen.size() < 3)
        return every;
    const glm::dmat4 matrix(viewProjection);
    const glm::dvec2 size(width, height);
    std::vector<glm::dvec2> onScreen;
    for (const glm::dvec3& corner : seen) {
        const glm::dvec4 clip = matrix * glm::dvec4(corner, 1.0);
        onScreen.push_back((glm::dvec2(clip) / clip.w * 0.5 + 0.5) * size);
    }
    // The clipped sheet meets the view's edges exactly, up to rounding. It is convex, so when it
    // holds both lower corners of the view and a point straight above each, it holds the band
    // between them.
    constexpr double rounding = 1e-3;
    const std::optional<glm::dvec2> left = crossing(onScreen, rounding);
    const std::optional<glm::dvec2> right = crossing(onScreen, size.x - rounding);
    if (!left || !right || left->x > rounding || right->x > rounding)
        return every;
    const double top = std::min(left->y, right->y);
    // A sheet that fills the whole view has no edge in it.
    if (top >= size.y - rounding)
        return {height, height};
    const double covered = top - margin;
    return {std::clamp(static_cast<int>(std::floor(covered)), 0, height), height};
}
