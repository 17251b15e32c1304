/*
 * Generates ring, loft, grid, sphere and rock geometry procedurally. Lofts stitch successive loops
 * into a side surface and close the ends with fans; boulders and blobs start from the unit
 * icosphere and displace its points. Lofts and spheres are oriented by the sign of their enclosed
 * volume, so their vertices can be laid out without regard to winding. Where points are displaced,
 * normals are computed last, from the final positions.
 */
#include "shapes.h"

#include <cmath>
#include <map>
#include <stdexcept>

#include "noise.h"

namespace bake {

namespace {

float lerp(float a, float b, float t)
{
    return a + (b - a) * t;
}

glm::vec3 centroid(const std::vector<glm::vec3>& points)
{
    glm::vec3 sum(0.0f);
    for (const auto& p : points)
        sum += p;
    return sum / float(points.size());
}

// Fan of triangles closing a loop. `reversed` selects the winding that matches the loft's
// first section (the fan must run against the side quads it borders).
MeshBuilder capFan(const std::vector<glm::vec3>& loop, bool reversed, const UvRect& uv)
{
    // Normals are zero placeholders that loft replaces when it separates the corners. Vertex 0 is
    // the hub and the loop follows from 1; the last triangle wraps around to vertex 1.
    MeshBuilder cap;
    glm::vec2 center((uv.x + uv.z) * 0.5f, (uv.y + uv.w) * 0.5f);
    glm::vec2 halfSize((uv.z - uv.x) * 0.5f, (uv.w - uv.y) * 0.5f);
    uint32_t hub = cap.addVertex(centroid(loop), glm::vec3(0.0f), center);
    const int n = int(loop.size());
    for (int k = 0; k < n; ++k) {
        float a = kTwoPi * float(k) / float(n);
        cap.addVertex(loop[k], glm::vec3(0.0f), center + halfSize * glm::vec2(std::cos(a), std::sin(a)));
    }
    for (int k = 0; k < n; ++k) {
        uint32_t here = 1 + uint32_t(k), next = 1 + uint32_t((k + 1) % n);
        if (reversed)
            cap.addTriangle(hub, next, here);
        else
            cap.addTriangle(hub, here, next);
    }
    return cap;
}

// An orthonormal pair perpendicular to the unit vector `axis`.
void perpendicularBasis(glm::vec3 axis, glm::vec3& tangent, glm::vec3& bitangent)
{
    // The helper must not be nearly parallel to the axis, or the cross product would shrink
    // towards zero. For a vertical axis, x is used instead of y.
    glm::vec3 helper = std::fabs(axis.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
    tangent = glm::normalize(glm::cross(helper, axis));
    bitangent = glm::cross(axis, tangent);
}

} // namespace

MeshBuilder loft(const std::vector<LoftSection>& sections, const UvRect& sideUv, const UvRect& capUv)
{
    if (sections.size() < 2)
        throw std::logic_error("loft needs at least two sections");
    size_t loopSize = 0;
    for (const auto& s : sections)
        loopSize = std::max(loopSize, s.points.size());
    for (size_t i = 0; i < sections.size(); ++i) {
        size_t size = sections[i].points.size();
        bool endSection = i == 0 || i + 1 == sections.size();
        if (size != loopSize && !(size == 1 && endSection))
            throw std::logic_error("loft sections must be loops of one size, or poles at the ends");
    }
    const int n = int(loopSize);

    // Side: each loop gets n + 1 vertices so the texture seam can run from u = 1 back to u = 0;
    // the seam vertex repeats the first point exactly, which lets normal smoothing weld it.
    MeshBuilder side;
    std::vector<uint32_t> firstVertex;
    for (const auto& s : sections) {
        float v = lerp(sideUv.y, sideUv.w, s.v);
        firstVertex.push_back(uint32_t(side.vertexCount()));
        for (int k = 0; k <= n; ++k) {
            // A pole is repeated for each side face so that its triangle has its own u, at the
            // middle of its base: with n = 4, the tip of face 1 gets t = 1.5 / 4 = 0.375.
            float t = (float(k) + (s.points.size() == 1 ? 0.5f : 0.0f)) / float(n);
            glm::vec3 p = s.points.size() == 1 ? s.points[0] : s.points[size_t(k % n)];
            side.addVertex(p, glm::vec3(0.0f), glm::vec2(lerp(sideUv.x, sideUv.z, t), v));
        }
    }
    for (size_t i = 0; i + 1 < sections.size(); ++i) {
        for (int k = 0; k < n; ++k) {
            uint32_t a = firstVertex[i] + uint32_t(k), b = a + 1;
            uint32_t d = firstVertex[i + 1] + uint32_t(k), c = d + 1;
            // At a pole, two corners of the quad coincide and one triangle remains: a and b merge
            // at the start, c and d at the end. A full quad there would add a degenerate triangle,
            // which isClosed rejects.
            if (sections[i].points.size() == 1)
                side.addTriangle(a, c, d);
            else if (sections[i + 1].points.size() == 1)
                side.addTriangle(a, b, d);
            else
                side.addQuad(a, b, c, d);
        }
    }

    MeshBuilder caps;
    if (sections.front().points.size() > 1)
        caps.append(capFan(sections.front().points, true, capUv));
    if (sections.back().points.size() > 1)
        caps.append(capFan(sections.back().points, false, capUv));

    // The side alone can be open, and its volume then has no reliable sign, so the test runs on a
    // closed copy. Side and caps are flipped together to keep their shared edges running in
    // opposite directions.
    MeshBuilder whole = side;
    whole.append(caps);
    if (whole.signedVolume() < 0.0f) {
        side.flipWinding();
        caps.flipWinding();
    }
    // Smoothing happens before the caps join; afterwards, welding would blend wall and cap normals
    // and shade the sharp rim as if it were round.
    side.computeSmoothNormals();
    // A cap is flat: its separate corners all get its face normal.
    side.append(caps.withSeparateCorners(MeshBuilder::CornerNormals::Face));
    return side;
}

// The angle runs counter-clockwise seen from the tip of the axis. For axis (0, 1, 0) the tangent
// is +z and the bitangent +x, so four points from angle 0 lie at +z, +x, -z and -x. The axis may
// have any non-zero length, and the first point is not repeated.
std::vector<glm::vec3> ringAround(glm::vec3 center, glm::vec3 axis, float radius, int count, float startAngle)
{
    glm::vec3 tangent, bitangent;
    perpendicularBasis(glm::normalize(axis), tangent, bitangent);
    std::vector<glm::vec3> ring;
    for (int k = 0; k < count; ++k) {
        float a = startAngle + kTwoPi * float(k) / float(count);
        ring.push_back(center + radius * (std::cos(a) * tangent + std::sin(a) * bitangent));
    }
    return ring;
}

// Vertices are created for skipped cells too, so the index arithmetic stays regular and skipping
// merely leaves some vertices unused. Both cell counts must be positive.
MeshBuilder grid(glm::ivec2 cells, glm::vec2 minCorner, glm::vec2 maxCorner, const GridVertexFunction& vertexAt,
                 const std::function<bool(glm::vec2 cellCenter)>& skipCell)
{
    MeshBuilder mesh;
    glm::vec2 step = (maxCorner - minCorner) / glm::vec2(cells);
    for (int j = 0; j <= cells.y; ++j) {
        for (int i = 0; i <= cells.x; ++i) {
            // The last row and column land exactly on maxCorner, so neighbouring grids meet.
            glm::vec2 xz(i == cells.x ? maxCorner.x : minCorner.x + step.x * float(i),
                         j == cells.y ? maxCorner.y : minCorner.y + step.y * float(j));
            glm::vec3 position, normal;
            glm::vec2 uv;
            vertexAt(xz, position, normal, uv);
            mesh.addVertex(position, normal, uv);
        }
    }
    // A row has one vertex more than it has cells. With cells.x = 3, row is 4 and cell (1, 2)
    // starts at a = 9, giving the quad 9, 13, 14, 10.
    const uint32_t row = uint32_t(cells.x) + 1;
    for (int j = 0; j < cells.y; ++j) {
        for (int i = 0; i < cells.x; ++i) {
            if (skipCell && skipCell(minCorner + step * (glm::vec2(i, j) + 0.5f)))
                continue;
            uint32_t a = uint32_t(j) * row + uint32_t(i); // (x0, z0); the quad a, (x0, z1), (x1, z1), (x1, z0) faces up
            mesh.addQuad(a, a + row, a + row + 1, a + 1);
        }
    }
    return mesh;
}

MeshBuilder uvSphere(float radius, int slices, int stacks)
{
    MeshBuilder sphere;
    for (int j = 0; j <= stacks; ++j) {
        float v = float(j) / float(stacks);
        float polar = v * kTwoPi * 0.5f; // 0 at the south pole
        // The extra column repeats the first position with u = 1, so the texture does not run
        // backwards across the last slice.
        for (int i = 0; i <= slices; ++i) {
            float u = float(i) / float(slices);
            float azimuth = u * kTwoPi;
            glm::vec3 n(-std::sin(polar) * std::cos(azimuth), -std::cos(polar), std::sin(polar) * std::sin(azimuth));
            sphere.addVertex(radius * n, n, glm::vec2(u, v));
        }
    }
    const uint32_t row = uint32_t(slices) + 1;
    for (int j = 0; j < stacks; ++j) {
        for (int i = 0; i < slices; ++i) {
            uint32_t a = uint32_t(j) * row + uint32_t(i);
            uint32_t b = a + 1, d = a + row, c = d + 1;
            // The first and last bands meet at a pole, where one triangle of each quad is degenerate.
            if (j > 0)
                sphere.addTriangle(a, b, c);
            if (j + 1 < stacks)
                sphere.addTriangle(a, c, d);
        }
    }
    sphere.orientOutward();
    return sphere;
}

// Starts from the 12 corners and 20 faces of an icosahedron and splits each triangle into four per
// level, pushing new points onto the unit sphere. Two levels give 320 triangles and 162 vertices;
// zero leaves the icosahedron.
MeshBuilder icosphere(int subdivisions)
{
    const float t = (1.0f + std::sqrt(5.0f)) * 0.5f;
    std::vector<glm::vec3> points = {{-1, t, 0},  {1, t, 0},  {-1, -t, 0}, {1, -t, 0}, {0, -1, t},  {0, 1, t},
                                     {0, -1, -t}, {0, 1, -t}, {t, 0, -1},  {t, 0, 1},  {-t, 0, -1}, {-t, 0, 1}};
    for (auto& p : points)
        p = glm::normalize(p);
    std::vector<uint32_t> triangles = {0, 11, 5,  0, 5,  1, 0, 1, 7, 0, 7,  10, 0, 10, 11, 1, 5, 9, 5, 11,
                                       4, 11, 10, 2, 10, 7, 6, 7, 1, 8, 3,  9,  4, 3,  4,  2, 3, 2, 6, 3,
                                       6, 8,  3,  8, 9,  4, 9, 5, 2, 4, 11, 6,  2, 10, 8,  6, 7, 9, 8, 1};
    for (int level = 0; level < subdivisions; ++level) {
        std::map<std::pair<uint32_t, uint32_t>, uint32_t> midpointOf;
        auto midpoint = [&](uint32_t a, uint32_t b) {
            // Ordering the pair lets both triangles at an edge find the same midpoint, although
            // they run it in opposite directions. Without this, the midpoint would be stored
            // twice.
            auto key = std::make_pair(std::min(a, b), std::max(a, b));
            auto found = midpointOf.find(key);
            if (found != midpointOf.end())
                return found->second;
            points.push_back(glm::normalize(points[a] + points[b]));
            uint32_t index = uint32_t(points.size() - 1);
            midpointOf.emplace(key, index);
            return index;
        };
        std::vector<uint32_t> finer;
        for (size_t i = 0; i < triangles.size(); i += 3) {
            uint32_t a = triangles[i], b = triangles[i + 1], c = triangles[i + 2];
            uint32_t ab = midpoint(a, b), bc = midpoint(b, c), ca = midpoint(c, a);
            finer.insert(finer.end(), {a, ab, ca, b, bc, ab, c, ca, bc, ab, bc, ca});
        }
        triangles.swap(finer);
    }
    MeshBuilder sphere;
    // On a unit sphere the position is also the normal. Texture coordinates are zero placeholders.
    for (const auto& p : points)
        sphere.addVertex(p, p, glm::vec2(0.0f));
    sphere.indices = triangles;
    sphere.orientOutward();
    return sphere;
}

MeshBuilder boulder(uint32_t seed, int subdivisions)
{
    MeshBuilder rock = icosphere(subdivisions);
    Rng rng(seed);
    struct Plane {
        glm::vec3 normal;
        float distance;
    };
    std::vector<Plane> cleavages;
    const int planeCount = rng.rangeInt(3, 6);
    for (int i = 0; i < planeCount; ++i) {
        glm::vec3 n(rng.range(-1, 1), rng.range(-0.6f, 1.0f), rng.range(-1, 1));
        cleavages.push_back({glm::normalize(n), rng.range(0.62f, 0.85f)});
    }
    const float phase = rng.range(0.0f, 100.0f);
    for (auto& p : rock.positions) {
        glm::vec3 dir = p;
        float radius = 1.0f + 0.22f * fbm(dir * 1.4f + phase, seed, 3) + 0.06f * fbm(dir * 5.0f + phase, seed + 7u, 2);
        p = dir * radius;
        for (const auto& plane : cleavages) {
            // excess is the height above the cutting plane; removing it along the normal flattens
            // the bulge into a facet. With normal (0, 1, 0) and distance 0.7, a point at y = 1
            // drops to 0.7. Planes act in turn, each on the already moved point.
            float excess = glm::dot(p, plane.normal) - plane.distance;
            if (excess > 0.0f)
                p -= excess * plane.normal;
        }
        // Squeezes the depth below -0.45 to 15 percent instead of cutting it off: y = -1 becomes
        // -0.45 - 0.15 * 0.55 = -0.5325.
        if (p.y < -0.45f)
            p.y = -0.45f - 0.15f * (-0.45f - p.y); // rests on a broad base
    }
    rock.computeSmoothNormals();
    return rock;
}

MeshBuilder blob(uint32_t seed, int subdivisions, float lumpiness)
{
    MeshBuilder ball = icosphere(subdivisions);
    // Scales each unit point along its own direction: lumpiness 0.2 and a noise value of 0.5 give
    // radius 1.1. A lumpiness above 1 could push points through the centre.
    for (auto& p : ball.positions)
        p *= 1.0f + lumpiness * fbm(p * 1.8f, seed, 3);
    ball.computeSmoothNormals();
    return ball;
}

} // namespace bake
