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

MeshLibrary::MeshLibrary() {
    for (int s = 0; s < static_cast<int>(Shape::Count); ++s) meshes_.push_back({makeShape(static_cast<Shape>(s))});
}

namespace {
// Changes when the height field's data changes (cheap: sizes and a few samples).
uint64_t terrainStamp(const HeightFieldCollider& t) {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&](const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    };
    mix(&t.samplesX, sizeof t.samplesX);
    mix(&t.samplesZ, sizeof t.samplesZ);
    mix(&t.size, sizeof t.size);
    size_t n = t.heights.size();
    mix(&n, sizeof n);
    for (size_t i = 0; i < n; i += std::max<size_t>(1, n / 64)) mix(&t.heights[i], sizeof(float));
    return h;
}
}  // namespace

uint32_t MeshLibrary::terrainMesh(const HeightFieldCollider& terrain) {
    uint64_t stamp = terrainStamp(terrain);
    for (uint32_t i = 0; i < meshes_.size(); ++i) {
        Entry& e = meshes_[i];
        if (e.terrain != &terrain) continue;
        if (e.stamp != stamp) {
            e.data = makeTerrain(terrain);
            e.stamp = stamp;
            ++e.version;
        }
        return i;
    }
    meshes_.push_back({makeTerrain(terrain), &terrain, stamp, 0});
    return static_cast<uint32_t>(meshes_.size() - 1);
}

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
    if (out.count == SceneLights::kMax) return;
    const int i = out.count++;
    const Transform& t = l.transform();
    Vec3 p = t.position(), d = t.forward();
    Vec3 c{l.color.r * l.intensity, l.color.g * l.intensity, l.color.b * l.intensity};
    std::memcpy(&out.position[3 * i], &p, sizeof p);
    std::memcpy(&out.direction[3 * i], &d, sizeof d);
    std::memcpy(&out.color[3 * i], &c, sizeof c);
    out.range[i] = std::max(l.range, 1e-3f);
    out.cosHalfAngle[i] = l.type == LightType::Spot ? std::cos(l.spotAngle * 0.5f * 3.14159265f / 180.0f) : -2.0f;
}
}  // namespace

void DrawList::collect(const World& world, const Camera* camera, MeshLibrary& meshes) {
    items.clear();
    batches.clear();
    lights.sun = nullptr;
    lights.count = 0;
    for (const auto& o : world.objects()) {
        if (o->isDestroyed() || !o->activeInHierarchy()) continue;
        for (const auto& c : o->components())
            if (auto* l = dynamic_cast<const Light*>(c.get()); l && l->isActiveAndEnabled()) gatherLight(lights, *l);
        if (camera && !camera->drawsLayer(o->layer)) continue;
        for (const auto& c : o->components()) {
            auto* r = dynamic_cast<const MeshRenderer*>(c.get());
            if (!r || !r->isActiveAndEnabled()) continue;
            DrawItem item;
            bool standIn = false;
            item.mesh = meshes.meshFor(*r, standIn);
            item.material = standIn ? &standInMaterial() : r->material ? r->material.get() : &defaultMaterial();
            item.castShadows = r->castShadows;
            item.object = o.get();
            item.model = o->transform().localToWorld();
            items.push_back(item);
        }
    }
    std::sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.mesh != b.mesh) return a.mesh < b.mesh;
        if (a.material != b.material) return std::less<const Material*>()(a.material, b.material);
        return a.castShadows < b.castShadows;
    });
    for (uint32_t i = 0; i < items.size(); ++i) {
        const DrawItem& it = items[i];
        if (!batches.empty()) {
            DrawBatch& last = batches.back();
            if (last.mesh == it.mesh && last.material == it.material && last.castShadows == it.castShadows) {
                ++last.count;
                continue;
            }
        }
        batches.push_back({it.mesh, it.material, it.castShadows, i, 1});
    }
}

}  // namespace zav::desktop
