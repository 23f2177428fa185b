/*
 * Turns the world into GL draw calls, one frame per call of draw. The draw list collects, culls
 * and batches the renderers, then meshes and instance records go to the GPU, and the passes run
 * over them. Batches refer to meshes and instances by index, so gpu_ has to match the mesh library
 * and the upload has to follow the batching. The passes also lean on GL state left by the one
 * before: beginLitPasses prepares both calls of litPass, and draw resets the depth mask, blending
 * and culling at the end.
 */
#include "app/desktop/SceneRenderer.h"

#include "app/desktop/Shaders.h"  // generated from app/desktop/shaders/

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/core/Application.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/scene/Project.h"
#include "platform/sky/Sky.h"

namespace zav::desktop {

namespace {

// Filled by position from the braced list in the constructor. All fields are GLint, so a swapped
// pair still compiles: change the order in both places together.
struct LitUniforms {
    GLint viewProj, lightViewProj, useTexture, texture, cameraPos, ambient, hasSun, sunDir, sunColor, shadows, shadowMap, shadowTexel,
        lightCount, lightPos, lightDir, lightColor, lightRange, lightCos, fogColor, fogFar;
};
LitUniforms litU;
GLint depthViewProj, skyInvViewProj, skyTopU, skyHorizonU;
GLint partViewProj, partCameraPos, partCameraRight, partCameraUp, partFogColor, partFogFar;

// The per-instance attributes (shaders/lit.vert): the model matrix in four columns, then
// colour, glow and gloss, texture placement, the normal matrix in three columns, and whether
// it receives the sun's shadow.
constexpr GLuint kModelAttribute = 3, kColorAttribute = 7, kEmissionAttribute = 8, kUvAttribute = 9, kNormalAttribute = 10,
                 kShadowedAttribute = 13, kLastAttribute = 13;

// Drops alpha and does not clamp: (0.5, 0.25, 1) with k = 2 gives (1, 0.5, 2), so a light's
// intensity may exceed 1.
Vec3 rgb(const Color& c, float k = 1) { return {c.r * k, c.g * k, c.b * k}; }

using Clock = std::chrono::steady_clock;
// Moves t up to now, so successive calls time adjoining stretches with no gap. Calls 2 ms and 5 ms
// after the start return 2 and 3.
double msSince(Clock::time_point& t) {
    Clock::time_point now = Clock::now();
    double ms = std::chrono::duration<double, std::milli>(now - t).count();
    t = now;
    return ms;
}

// With a buffer bound, GL reads the pointer argument of an attribute or draw call as a byte offset
// into that buffer.
const void* offset(size_t bytes) { return reinterpret_cast<const void*>(bytes); }

}  // namespace

// Compiles the programs and looks up their uniforms once, so that drawing a frame asks GL for no
// names. Mesh buffers and the shadow map are left until a frame needs them.
SceneRenderer::SceneRenderer(const Project* project, Textures& textures) : project_(project), textures_(textures) {
    lit_ = gl::program(shaders::kLitVertex, shaders::kLitFragment, "lit");
    depth_ = gl::program(shaders::kDepthVertex, shaders::kDepthFragment, "shadow depth");
    sky_ = gl::program(shaders::kSkyVertex, shaders::kSkyFragment, "sky");
    auto u = [&](const char* n) { return gl::uniform(lit_, n); };
    litU = {u("uViewProj"), u("uLightViewProj"), u("uUseTexture"), u("uTexture"), u("uCameraPos"), u("uAmbient"), u("uHasSun"),
            u("uSunDir"), u("uSunColor"), u("uShadows"), u("uShadowMap"), u("uShadowTexel"), u("uLightCount"), u("uLightPos"),
            u("uLightDir"), u("uLightColor"), u("uLightRange"), u("uLightCos"), u("uFogColor"), u("uFogFar")};
    depthViewProj = gl::uniform(depth_, "uLightViewProj");
    skyInvViewProj = gl::uniform(sky_, "uInvViewProj");
    skyTopU = gl::uniform(sky_, "uTop");
    skyHorizonU = gl::uniform(sky_, "uHorizon");
    // Has no attributes, but a core profile context draws nothing without a vertex array bound.
    glGenVertexArrays(1, &skyVao_);
    glGenBuffers(1, &instanceVbo_);
    particle_ = gl::program(shaders::kParticleVertex, shaders::kParticleFragment, "particle");
    partViewProj = gl::uniform(particle_, "uViewProj");
    partCameraPos = gl::uniform(particle_, "uCameraPos");
    partCameraRight = gl::uniform(particle_, "uCameraRight");
    partCameraUp = gl::uniform(particle_, "uCameraUp");
    partFogColor = gl::uniform(particle_, "uFogColor");
    partFogFar = gl::uniform(particle_, "uFogFar");
    // The particles' records are the only attributes: the corners come from gl_VertexID.
    glGenVertexArrays(1, &particleVao_);
    glGenBuffers(1, &particleVbo_);
    glBindVertexArray(particleVao_);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
    // A particle's record is read as three groups of four floats, at bytes 0, 16 and 32, so its
    // first 12 floats must keep that layout. Divisor 1 moves on once per particle instead of once
    // per corner. The vertex array remembers the buffer, so particlePass can resize its storage
    // without setting this up again.
    for (GLuint a = 0; a < 3; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribPointer(a, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance), offset(a * 4 * sizeof(float)));
        glVertexAttribDivisor(a, 1);
    }
    glBindVertexArray(0);
    glGenQueries(kTimers, timers_);
}

