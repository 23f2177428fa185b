/*
 * Turns the world into sorted instance lists for drawing. collect fills items and lights, asking
 * MeshLibrary for mesh ids and bounds; cull then sets each item's seen and casts flags from its
 * world box; batch reads those flags to build the instance and caster runs. The three must run in
 * that order, as each works on what the one before left in items. Items and lights keep raw
 * pointers to objects, materials and the sun, so they hold only while those live.
 */
#include "app/desktop/DrawList.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/desktop/Notices.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"

namespace zav::desktop {

Box Box::transformed(const Mat4& m) const {
    // The centre moves with the matrix; each half size adds up the reach of the
    // box's three axes along each world axis.
    Box out;
    // The matrix is column-major, so a[0], a[4] and a[8] form its first row. Absolute values keep
    // the extents from cancelling out: a quarter turn about y takes extent (3, 1, 2) to (2, 1, 3).
    out.center = m.transformPoint(center);
    const float* a = m.m;
    out.extent = {std::fabs(a[0]) * extent.x + std::fabs(a[4]) * extent.y + std::fabs(a[8]) * extent.z,
                  std::fabs(a[1]) * extent.x + std::fabs(a[5]) * extent.y + std::fabs(a[9]) * extent.z,
                  std::fabs(a[2]) * extent.x + std::fabs(a[6]) * extent.y + std::fabs(a[10]) * extent.z};
    return out;
}

Frustum::Frustum(const Mat4& vp) {
    // Clip space keeps -w <= x, y, z <= w: each plane is the last row plus or minus another.
    auto row = [&](int r, int i) { return vp.m[i * 4 + r]; };
    for (int p = 0; p < 6; ++p) {
        // Planes come in pairs, one pair per axis: p = 0 gives w + x >= 0 and p = 1 gives w - x >=
        // 0, then y and z likewise. They are not normalised, since mayContain only looks at a
        // sign.
        const int r = p / 2;
        const float sign = p % 2 ? -1.0f : 1.0f;
        for (int i = 0; i < 4; ++i) plane_[p][i] = row(3, i) + sign * row(r, i);
    }
}

bool Frustum::mayContain(const Box& b) const {
    for (const auto& p : plane_) {
        float d = p[0] * b.center.x + p[1] * b.center.y + p[2] * b.center.z + p[3];
        // r is the furthest the box reaches from its centre along the plane's normal, in the same
        // unnormalised scale as d. With d = -3 and r = 2 even the nearest corner is outside; with
        // r = 3 it touches the plane and counts as inside. A box beyond a corner of the frustum
        // may pass all six tests, which costs a draw but loses nothing.
        float r = std::fabs(p[0]) * b.extent.x + std::fabs(p[1]) * b.extent.y + std::fabs(p[2]) * b.extent.z;
        if (d + r < 0) return false;
    }
    return true;
}

void normalMatrix(const Mat4& model, float out[9]) {
    auto a = [&](int r, int c) { return model.m[c * 4 + r]; };
    // The inverse transpose is the cofactor matrix over the determinant.
    float cof[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            // Taking the next two rows and columns in a cycle gives each cofactor its sign without
            // a separate plus and minus pattern.
            const int r1 = (r + 1) % 3, r2 = (r + 2) % 3, c1 = (c + 1) % 3, c2 = (c + 2) % 3;
            cof[r][c] = a(r1, c1) * a(r2, c2) - a(r1, c2) * a(r2, c1);
        }
    const float det = a(0, 0) * cof[0][0] + a(0, 1) * cof[0][1] + a(0, 2) * cof[0][2];
    // For a scale of (2, 1, 1) the cofactors are (1, 2, 2) on the diagonal and det is 2, so the
    // normal's scale is (0.5, 1, 1). A determinant of 0 uses 1 instead, to avoid dividing by it.
    const float k = det != 0 ? 1 / det : 1;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) out[c * 3 + r] = cof[r][c] * k;
}

