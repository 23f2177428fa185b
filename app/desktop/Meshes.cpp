#include "app/desktop/Meshes.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/Collider.h"

namespace zav::desktop {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr int kSegments = 24;  // around the Y axis
constexpr int kRings = 12;     // from pole to pole of a sphere

// Corners a..d run clockwise seen from the front.
void quad(MeshData& m, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    m.indices.insert(m.indices.end(), {a, b, c, a, c, d});
}

uint32_t add(MeshData& m, Vec3 p, Vec3 n, Vec2 uv) {
    m.vertices.push_back({p, n, uv});
    return static_cast<uint32_t>(m.vertices.size() - 1);
}

// One flat face seen from outside along -n: `up` is the face's up on screen, and
// its right is cross(n, up) in our left-handed axes.
void face(MeshData& m, Vec3 center, Vec3 n, Vec3 up, float width, float height) {
    Vec3 right = cross(n, up) * (width * 0.5f);
    Vec3 u = up * (height * 0.5f);
    uint32_t tl = add(m, center - right + u, n, {0, 1});
    uint32_t tr = add(m, center + right + u, n, {1, 1});
    uint32_t br = add(m, center + right - u, n, {1, 0});
    uint32_t bl = add(m, center - right - u, n, {0, 0});
    quad(m, tl, tr, br, bl);
}

// A surface of revolution around Y from a profile of (radius, height, normal) points,
// top first. Increasing angle runs to the viewer's right seen from outside.
struct ProfilePoint {
    float radius, y;
    Vec2 normal;  // (outwards, up)
};

void revolve(MeshData& m, const std::vector<ProfilePoint>& profile) {
    uint32_t first = static_cast<uint32_t>(m.vertices.size());
    const uint32_t ringSize = kSegments + 1;
    for (size_t i = 0; i < profile.size(); ++i) {
        const ProfilePoint& p = profile[i];
        for (int j = 0; j <= kSegments; ++j) {
            float a = 2 * kPi * static_cast<float>(j) / kSegments;
            float c = std::cos(a), s = std::sin(a);
            add(m, {p.radius * c, p.y, p.radius * s}, Vec3{p.normal.x * c, p.normal.y, p.normal.x * s}.normalized(),
                {static_cast<float>(j) / kSegments, 1.0f - static_cast<float>(i) / static_cast<float>(profile.size() - 1)});
        }
    }
    for (uint32_t i = 0; i + 1 < profile.size(); ++i)
        for (uint32_t j = 0; j < kSegments; ++j) {
            uint32_t a = first + i * ringSize + j, b = a + 1, d = a + ringSize, c = d + 1;
            quad(m, a, b, c, d);
        }
}

// A flat disc facing up (top) or down, at height y.
void cap(MeshData& m, float y, float radius, bool top) {
    Vec3 n = top ? Vec3{0, 1, 0} : Vec3{0, -1, 0};
    uint32_t center = add(m, {0, y, 0}, n, {0.5f, 0.5f});
    uint32_t first = static_cast<uint32_t>(m.vertices.size());
    for (int j = 0; j <= kSegments; ++j) {
        float a = 2 * kPi * static_cast<float>(j) / kSegments;
        add(m, {radius * std::cos(a), y, radius * std::sin(a)}, n, {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
    }
    // Seen from above, increasing angle turns anticlockwise; from below, clockwise.
    for (uint32_t j = 0; j < kSegments; ++j) {
        if (top) m.indices.insert(m.indices.end(), {center, first + j + 1, first + j});
        else m.indices.insert(m.indices.end(), {center, first + j, first + j + 1});
    }
}

// Half a sphere's profile (pole to equator), moved up or down by `offset`.
void hemisphere(std::vector<ProfilePoint>& out, float radius, float offset, bool top) {
    for (int i = 0; i <= kRings / 2; ++i) {
        float t = static_cast<float>(i) / (kRings / 2);                    // 0 at the pole
        float polar = top ? t * kPi * 0.5f : kPi * 0.5f + t * kPi * 0.5f;  // from +Y
        float r = std::sin(polar), y = std::cos(polar);
        out.push_back({radius * r, offset + radius * y, {r, y}});
    }
}

}  // namespace

MeshData makeShape(Shape shape) {
    MeshData m;
    switch (shape) {
        case Shape::Box: {
            const Vec3 X{1, 0, 0}, Y{0, 1, 0}, Z{0, 0, 1};
            face(m, X * 0.5f, X, Y, 1, 1);
            face(m, X * -0.5f, X * -1.0f, Y, 1, 1);
            face(m, Z * 0.5f, Z, Y, 1, 1);
            face(m, Z * -0.5f, Z * -1.0f, Y, 1, 1);
            face(m, Y * 0.5f, Y, Z, 1, 1);
            face(m, Y * -0.5f, Y * -1.0f, Z * -1.0f, 1, 1);
            break;
        }
        case Shape::Sphere: {
            std::vector<ProfilePoint> p;
            hemisphere(p, 0.5f, 0, true);
            p.pop_back();  // the equator once
            hemisphere(p, 0.5f, 0, false);
            revolve(m, p);
            break;
        }
        case Shape::Capsule: {
            std::vector<ProfilePoint> p;
            hemisphere(p, 0.5f, 0.5f, true);
            hemisphere(p, 0.5f, -0.5f, false);
            revolve(m, p);
            break;
        }
        case Shape::Cylinder:
            revolve(m, {{0.5f, 1, {1, 0}}, {0.5f, -1, {1, 0}}});
            cap(m, 1, 0.5f, true);
            cap(m, -1, 0.5f, false);
            break;
        case Shape::Plane: {
            // A grid rather than one quad keeps point lights and fog smooth on software GL.
            const int n = 10;
            uint32_t first = static_cast<uint32_t>(m.vertices.size());
            for (int j = 0; j <= n; ++j)
                for (int i = 0; i <= n; ++i)
                    add(m, {-5.0f + static_cast<float>(i), 0, -5.0f + static_cast<float>(j)}, {0, 1, 0},
                        {static_cast<float>(i) / n, static_cast<float>(j) / n});
            for (uint32_t j = 0; j < n; ++j)
                for (uint32_t i = 0; i < n; ++i) {
                    uint32_t bl = first + j * (n + 1) + i, br = bl + 1, tl = bl + n + 1, tr = tl + 1;
                    quad(m, tl, tr, br, bl);
                }
            break;
        }
        case Shape::Count: break;
    }
    return m;
}

MeshData makeTerrain(const HeightFieldCollider& t) {
    MeshData m;
    const int nx = t.samplesX(), nz = t.samplesZ();
    const Vec3 size = t.size();
    const std::vector<float>& heights = t.heights();
    if (nx < 2 || nz < 2 || heights.size() < static_cast<size_t>(nx) * static_cast<size_t>(nz)) return m;
    auto at = [&](int i, int j) {
        i = std::clamp(i, 0, nx - 1);
        j = std::clamp(j, 0, nz - 1);
        return Vec3{static_cast<float>(i) / static_cast<float>(nx - 1) * size.x,
                    heights[static_cast<size_t>(j) * static_cast<size_t>(nx) + static_cast<size_t>(i)] * size.y,
                    static_cast<float>(j) / static_cast<float>(nz - 1) * size.z};
    };
    for (int j = 0; j < nz; ++j)
        for (int i = 0; i < nx; ++i) {
            Vec3 dx = at(i + 1, j) - at(i - 1, j), dz = at(i, j + 1) - at(i, j - 1);
            Vec3 n = cross(dz, dx).normalized();
            if (n.y < 0) n = n * -1.0f;
            add(m, at(i, j), n, {static_cast<float>(i) / static_cast<float>(nx - 1), static_cast<float>(j) / static_cast<float>(nz - 1)});
        }
    for (int j = 0; j + 1 < nz; ++j)
        for (int i = 0; i + 1 < nx; ++i) {
            uint32_t bl = static_cast<uint32_t>(j * nx + i), br = bl + 1;
            uint32_t tl = bl + static_cast<uint32_t>(nx), tr = tl + 1;
            quad(m, tl, tr, br, bl);
        }
    return m;
}

}  // namespace zav::desktop