// The context must still be current here, since these are plain GL names that nothing else frees.
// Material textures belong to textures_ and are not deleted.
SceneRenderer::~SceneRenderer() {
    for (GpuMesh& m : gpu_) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ebo);
    }
    glDeleteQueries(kTimers, timers_);
    glDeleteBuffers(1, &instanceVbo_);
    glDeleteVertexArrays(1, &skyVao_);
    glDeleteVertexArrays(1, &particleVao_);
    glDeleteBuffers(1, &particleVbo_);
    glDeleteProgram(particle_);
    // Created by the first shadow pass, so both may still be 0.
    if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
    if (shadowTex_) glDeleteTextures(1, &shadowTex_);
    glDeleteProgram(lit_);
    glDeleteProgram(depth_);
    glDeleteProgram(sky_);
}

// The draw list calls this back through TextureSource, as draw hands it this renderer. A result of
// 0 makes litPass draw the batch untextured.
uint32_t SceneRenderer::texture(const Material& m, const SceneObject* who) { return textures_.get(m.mainTexture, &m, "texture", who); }

// Brings gpu_ in line with the mesh library, index for index. Runs after collect, which is given
// the library, and before the passes, which look up gpu_ by a batch's mesh index.
void SceneRenderer::syncMeshes() {
    const auto& meshes = meshes_.meshes();
    for (size_t i = 0; i < meshes.size(); ++i) {
        // The index climbs by one, so a single push is enough to keep the two lists in step.
        if (i == gpu_.size()) {
            GpuMesh g;
            glGenVertexArrays(1, &g.vao);
            glGenBuffers(1, &g.vbo);
            glGenBuffers(1, &g.ebo);
            // The default 0 might equal the library's version and skip the upload. One more
            // differs from it even when the number wraps round.
            g.version = meshes[i].version + 1;  // forces the upload below
            gpu_.push_back(g);
        }
        GpuMesh& g = gpu_[i];
        if (g.version == meshes[i].version) continue;
        const MeshData& d = meshes[i].data;
        // Must come before the index buffer is bound: that binding is stored in the vertex array,
        // and would otherwise land in the one bound before.
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.vertices.size() * sizeof(Vertex)), d.vertices.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.indices.size() * sizeof(uint32_t)), d.indices.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), offset(offsetof(Vertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), offset(offsetof(Vertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), offset(offsetof(Vertex, uv)));
        // Divisors are kept in the vertex array, so they are set here once and the bind functions
        // change just pointers and enables. The matrix columns stay enabled for both passes; the
        // attributes after them are switched on by bindInstances and off by bindCasters.
        for (GLuint a = kModelAttribute; a <= kLastAttribute; ++a) glVertexAttribDivisor(a, 1);
        for (GLuint a = kModelAttribute; a < kModelAttribute + 4; ++a) glEnableVertexAttribArray(a);
        g.indexCount = static_cast<GLsizei>(d.indices.size());
        g.version = meshes[i].version;
    }
    glBindVertexArray(0);
}