namespace {
Box boundsOf(const MeshData& d) {
    // No vertices means a zero box at the origin, and the first vertex below is never read.
    if (d.vertices.empty()) return {};
    // Starting from a real vertex rather than from zero keeps the origin out of the box when the
    // mesh lies away from it.
    Vec3 lo = d.vertices[0].position, hi = lo;
    for (const Vertex& v : d.vertices) {
        lo = {std::min(lo.x, v.position.x), std::min(lo.y, v.position.y), std::min(lo.z, v.position.z)};
        hi = {std::max(hi.x, v.position.x), std::max(hi.y, v.position.y), std::max(hi.z, v.position.z)};
    }
    return {(lo + hi) * 0.5f, (hi - lo) * 0.5f};
}
}  // namespace

MeshLibrary::MeshLibrary() {
    for (int s = 0; s < static_cast<int>(Shape::Count); ++s) {
        // Pushed in Shape order, so that an index into meshes_ equals the Shape value; meshFor
        // returns such indices directly.
        MeshData d = makeShape(static_cast<Shape>(s));
        Box b = boundsOf(d);
        meshes_.push_back({std::move(d), b});
    }
}

namespace {
// Changes when the height field's data changes (cheap: sizes and a few samples).
uint64_t terrainStamp(const HeightFieldCollider& t) {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&](const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        // An FNV-1a style hash, a byte at a time, so both the values and their order count.
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    };
    const int samplesX = t.samplesX(), samplesZ = t.samplesZ();
    const Vec3 size = t.size();
    mix(&samplesX, sizeof samplesX);
    mix(&samplesZ, sizeof samplesZ);
    mix(&size, sizeof size);
    size_t n = t.heights().size();
    mix(&n, sizeof n);
    // Up to 127 heights the step is 1 and all are hashed; 1000 heights give a step of 15 and 67
    // samples. The max keeps the step from being 0, which would never end the loop.
    for (size_t i = 0; i < n; i += std::max<size_t>(1, n / 64)) mix(&t.heights()[i], sizeof(float));
    return h;
}
}  // namespace

uint32_t MeshLibrary::terrainMesh(const HeightFieldCollider& terrain) {
    uint64_t stamp = terrainStamp(terrain);
    for (uint32_t i = 0; i < meshes_.size(); ++i) {
        Entry& e = meshes_[i];
        // Entries are matched by the collider's address. The built-in shapes have a null terrain
        // and are passed over.
        if (e.terrain != &terrain) continue;
        if (e.stamp != stamp) {
            // Rebuilt in place, so the id stays the same and only the version tells a holder of
            // the old copy to renew it.
            e.data = makeTerrain(terrain);
            e.bounds = boundsOf(e.data);
            e.stamp = stamp;
            ++e.version;
        }
        return i;
    }
    MeshData d = makeTerrain(terrain);
    Box b = boundsOf(d);
    meshes_.push_back({std::move(d), b, &terrain, stamp, 0});
    return static_cast<uint32_t>(meshes_.size() - 1);
}

// Shape names are tried first, then "heightfield", whose terrain is looked for on meshSource or,
// without one, on the renderer's own object. When nothing fits, the result is the box with standIn
// set, and collect then ignores the renderer's own material.
uint32_t MeshLibrary::meshFor(const MeshRenderer& r, bool& standIn) {
    standIn = false;
    for (uint32_t s = 0; s < static_cast<uint32_t>(Shape::Count); ++s)
        if (r.mesh == kShapeNames[s]) return s;
    if (r.mesh == "heightfield") {
        SceneObject* source = r.meshSource ? r.meshSource.get() : &r.object();
        if (source)
            if (auto* terrain = source->getComponent<HeightFieldCollider>()) return terrainMesh(*terrain);
        if (firstTime(&r, r.mesh))
            warn(r.object().path() + ": mesh \"heightfield\" finds no HeightFieldCollider on \"" + (source ? source->path() : std::string()) +
                 "\": drawn as a magenta box");
    } else if (firstTime(&r, r.mesh)) {
        warn(r.object().path() + ": unknown mesh \"" + r.mesh + "\": drawn as a magenta box");
    }
    standIn = true;
    return static_cast<uint32_t>(Shape::Box);
}

