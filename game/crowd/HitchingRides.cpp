/*
 * Hangs a touching player body under a moving parent until a click lets it go, and separately
 * switches one layer on and off for a set of cameras. Pongar::onTriggerEnter keeps the body in
 * caughtBody and, if it changed the layer, the old one in riderLayer_; LiberarJogador uses both,
 * clears them and schedules AtivarCollider. TogglePongadorRender reads the layer's bit at start,
 * and ToggleRender applies it to the cameras that BuscarCameras collected. Both components use the
 * "Pongador" layer, so the toggle also affects a caught rider moved onto it.
 */
#include "game/crowd/HitchingRides.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Scenes.h"
#include "game/glue/Missing.h"

namespace zav {

// --- Pongar -----------------------------------------------------------------------------------

void Pongar::onStarted() {
    // A player set in the scene is kept; the tag search only fills an empty reference.
    if (!player) player = world().findObjectWithTag("Player");
    Button* b = liberarJogadorButton.get();
    if (!b) {
        log::warning("O botão 'Liberar Jogador' não foi atribuído no Inspector.");
        return;
    }
    Ref<Pongar> me(this);
    b->onClick.addListener([me] {
        if (Pongar* p = me.get()) {
            // The player is unhung first: if the hang point lies under Pongador, hiding that
            // object earlier would take the player with it.
            p->LiberarJogador();
            p->DesativarPongador();
        }
    });
}

void Pongar::onTriggerEnter(Collider& other) {
    if (!other.object().compareTag("Player")) return;
    RigidBody* body = other.object().getComponent<RigidBody>();
    if (!body) return;
    // The checks come before the first change, so a refused catch leaves the body, its parent and
    // the collider as they were.
    zav::Transform* hangPoint = parentTransform.get();
    if (!hangPoint) {
        glue::reportMissing(*this, "parentTransform");
        return;
    }
    body->setFrozen(freeze::All);
    other.object().transform().setParent(hangPoint, true);
    // With its own collider off, the volume catches nobody else until AtivarCollider runs.
    if (Collider* own = object().getComponent<Collider>()) own->setEnabled(false);
    // There is room for one old layer only, so a different rider still held from an earlier catch
    // gets its layer back before the value is overwritten.
    if (RigidBody* before = caughtBody.get(); before && before != body && riderLayer_ >= 0) before->object().setLayer(riderLayer_);
    caughtBody = body;
    riderLayer_ = -1;
    // riderLayer_ stays -1 when the project has no such layer or the rider is already on it, which
    // tells the release to leave the layer alone.
    if (Scenes* scenes = Scenes::of(world()))
        if (int ride = scenes->project().layerIndex("Pongador"); ride >= 0 && other.object().layer() != ride) {
            riderLayer_ = other.object().layer();
            other.object().setLayer(ride);
        }
}

void Pongar::LiberarJogador() {
    // Whoever was caught is let go, even when it is not the player found at start (a scene
    // has more than one "Player" object).
    RigidBody* body = caughtBody.get();
    if (!body)
        if (SceneObject* p = player.get()) body = p->getComponent<RigidBody>();
    if (!body) return;
    // The stored layer belongs to the caught body, so the fallback player never receives it.
    if (body == caughtBody.get() && riderLayer_ >= 0) body->object().setLayer(riderLayer_);
    caughtBody.reset();
    riderLayer_ = -1;
    // The position bits are cleared and the rotation bits set: after a catch froze everything, the
    // body can move again but cannot tip over.
    body->setFrozen(static_cast<uint8_t>((body->frozen() & ~freeze::Position) | freeze::Rotation));
    zav::Transform& t = body->object().transform();
    t.setParent(nullptr, true);
    // Tilt picked up on the vehicle is dropped and the heading kept: (10, 90, 5) becomes (0, 90,
    // 0).
    t.setEulerAngles({0, t.eulerAngles().y, 0});
    // The pause gives the player time to leave the volume, which could otherwise catch them again
    // at once. The string must match the op name registered below.
    callLater("AtivarCollider", 2.0f);
}

void Pongar::DesativarPongador() {
    if (SceneObject* p = Pongador.get()) p->setActive(false);
    else log::warning("O objeto Pongador não foi atribuído no Inspector.");
}

void Pongar::AtivarCollider() {
    if (Collider* own = object().getComponent<Collider>()) own->setEnabled(true);
}

// --- TogglePongadorRender ---------------------------------------------------------------------

void TogglePongadorRender::onStarted() {
    // A project without the layer: one error from the lookup, and the toggle only flips its flag.
    pongadorLayerMask = static_cast<int32_t>(Scenes::layerBit(world(), "Pongador").value_or(0));
    BuscarCameras();
    if (Button* b = renderButton.get()) {
        Ref<TogglePongadorRender> me(this);
        b->onClick.addListener([me] {
            if (TogglePongadorRender* t = me.get()) t->ToggleRender();
        });
    }
    AtualizarSprite();
}

void TogglePongadorRender::BuscarCameras() {
    std::vector<SceneObject*> found = world().findObjectsWithTag(cameraTag);
    if (found.empty()) return;
    cameras.clear();
    // A tagged object without a Camera adds an empty entry, which ToggleRender skips.
    for (SceneObject* o : found) cameras.emplace_back(o->getComponent<Camera>());
}

void TogglePongadorRender::onUpdate() {
    // The search is repeated each frame until it finds something.
    if (cameras.empty()) BuscarCameras();
    Button* b = renderButton.get();
    SceneObject* other = botaoVerificado2.get();
    if (b && other) b->object().setActive(!other->activeSelf());
}

void TogglePongadorRender::ToggleRender() {
    renderizando = !renderizando;
    uint32_t bit = static_cast<uint32_t>(pongadorLayerMask);
    // Only this layer's bit changes: with bit 4, a mask of 7 becomes 3 when switched off and 7
    // again when switched on. The other layers keep their state.
    for (auto& c : cameras)
        if (Camera* cam = c.get()) cam->cullingMask = renderizando ? (cam->cullingMask | bit) : (cam->cullingMask & ~bit);
    AtualizarSprite();
    if (SceneObject* v = botaoVerificado.get()) v->setActive(renderizando);
}

void TogglePongadorRender::AtualizarSprite() {
    if (Image* img = renderButtonImage.get()) img->sprite = renderizando ? spriteAtivo : spriteDesativado;
}

ZAV_COMPONENT(Pongar) {
    t.field("parentTransform", &Pongar::parentTransform);
    t.field("player", &Pongar::player);
    t.field("liberarJogadorButton", &Pongar::liberarJogadorButton);
    t.field("Pongador", &Pongar::Pongador);
    t.state("caughtBody", &Pongar::caughtBody);
    t.op("LiberarJogador", &Pongar::LiberarJogador);
    t.op("AtivarCollider", &Pongar::AtivarCollider);
}

ZAV_COMPONENT(TogglePongadorRender) {
    t.field("cameraTag", &TogglePongadorRender::cameraTag);
    t.field("renderButton", &TogglePongadorRender::renderButton);
    t.field("renderButtonImage", &TogglePongadorRender::renderButtonImage);
    t.field("spriteAtivo", &TogglePongadorRender::spriteAtivo);
    t.field("spriteDesativado", &TogglePongadorRender::spriteDesativado);
    t.field("botaoVerificado", &TogglePongadorRender::botaoVerificado);
    t.field("botaoVerificado2", &TogglePongadorRender::botaoVerificado2);
    t.state("cameras", &TogglePongadorRender::cameras);
    t.state("renderizando", &TogglePongadorRender::renderizando);
    t.state("pongadorLayerMask", &TogglePongadorRender::pongadorLayerMask);
}

}  // namespace zav