// One buffer for the frame: the instance records of the main pass, then the casters' matrices.
void SceneRenderer::uploadInstances() {
    const size_t instanceBytes = list_.instances.size() * sizeof(Instance);
    const size_t casterBytes = list_.casters.size() * sizeof(Mat4);
    const size_t bytes = instanceBytes + casterBytes;
    // bindCasters adds this to its offsets. It is 0 when no instance is left after culling, and
    // the matrices then open the buffer.
    castersOffset_ = instanceBytes;
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    // Grows to at least twice the old size and does not shrink: from 1000 bytes, a need of 1200
    // allocates 2000 and a need of 5000 allocates 5000. The old contents are lost, which is fine
    // as both parts are written again below.
    if (bytes > instanceCapacity_) {
        instanceCapacity_ = std::max(bytes, instanceCapacity_ * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity_), nullptr, GL_STREAM_DRAW);
    }
    if (instanceBytes) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(instanceBytes), list_.instances.data());
    if (casterBytes)
        glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(castersOffset_), static_cast<GLsizeiptr>(casterBytes), list_.casters.data());
}

// GL 3.3 has no base instance: a batch's records are found by moving the attributes' start.
void SceneRenderer::bindInstances(const GpuMesh& mesh, uint32_t first) {
    glBindVertexArray(mesh.vao);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    // first counts records, not bytes. The matrix columns then follow at 0, 16, 32 and 48 bytes,
    // which needs the model matrix to be the first member of Instance.
    const size_t base = static_cast<size_t>(first) * sizeof(Instance);
    for (GLuint c = 0; c < 4; ++c)
        glVertexAttribPointer(kModelAttribute + c, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), offset(base + c * 4 * sizeof(float)));
    // Enabled on each bind because the shadow pass shares this vertex array and bindCasters turns
    // these attributes off.
    glEnableVertexAttribArray(kColorAttribute);
    glVertexAttribPointer(kColorAttribute, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), offset(base + offsetof(Instance, color)));
    glEnableVertexAttribArray(kEmissionAttribute);
    glVertexAttribPointer(kEmissionAttribute, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), offset(base + offsetof(Instance, emission)));
    glEnableVertexAttribArray(kUvAttribute);
    glVertexAttribPointer(kUvAttribute, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), offset(base + offsetof(Instance, uv)));
    // Three columns of three floats, 12 bytes apart with no padding between them.
    for (GLuint c = 0; c < 3; ++c) {
        glEnableVertexAttribArray(kNormalAttribute + c);
        glVertexAttribPointer(kNormalAttribute + c, 3, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              offset(base + offsetof(Instance, normal) + c * 3 * sizeof(float)));
    }
    glEnableVertexAttribArray(kShadowedAttribute);
    glVertexAttribPointer(kShadowedAttribute, 1, GL_FLOAT, GL_FALSE, sizeof(Instance), offset(base + offsetof(Instance, shadowed)));
}

// The depth pass reads the matrices alone, from the casters' part of the buffer.
void SceneRenderer::bindCasters(const GpuMesh& mesh, uint32_t first) {
    glBindVertexArray(mesh.vao);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    // The casters have their own numbering, so first counts matrices from the start of their part.
    const size_t base = castersOffset_ + static_cast<size_t>(first) * sizeof(Mat4);
    for (GLuint c = 0; c < 4; ++c)
        glVertexAttribPointer(kModelAttribute + c, 4, GL_FLOAT, GL_FALSE, sizeof(Mat4), offset(base + c * 4 * sizeof(float)));
    // Left enabled, these would go on fetching at the offsets of an earlier main pass, which may
    // lie beyond this frame's data.
    for (GLuint a = kColorAttribute; a <= kLastAttribute; ++a) glDisableVertexAttribArray(a);
}