const Material& DrawList::standInMaterial() {
    // Built once on first use and kept for the program's life, so items can point to it and
    // collect can compare its address.
    static const Material m = [] {
        Material s;
        s.name = "stand-in";
        s.color = Color{1, 0, 1, 1};
        return s;
    }();
    return m;
}

const Material& DrawList::defaultMaterial() {
    static const Material m = [] {
        Material s;
        s.name = "default";
        return s;
    }();
    return m;
}

namespace {
void gatherLight(SceneLights& out, const Light& l) {
    if (l.type == LightType::Directional) {
        if (!out.sun) out.sun = &l;
        return;
    }
    // Lights past the limit are dropped, but the loop in collect goes on, because a sun may still
    // follow.
    if (out.count == SceneLights::kMax) return;
    const int i = out.count++;
    const Transform& t = l.transform();
    Vec3 p = t.position(), d = t.forward();
    Vec3 c{l.color.r * l.intensity, l.color.g * l.intensity, l.color.b * l.intensity};
    // The arrays are flat, three floats to a light, so a Vec3 has to be exactly three packed
    // floats.
    std::memcpy(&out.position[3 * i], &p, sizeof p);
    std::memcpy(&out.direction[3 * i], &d, sizeof d);
    std::memcpy(&out.color[3 * i], &c, sizeof c);
    out.range[i] = std::max(l.range, 1e-3f);
    // A spot angle of 60 degrees is the full cone and gives cos 30, about 0.866. No cosine goes as
    // low as -2, which sets point lights apart.
    out.cosHalfAngle[i] = l.type == LightType::Spot ? std::cos(l.spotAngle * 0.5f * 3.14159265f / 180.0f) : -2.0f;
}
}  // namespace

// Refills items and lights from scratch. Each object gives its lights before the layer test, and
// its matrices are worked out once, at its first enabled renderer, and shared by the rest.
void DrawList::collect(const World& world, const Camera* camera, MeshLibrary& meshes, TextureSource* textures) {
    items.clear();
    lights.sun = nullptr;
    lights.count = 0;
    // Renderers sharing a material often stand together: look its texture up once for them.
    const Material* lastMaterial = nullptr;
    uint32_t lastTexture = 0;
    for (const auto& o : world.objects()) {
        if (o->isDestroyed() || !o->activeInHierarchy()) continue;
        for (const auto& c : o->components())
            if (auto* l = dynamic_cast<const Light*>(c.get()); l && l->isActiveAndEnabled()) gatherLight(lights, *l);
        if (camera && !camera->drawsLayer(o->layer())) continue;
        bool placed = false;
        Mat4 model;
        float normal[9];
        for (const auto& c : o->components()) {
            auto* r = dynamic_cast<const MeshRenderer*>(c.get());
            if (!r || !r->isActiveAndEnabled()) continue;
            if (!placed) {
                model = o->transform().localToWorld();
                normalMatrix(model, normal);
                placed = true;
            }
            DrawItem& item = items.emplace_back();
            bool standIn = false;
            // Has to come before the bounds are read below: this call may add a mesh or rebuild a
            // terrain's.
            item.mesh = meshes.meshFor(*r, standIn);
            const Material& m = standIn ? standInMaterial() : r->material ? *r->material : defaultMaterial();
            item.material = &m;
            item.object = o.get();
            if (m.mainTexture.empty() || !textures) {
                item.texture = 0;
            } else if (&m == lastMaterial) {
                item.texture = lastTexture;
            } else {
                item.texture = textures->texture(m, o.get());
                // A result of 0 is remembered too, so neighbours sharing a missing picture do not
                // look it up again.
                lastMaterial = &m;
                lastTexture = item.texture;
            }
            Color color = m.color;
            if (textures && !m.mainTexture.empty() && !item.texture) color = Color{1, 0, 1, m.color.a};  // the missing texture's stand-in
            item.seeThrough = m.color.a < 0.999f;
            // Alpha 0.7 is both see-through and a caster; alpha 0.3 is see-through only.
            item.castShadows = r->castShadows && m.color.a >= 0.5f;
            item.bounds = meshes.meshes()[item.mesh].bounds.transformed(model);
            Instance& in = item.instance;
            in.model = model;
            std::memcpy(in.normal, normal, sizeof normal);
            in.shadowed = r->receiveShadows ? 1.0f : 0.0f;
            in.color[0] = color.r;
            in.color[1] = color.g;
            in.color[2] = color.b;
            in.color[3] = color.a;
            const Color e = m.emission ? m.emissionColor : Color{0, 0, 0, 0};
            in.emission[0] = e.r;
            in.emission[1] = e.g;
            in.emission[2] = e.b;
            in.emission[3] = m.getFloat("_Glossiness");
            // "_OffsetX" slides a texture sideways (the characters' eyes glance with it).
            in.uv[0] = m.mainTextureOffset.x + m.getFloat("_OffsetX");
            in.uv[1] = m.mainTextureOffset.y;
            in.uv[2] = m.mainTextureScale.x;
            in.uv[3] = m.mainTextureScale.y;
        }
    }
}

