#pragma once
// What one camera sees, as a plain list: for every mesh renderer it draws, the mesh,
// the material and the object's matrix. Sorted so that renderers sharing a mesh and a
// material sit side by side: each such run is one instanced draw call.
//
// Collecting a frame allocates nothing once the lists have grown to the scene's size.
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "app/desktop/Meshes.h"
#include "engine/math/Mat4.h"

namespace zav {
class Camera;
class Light;
class MeshRenderer;
class SceneObject;
class HeightFieldCollider;
class World;
struct Material;
}  // namespace zav

namespace zav::desktop {

// The meshes drawn so far: the built-in shapes first (their ids are the Shape values),
// then one height-field mesh per terrain collider.
class MeshLibrary {
public:
    MeshLibrary();
    struct Entry {
        MeshData data;
        const HeightFieldCollider* terrain = nullptr;  // for height fields
        uint64_t stamp = 0;                        // what the terrain looked like when built
        uint32_t version = 0;                      // bumped when rebuilt (the GPU copy follows)
    };
    // The mesh a renderer draws, and whether it stands in for one we cannot make
    // (an unknown name, a height field without a terrain): warns once.
    uint32_t meshFor(const MeshRenderer& renderer, bool& standIn);
    const std::vector<Entry>& meshes() const { return meshes_; }

private:
    uint32_t terrainMesh(const HeightFieldCollider& terrain);
    std::vector<Entry> meshes_;
};

struct DrawItem {
    uint32_t mesh = 0;
    const Material* material = nullptr;
    bool castShadows = true;
    const SceneObject* object = nullptr;  // named in warnings about its material
    Mat4 model;
};

struct DrawBatch {
    uint32_t mesh = 0;
    const Material* material = nullptr;
    bool castShadows = true;
    uint32_t first = 0, count = 0;  // a run of DrawList::items
};

// The lights a frame is lit by, laid out as the lit shader's uniform arrays take them.
struct SceneLights {
    static constexpr int kMax = 8;  // the lit shader's arrays (shaders/lit.frag)
    const Light* sun = nullptr;     // the first enabled directional light
    int count = 0;                  // point and spot lights, in scene order, the first kMax
    float position[3 * kMax] = {};
    float direction[3 * kMax] = {};  // where a spot light points (the object's forward)
    float color[3 * kMax] = {};      // colour times intensity
    float range[kMax] = {};
    float cosHalfAngle[kMax] = {};  // of a spot light's cone; -2 for a point light
};

class DrawList {
public:
    // Every enabled mesh renderer on an active object whose layer the camera draws
    // (every one when camera is null), sorted and cut into batches; and the lights of
    // every active object, whatever the camera's layers.
    void collect(const World& world, const Camera* camera, MeshLibrary& meshes);

    std::vector<DrawItem> items;
    std::vector<DrawBatch> batches;
    SceneLights lights;

    // Drawn for renderers whose material or mesh is missing.
    static const Material& standInMaterial();
    static const Material& defaultMaterial();

};

}  // namespace zav::desktop