// Rebuilds the map when the size changes. shadowSize_ starts at 0, so the first call builds it;
// later sizes reuse the same texture and framebuffer names.
void SceneRenderer::ensureShadowMap(int size) {
    if (size == shadowSize_) return;
    if (!shadowTex_) glGenTextures(1, &shadowTex_);
    if (!shadowFbo_) glGenFramebuffers(1, &shadowFbo_);
    glBindTexture(GL_TEXTURE_2D, shadowTex_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // A lookup now returns the result of a comparison instead of a depth: 1 where the reference is
    // at most the stored depth, 0 where something nearer to the sun was drawn. Linear filtering
    // then softens the edge between the two.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
    // With no colour attachment, GL 3.3 counts the framebuffer as complete only if it neither
    // draws to nor reads from a colour buffer.
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    shadowSize_ = size;
}

void SceneRenderer::draw(const World& world, int width, int height) {
    stats_ = {};
    // The timer's answer arrives frames later, so the last known value is carried over the reset.
    stats_.glMs = glMs_;
    glViewport(0, 0, width, height);
    const Camera* camera = Camera::findCurrent(world);
    // Without a camera the frame is a dark grey clear, with the counters left at zero and no timer
    // query started.
    if (!camera) {
        glClearColor(0.08f, 0.08f, 0.09f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return;
    }
    Clock::time_point t = Clock::now();
    // The sky's colours follow the hour and the weather where the scene has a sky.
    static const Color defaultTop = skyTop, defaultHorizon = skyHorizon;
    const SkyManager* sky = SkyManager::instance();
    // A sky that belongs to another world is ignored. The else branch puts the first colours back,
    // so that those of a previous scene's sky do not linger.
    if (sky && &sky->world() == &world && sky->sky) {
        skyTop = sky->skyTopColor();
        skyHorizon = sky->clearColor();
    } else {
        skyTop = defaultTop;
        skyHorizon = defaultHorizon;
    }
    // A window can have no height, for instance when minimised; 1 avoids the division by zero.
    float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
    // The view matrix is applied first, then the projection. The fog takes the colour that the
    // frame is cleared to, so distant objects fade into the background.
    View view{*camera, camera->projectionMatrix(aspect) * camera->viewMatrix(), camera->transform().position(),
              camera->clearFlags == CameraClear::Sky ? skyHorizon : camera->clearColor, width, height};

    // Comes first, as it fills the lights that shadowBox reads and the renderers that cull tests.
    list_.collect(world, camera, meshes_, this);
    particles_.update(world, camera);
    stats_.collectMs = msSince(t);
    Mat4 lightViewProj;
    int shadowSize = 0;
    const bool shadows = shadowBox(view, lightViewProj, shadowSize);
    const Frustum seen(view.viewProj), lit(lightViewProj);
    // Tested against two volumes, because an object outside the camera's view can still throw a
    // shadow into it. A null second one means there is no shadow pass to collect for.
    list_.cull(&seen, shadows ? &lit : nullptr);
    stats_.cullMs = msSince(t);
    // Has to precede the upload: each batch names its records by their place in the lists that are
    // uploaded.
    list_.batch();
    stats_.batchMs = msSince(t);
    syncMeshes();
    uploadInstances();
    stats_.uploadMs = msSince(t);

    // GL allows one elapsed-time query at a time, so this one spans all the passes. The timers are
    // used in turn.
    glBeginQuery(GL_TIME_ELAPSED, timers_[timedFrames_ % kTimers]);
    if (shadows) shadowPass(view, lightViewProj, shadowSize);
    skyPass(view);
    // Follows the shadow pass, which may have just created or resized the map that is bound here.
    beginLitPasses(view, lightViewProj, shadows);
    litPass(false);  // opaque
    litPass(true);   // see-through, over the opaque ones
    particlePass(view);
    // The see-through pass turned depth writes off, and glClear obeys that mask: without this line
    // the next frame's depth buffer would not be cleared.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(0);
    glUseProgram(0);
    glEndQuery(GL_TIME_ELAPSED);
    // Counted before readTimer, so that the count modulo kTimers points at the oldest query, the
    // one the next frame will reuse.
    ++timedFrames_;
    readTimer();
    stats_.submitMs = msSince(t);
    stats_.instances = static_cast<int>(list_.instances.size());
    stats_.culled = list_.culled;
    stats_.particles = static_cast<int>(particles_.instances.size());
    stats_.shadows = shadows;
}

// The oldest query in flight, when the driver has its answer. The first frame's answer is
// left out: a software driver answers a context's first query with a clock reading (hours),
// not the time the frame took.
void SceneRenderer::readTimer() {
    // After three frames the oldest query is the first frame's, which is skipped. After the
    // fourth, 4 % 3 = 1 picks the second frame's, and slot 0 already holds the fourth's.
    if (timedFrames_ <= kTimers) return;
    GLuint q = timers_[timedFrames_ % kTimers];
    GLint ready = 0;
    glGetQueryObjectiv(q, GL_QUERY_RESULT_AVAILABLE, &ready);
    // Asking for a result that is not ready would stall the CPU until the GPU catches up. The old
    // figure stays, and this frame's time is lost when the slot is reused.
    if (!ready) return;
    GLuint64 ns = 0;
    glGetQueryObjectui64v(q, GL_QUERY_RESULT, &ns);
    glMs_ = static_cast<double>(ns) / 1e6;
    stats_.glMs = glMs_;
}

// Shadows from the sun, in a box around the camera as far as the quality allows.
bool SceneRenderer::shadowBox(const View& view, Mat4& lightViewProj, int& size) {
    const Light* sun = list_.lights.sun;
    // Leaves lightViewProj and size as they were; draw then skips the shadow pass and binds no
    // map.
    if (!sun || !sun->shadows || !Application::shadowsEnabled()) return false;
    size = 1024;
    float reach = 50;
    if (project_ && !project_->quality.empty()) {
        // The level is held inside the list: with three presets, level 7 uses the last and a
        // negative level the first.
        const auto& q = project_->quality[static_cast<size_t>(std::clamp(Application::qualityLevel(), 0, static_cast<int>(project_->quality.size()) - 1))];
        // The lower limits keep the texel size below from dividing by zero and the box from
        // collapsing.
        size = std::clamp(q.shadowMapSize, 64, 8192);
        reach = std::max(q.shadowDistance, 1.0f);
    }
    Vec3 dir = sun->transform().forward().normalized();
    // The centre sits half the reach ahead of the eye, since shadows behind the camera matter
    // less. With a reach of 50 it lies 25 units in front.
    Vec3 center = view.eye + view.camera.transform().forward() * (reach * 0.5f);
    // Whole texels, so that the shadows' edges do not crawl as the camera moves.
    float texel = 2 * reach / static_cast<float>(size);
    // Under a nearly vertical sun the usual up vector is almost parallel to the view direction,
    // and lookAt could not build its axes from the two.
    Vec3 up = std::fabs(dir.y) > 0.99f ? Vec3{0, 0, 1} : Vec3{0, 1, 0};
    // The eye stands twice the reach back and the far plane lies at four times the reach, so the
    // centre is midway in depth. With a reach of 50 that is 100 units out of 200, leaving room for
    // casters between the sun and the box.
    Mat4 lightView = Mat4::lookAt(center - dir * (reach * 2), center, up);
    Vec3 c = lightView.transformPoint(center);
    c.x = std::floor(c.x / texel) * texel;
    c.y = std::floor(c.y / texel) * texel;
    Mat4 proj = Mat4::orthographic(c.x - reach, c.x + reach, c.y - reach, c.y + reach, 0.1f, reach * 4);
    lightViewProj = proj * lightView;
    return true;
}

void SceneRenderer::shadowPass(const View& view, const Mat4& lightViewProj, int size) {
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CW);
    glCullFace(GL_FRONT);  // back faces into the map: less acne on lit sides
    // Saved before ensureShadowMap, which leaves framebuffer 0 bound when it rebuilds. The caller
    // may be drawing into a framebuffer of its own, so it is asked for rather than assumed to be
    // 0.
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    ensureShadowMap(size);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glViewport(0, 0, size, size);
    glClear(GL_DEPTH_BUFFER_BIT);
    glUseProgram(depth_);
    glUniformMatrix4fv(depthViewProj, 1, GL_FALSE, lightViewProj.m);
    for (const ShadowBatch& b : list_.shadowBatches) {
        bindCasters(gpu_[b.mesh], b.first);
        glDrawElementsInstanced(GL_TRIANGLES, gpu_[b.mesh].indexCount, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(b.count));
        ++stats_.drawCalls;
        ++stats_.shadowBatches;
    }
    // The passes that follow draw into the caller's framebuffer at its full size, not into the
    // map.
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    glCullFace(GL_BACK);
    glViewport(0, 0, view.width, view.height);
}

// The clear colour, and the sky over it when the camera clears to the sky.
void SceneRenderer::skyPass(const View& view) {
    // Cleared even when the sky is drawn over it, because the depth buffer needs clearing either
    // way.
    glClearColor(view.fog.r, view.fog.g, view.fog.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (view.camera.clearFlags != CameraClear::Sky) return;
    // Switching the test off also stops depth writes, so the depth buffer stays at its cleared
    // value and all later geometry can cover the sky.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glUseProgram(sky_);
    // Leads from clip space back to the world, which gives the view direction behind a point of
    // the screen.
    Mat4 inv = view.viewProj.inverse();
    glUniformMatrix4fv(skyInvViewProj, 1, GL_FALSE, inv.m);
    glUniform3f(skyTopU, skyTop.r, skyTop.g, skyTop.b);
    glUniform3f(skyHorizonU, skyHorizon.r, skyHorizon.g, skyHorizon.b);
    glBindVertexArray(skyVao_);
    // No buffer feeds these three vertices; the vertex shader has to make their positions itself.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats_.drawCalls;
}

// What the opaque and the see-through passes share: the camera, the lights, the shadow map, the fog.
void SceneRenderer::beginLitPasses(const View& view, const Mat4& lightViewProj, bool shadows) {
    const SceneLights& lights = list_.lights;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    glUseProgram(lit_);
    glUniformMatrix4fv(litU.viewProj, 1, GL_FALSE, view.viewProj.m);
    glUniformMatrix4fv(litU.lightViewProj, 1, GL_FALSE, lightViewProj.m);
    glUniform3f(litU.cameraPos, view.eye.x, view.eye.y, view.eye.z);
    // Ambient light is the colour midway between horizon and zenith, dimmed. The default sky gives
    // (0.525, 0.68, 0.90) times 0.42, about (0.22, 0.29, 0.38).
    Vec3 ambient = rgb(lerp(skyHorizon, skyTop, 0.5f), 0.42f);
    // A night sky is nearly black: a faint moonlight keeps the road and the buildings readable.
    const Vec3 moonlight{0.11f, 0.12f, 0.17f};
    // Taken channel by channel: (0.02, 0.03, 0.20) becomes (0.11, 0.12, 0.20), so a strong blue
    // survives while the rest is lifted.
    ambient = {std::max(ambient.x, moonlight.x), std::max(ambient.y, moonlight.y), std::max(ambient.z, moonlight.z)};
    glUniform3f(litU.ambient, ambient.x, ambient.y, ambient.z);
    glUniform1i(litU.hasSun, lights.sun ? 1 : 0);
    if (lights.sun) {
        Vec3 d = lights.sun->transform().forward().normalized();
        Vec3 c = rgb(lights.sun->color, lights.sun->intensity);
        glUniform3f(litU.sunDir, d.x, d.y, d.z);
        glUniform3f(litU.sunColor, c.x, c.y, c.z);
    }
    glUniform1i(litU.shadows, shadows ? 1 : 0);
    glUniform1i(litU.texture, 0);
    glUniform1i(litU.shadowMap, 1);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadows ? shadowTex_ : 0);
    // Back to unit 0, because litPass binds each batch's texture without choosing a unit and would
    // otherwise replace the shadow map on unit 1.
    glActiveTexture(GL_TEXTURE0);
    // The width of one texel in texture coordinates: a map of 1024 gives about 0.00098. It is 0
    // until a map has been built.
    glUniform1f(litU.shadowTexel, shadowSize_ ? 1.0f / static_cast<float>(shadowSize_) : 0.0f);
    glUniform1i(litU.lightCount, lights.count);
    if (lights.count) {
        glUniform3fv(litU.lightPos, lights.count, lights.position);
        glUniform3fv(litU.lightDir, lights.count, lights.direction);
        glUniform3fv(litU.lightColor, lights.count, lights.color);
        glUniform1fv(litU.lightRange, lights.count, lights.range);
        glUniform1fv(litU.lightCos, lights.count, lights.cosHalfAngle);
    }
    glUniform3f(litU.fogColor, view.fog.r, view.fog.g, view.fog.b);
    // Kept at 1 or more so that the fog distance stays positive whatever the camera's far clip is.
    glUniform1f(litU.fogFar, std::max(view.camera.farClip, 1.0f));
}

// The opaque batches, or the see-through ones (blended, not writing depth).
void SceneRenderer::litPass(bool seeThrough) {
    // Depth writes are off so that one see-through surface does not hide another drawn after it;
    // opaque ones still hide both, as the depth test stays on. This state is left on for draw to
    // reset.
    if (seeThrough) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
    }
    for (const DrawBatch& b : list_.batches) {
        // Both kinds share one list, which is walked once for each pass.
        if (b.seeThrough != seeThrough) continue;
        glUniform1i(litU.useTexture, b.texture ? 1 : 0);
        glBindTexture(GL_TEXTURE_2D, b.texture);
        // Repeated for each batch, since the pointers are stored in the mesh's vertex array and
        // two batches of one mesh start at different records.
        bindInstances(gpu_[b.mesh], b.first);
        glDrawElementsInstanced(GL_TRIANGLES, gpu_[b.mesh].indexCount, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(b.count));
        ++stats_.drawCalls;
        ++stats_.batches;
    }
}

