#pragma once
// Draws what the current camera sees: the sky or its clear colour, every mesh
// renderer it draws, lit by the sun (the first directional light) and up to
// kMaxLights point and spot lights, with the sun's shadows from a shadow map when
// the shadows setting is on (the quality level picks the map's size and reach).
//
// A frame is its passes, in order: the sun's shadow map, the sky (or the clear colour),
// the opaque batches, the see-through ones blended over them, then the particles of every
// effect the camera draws, all in one instanced draw (unlit, blended, not writing depth). The draw list says
// what is drawn and by which lights; the shaders are in shaders/, built into the program.
// Renderers outside the view (or, for the shadow map, outside the sun's box) are left
// out; those sharing a mesh and a texture are one instanced draw call, each with its
// own colour, glow and texture placement.
// A frame allocates nothing once the scene has been drawn once.
#include <cstdint>
#include <vector>

#include "app/desktop/DrawList.h"
#include "app/desktop/Gl.h"
#include "app/desktop/Particles.h"
#include "app/desktop/Textures.h"
#include "engine/math/Color.h"

namespace zav {
class Camera;
class Project;
class World;
}  // namespace zav

namespace zav::desktop {

struct DrawStats {
    int drawCalls = 0;      // every GL draw call of the scene (shadow pass and sky included)
    int batches = 0;        // instanced draws of the main pass
    int shadowBatches = 0;  // instanced draws into the shadow map
    int instances = 0;      // renderers drawn
    int culled = 0;         // renderers the camera draws that lie outside its view
    int particleBatches = 0;  // draws of particles (at most one a frame)
    int particles = 0;        // particles drawn
    bool shadows = false;
    // The CPU side of the frame, in milliseconds: walking the scene for renderers and
    // lights, the frustum tests, sorting into batches, and the buffer uploads; then the
    // time spent issuing the passes' GL calls (a software driver does part of its work there).
    double collectMs = 0, cullMs = 0, batchMs = 0, uploadMs = 0, submitMs = 0;
    // The GL time of the scene's passes from a timer query a few frames old; -1 until one is in.
    double glMs = -1;
    double cpuMs() const { return collectMs + cullMs + batchMs + uploadMs; }
};

class SceneRenderer : private TextureSource {
public:
    static constexpr int kMaxLights = SceneLights::kMax;

    // Needs a current GL 3.3 context. `project` (may be null) gives the quality presets.
    SceneRenderer(const Project* project, Textures& textures);
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Draws into the current framebuffer of `width` x `height` pixels.
    void draw(const World& world, int width, int height);
    const DrawStats& stats() const { return stats_; }

    // The sky's colours, zenith and horizon (also the fog towards the far clip).
    Color skyTop{0.30f, 0.52f, 0.86f, 1};
    Color skyHorizon{0.75f, 0.84f, 0.94f, 1};

private:
    struct GpuMesh {
        GLuint vao = 0, vbo = 0, ebo = 0;
        GLsizei indexCount = 0;
        uint32_t version = 0;
    };
    // What every pass of a frame needs to know of the camera.
    struct View {
        const Camera& camera;
        Mat4 viewProj;
        Vec3 eye;
        Color fog;  // the clear colour, or the sky's horizon
        int width, height;
    };
    uint32_t texture(const Material& material, const SceneObject* who) override;
    void syncMeshes();
    void uploadInstances();
    void bindInstances(const GpuMesh& mesh, uint32_t first);
    void bindCasters(const GpuMesh& mesh, uint32_t first);
    void ensureShadowMap(int size);
    // The sun's shadow box around the camera: false when nothing casts (no sun, or shadows off).
    bool shadowBox(const View& view, Mat4& lightViewProj, int& size);
    // The passes of draw(), in order.
    void shadowPass(const View& view, const Mat4& lightViewProj, int size);
    void skyPass(const View& view);
    void beginLitPasses(const View& view, const Mat4& lightViewProj, bool shadows);
    void litPass(bool seeThrough);
    void particlePass(const View& view);
    void readTimer();

    const Project* project_;
    Textures& textures_;
    MeshLibrary meshes_;
    DrawList list_;
    ParticleField particles_;
    GLuint particle_ = 0, particleVao_ = 0, particleVbo_ = 0;
    size_t particleCapacity_ = 0;  // bytes
    std::vector<GpuMesh> gpu_;
    GLuint instanceVbo_ = 0;
    size_t instanceCapacity_ = 0;  // bytes
    size_t castersOffset_ = 0;     // bytes: the shadow casters' matrices follow the instances
    GLuint lit_ = 0, depth_ = 0, sky_ = 0, skyVao_ = 0;
    GLuint shadowFbo_ = 0, shadowTex_ = 0;
    int shadowSize_ = 0;
    static constexpr int kTimers = 3;  // queries in flight: a result is read when it is ready
    GLuint timers_[kTimers] = {};
    uint64_t timedFrames_ = 0;
    double glMs_ = -1;
    DrawStats stats_;
};

}  // namespace zav::desktop