void DrawList::cull(const Frustum* view, const Frustum* shadow) {
    seen = culled = 0;
    for (DrawItem& it : items) {
        it.seen = !view || view->mayContain(it.bounds);
        // Independent of seen: an object outside the view can still throw its shadow into it.
        it.casts = shadow && it.castShadows && shadow->mayContain(it.bounds);
        if (it.seen) ++seen;
        else ++culled;
    }
}

void DrawList::batch() {
    instances.clear();
    batches.clear();
    casters.clear();
    shadowBatches.clear();

    // The opaque ones first, then by mesh and texture; the item's index keeps scene order.
    order_.clear();
    for (uint32_t i = 0; i < items.size(); ++i) {
        const DrawItem& it = items[i];
        // The top bit puts see-through items last, the mesh fills the bits from 32 up and the
        // texture the low 32. Mesh ids must stay below 2^31 to keep off the top bit.
        if (it.seen) order_.push_back({(uint64_t{it.seeThrough} << 63) | (uint64_t{it.mesh} << 32) | it.texture, i});
    }
    std::sort(order_.begin(), order_.end());
    for (const SortKey& k : order_) {
        const DrawItem& it = items[k.item];
        // Equal keys are neighbours after the sort, so comparing with the last batch is enough.
        // Items with meshes 0, 0, 3 and one texture give a run with first 0 and count 2, then one
        // with first 2 and count 1.
        if (batches.empty() || batches.back().mesh != it.mesh || batches.back().texture != it.texture ||
            batches.back().seeThrough != it.seeThrough)
            batches.push_back({it.mesh, it.texture, it.seeThrough, static_cast<uint32_t>(instances.size()), 0});
        instances.push_back(it.instance);
        ++batches.back().count;
    }

    // The shadow map needs only the matrices: one call per mesh.
    order_.clear();
    for (uint32_t i = 0; i < items.size(); ++i)
        if (items[i].casts) order_.push_back({items[i].mesh, i});
    std::sort(order_.begin(), order_.end());
    for (const SortKey& k : order_) {
        const DrawItem& it = items[k.item];
        if (shadowBatches.empty() || shadowBatches.back().mesh != it.mesh)
            shadowBatches.push_back({it.mesh, static_cast<uint32_t>(casters.size()), 0});
        casters.push_back(it.instance.model);
        ++shadowBatches.back().count;
    }
}

}  // namespace zav::desktop