// Every particle in one call, over the scene (blended, depth-tested, not writing depth).
void SceneRenderer::particlePass(const View& view) {
    const auto& list = particles_.instances;
    if (list.empty()) return;
    const size_t bytes = list.size() * sizeof(ParticleInstance);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
    // Grows like the instance buffer, by at least doubling, so a steady number of particles soon
    // stops allocating.
    if (bytes > particleCapacity_) {
        particleCapacity_ = std::max(bytes, particleCapacity_ * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(particleCapacity_), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), list.data());
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    // The quads are flat and may be wound either way, so neither side is culled.
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(particle_);
    const Transform& eye = view.camera.transform();
    // The camera's own axes, shared by all particles, let the shader spread each quad's corners in
    // the plane of the screen.
    const Vec3 right = eye.right(), up = eye.up();
    glUniformMatrix4fv(partViewProj, 1, GL_FALSE, view.viewProj.m);
    glUniform3f(partCameraPos, view.eye.x, view.eye.y, view.eye.z);
    glUniform3f(partCameraRight, right.x, right.y, right.z);
    glUniform3f(partCameraUp, up.x, up.y, up.z);
    glUniform3f(partFogColor, view.fog.r, view.fog.g, view.fog.b);
    glUniform1f(partFogFar, std::max(view.camera.farClip, 1.0f));
    glBindVertexArray(particleVao_);
    // Four corners as a strip make one quad, repeated once for each particle's record.
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(list.size()));
    ++stats_.drawCalls;
    ++stats_.particleBatches;
}

}  // namespace zav::desktop
