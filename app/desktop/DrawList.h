#pragma once
// What one camera sees, as plain lists for the GL passes. A frame is three steps:
//   collect: every mesh renderer the camera draws, with its matrix, its world box and
//            its material's values as one instance record, and the lights;
//   cull:    which of them the view's frustum holds, and which cast into the sun's
//            shadow box;
//   batch:   the seen ones sorted so that renderers sharing a mesh, a texture and
//            see-through-ness sit side by side (each run is one instanced draw call,
//            colour, glow, gloss and texture placement travel per instance), and the
//            shadow casters by mesh alone.
//
// None of the steps allocates once the lists have grown to the scene's size.
#include <cstdint>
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

// An axis-aligned box as its centre and half sizes.
struct Box {
    Vec3 center{0, 0, 0};
    Vec3 extent{0, 0, 0};
    // This box moved by `m`: the smallest axis-aligned box around the moved one.
    Box transformed(const Mat4& m) const;
};

// The six planes of a view-projection matrix (GL clip space); what lies outside them
// is clipped away by GL.
class Frustum {
public:
    explicit Frustum(const Mat4& viewProj);
    // False only when the box lies wholly outside one of the planes.
    bool mayContain(const Box& box) const;

private:
    float plane_[6][4];  // a, b, c, d with a*x + b*y + c*z + d >= 0 inside
};

// The meshes drawn so far: the built-in shapes first (their ids are the Shape values),
// then one height-field mesh per terrain collider.
class MeshLibrary {
public:
    MeshLibrary();
    struct Entry {
        MeshData data;
        Box bounds;                                    // of the vertices, in the mesh's own space
        const HeightFieldCollider* terrain = nullptr;  // for height fields
        uint64_t stamp = 0;                            // what the terrain looked like when built
        uint32_t version = 0;                          // bumped when rebuilt (the GPU copy follows)
    };
    // The mesh a renderer draws, and whether it stands in for one we cannot make
    // (an unknown name, a height field without a terrain): warns once.
    uint32_t meshFor(const MeshRenderer& renderer, bool& standIn);
    const std::vector<Entry>& meshes() const { return meshes_; }

private:
    uint32_t terrainMesh(const HeightFieldCollider& terrain);
    std::vector<Entry> meshes_;
};

// One renderer's values as the lit shader reads them per instance (shaders/lit.vert).
struct Instance {
    Mat4 model;
    float color[4] = {1, 1, 1, 1};     // the material's colour (magenta for a missing texture)
    float emission[4] = {0, 0, 0, 0};  // rgb: the glow while the material's emission is on; a: gloss
    float uv[4] = {0, 0, 1, 1};        // the main texture's offset (xy) and scale (zw)
    // The inverse transpose of the model's 3x3 part, by columns: it turns the normals
    // (worked out once here rather than for every vertex).
    float normal[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    float shadowed = 1;  // 1: the sun's shadow map darkens it; 0: it receives no shadow
};
static_assert(sizeof(Instance) == 38 * sizeof(float));

// The normal matrix of `model` into out[9] (column-major 3x3). A matrix that flattens
// everything (a scale of 0) keeps its cofactors: such an object has no area to light.
void normalMatrix(const Mat4& model, float out[9]);

// Where a material's main texture comes from (the GL textures): 0 when it has none or
// its picture is missing.
class TextureSource {
public:
    virtual uint32_t texture(const Material& material, const SceneObject* who) = 0;

protected:
    ~TextureSource() = default;
};

struct DrawItem {
    uint32_t mesh = 0;
    uint32_t texture = 0;  // from the TextureSource; 0: none
    const Material* material = nullptr;
    bool castShadows = true;  // the renderer's setting and a material solid enough (alpha 0.5 and more)
    bool seeThrough = false;  // alpha under 1: blended over the opaque ones, in a pass of its own
    bool seen = false;        // in the view (set by cull)
    bool casts = false;       // drawn into the shadow map (set by cull)
    const SceneObject* object = nullptr;  // named in warnings about its material
    Box bounds;                           // in the world
    Instance instance;
};

// A run of DrawList::instances drawn by one call: one mesh, one texture, opaque or not.
struct DrawBatch {
    uint32_t mesh = 0;
    uint32_t texture = 0;
    bool seeThrough = false;
    uint32_t first = 0, count = 0;
};

// A run of DrawList::casters of one mesh.
struct ShadowBatch {
    uint32_t mesh = 0;
    uint32_t first = 0, count = 0;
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
    // (every one when camera is null); and the lights of every active object, whatever
    // the camera's layers. Without `textures` no texture is looked up.
    void collect(const World& world, const Camera* camera, MeshLibrary& meshes, TextureSource* textures = nullptr);
    // Marks what `view` may see (everything when null) and, when there is a shadow pass,
    // the casters that `shadow` may hold (none when null).
    void cull(const Frustum* view, const Frustum* shadow);
    // Fills instances and batches from the seen items, casters and shadowBatches from
    // the casting ones. Within a batch the renderers keep their scene order.
    void batch();

    std::vector<DrawItem> items;
    std::vector<Instance> instances;
    std::vector<DrawBatch> batches;  // the opaque ones first
    std::vector<Mat4> casters;
    std::vector<ShadowBatch> shadowBatches;
    SceneLights lights;
    int seen = 0, culled = 0;  // items in the view, and the rest (by cull)

    // Drawn for renderers whose material or mesh is missing.
    static const Material& standInMaterial();
    static const Material& defaultMaterial();

private:
    struct SortKey {
        uint64_t key;
        uint32_t item;
        bool operator<(const SortKey& o) const { return key != o.key ? key < o.key : item < o.item; }
    };
    std::vector<SortKey> order_;
};

}  // namespace zav::desktop
