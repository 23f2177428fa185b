/*
 * Runs small face effects for a character, each component working on its own. The glasses switch
 * looks up the active player on each call, then shows or hides what it found. The LED eyes are
 * searched for by a sequence, after which clicks flip them and the sprite follows. The eye
 * controller gathers animators and materials at start, then drives blinks and glances from timers
 * on each update. The head layer turns one bit of a camera's culling mask on or off to match the
 * vehicle camera's mode.
 */
#include "game/characters/Face.h"

#include <bit>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/math/Vec3.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Scenes.h"

namespace zav {

// --- OculosManager ----------------------------------------------------------------------------

void OculosManager::EncontrarPersonagemAtivo() {
    personagemAtivo = nullptr;
    for (SceneObject* p : world().findObjectsWithTag("Player"))
        if (p->activeSelf()) {
            personagemAtivo = p;
            break;
        }
    // The list is rebuilt only when a player was found; otherwise the earlier list stays and is
    // what the callers switch.
    if (personagemAtivo) EncontrarOculos();
}

void OculosManager::EncontrarOculos() {
    if (!personagemAtivo) return;
    oculos.clear();
    personagemAtivo->forEachInHierarchy([this](SceneObject& o) {
        // The match is a case-sensitive substring: "Oculos_01" is taken, "oculos" is not.
        if (o.name.find("Oculos") != std::string::npos) oculos.emplace_back(&o);
    });
}

void OculosManager::AtivarOculos() {
    EncontrarPersonagemAtivo();
    for (auto& o : oculos)
        if (o) o->setActive(true);
}

void OculosManager::DesativarOculos() {
    EncontrarPersonagemAtivo();
    for (auto& o : oculos)
        if (o) o->setActive(false);
}

// --- ToggleEyes -------------------------------------------------------------------------------

void ToggleEyes::onStarted() {
    started_ = true;
    if (toggleButton) {
        buttonImage = toggleButton->object().getComponent<Image>();
        toggleButton->onClick.addListener([self = Ref<ToggleEyes>(this)] {
            if (self) self->ToggleEyesLedObject();
        });
    }
    startSearch();
}

// started_ holds the search back until onStarted has run, and searching_ keeps a second one from
// running beside the first.
void ToggleEyes::onEnabled() {
    if (started_ && !searching_ && !eyesLedObject) startSearch();
}

void ToggleEyes::onDisabled() {
    // Hiding the object (or a parent) ends the search; disabling only the component does not.
    if (!object().activeInHierarchy()) searching_ = false;
}

void ToggleEyes::startSearch() {
    searching_ = true;
    startSequence(FindEyesLedObject());
}

Sequence ToggleEyes::FindEyesLedObject() {
    while (!eyesLedObject) {
        eyesLedObject = world().findObject("EyesLed");
        if (eyesLedObject) {
            eyesLedObject->setActive(false);
            UpdateButtonSprite();
        }
        co_await waitSeconds(0.5f);
    }
    searching_ = false;
}

void ToggleEyes::ToggleEyesLedObject() {
    if (!eyesLedObject) return;
    eyesLedObject->setActive(!eyesLedObject->activeSelf());
    UpdateButtonSprite();
}

void ToggleEyes::UpdateButtonSprite() {
    if (!buttonImage || !eyesLedObject) return;
    buttonImage->sprite = eyesLedObject->activeSelf() ? eyesOnSprite : eyesOffSprite;
}

// --- EyesController ---------------------------------------------------------------------------

void EyesController::onStarted() {
    if (!eyelids.empty()) {
        // Entries keep the index of their eyelid; one without an animator stays null and is
        // skipped when blinking.
        eyelidAnimators.assign(eyelids.size(), nullptr);
        for (size_t i = 0; i < eyelids.size(); ++i) {
            AnimationController* a = eyelids[i] ? eyelids[i]->getComponent<AnimationController>() : nullptr;
            if (a) eyelidAnimators[i] = a;
            else log::error("Failed to find animator on object " + (eyelids[i] ? eyelids[i]->name : std::string("(none)")));
        }
    }
    if (!eyes.empty()) {
        eyeMaterials.assign(eyes.size(), nullptr);
        for (size_t i = 0; i < eyes.size(); ++i) {
            MeshRenderer* r = eyes[i] ? eyes[i]->getComponent<MeshRenderer>() : nullptr;
            if (r) {
                r->ownMaterial();
                eyeMaterials[i] = r->material;
            } else {
                log::error("Failed to find mesh renderer on object " + (eyes[i] ? eyes[i]->name : std::string("(none)")));
            }
        }
    }
    SetRandomTargetOffset();
}

void EyesController::SetRandomTargetOffset() {
    targetOffsetX = uvOffsetLimit * static_cast<float>(world().random().range(-1, 2));
}

void EyesController::onUpdate() {
    if (!eyelidAnimators.empty()) UpdateEyelids();
    if (!eyes.empty()) UpdateEyes();
}

// The timer counts down frame time; when it runs out, the eyelids get the trigger together and a
// new wait of 2 to 5 s is drawn.
void EyesController::UpdateEyelids() {
    timeToNextBlink -= world().time().frameDelta;
    if (timeToNextBlink > 0) return;
    for (auto& a : eyelidAnimators)
        if (a) a->setTrigger("blink");
    timeToNextBlink = world().random().range(2.0f, 5.0f);
}

// Each frame moves the offset by a share t of the remaining distance: at rate 1 and a 0.02 s
// frame, 0 goes to 0.01 on the way to 0.5. The clamp keeps a long frame from overshooting. Such
// steps only draw near the target, hence the 0.01 tolerance for arrival.
void EyesController::UpdateEyes() {
    float dt = world().time().frameDelta;
    float t = clamp01(eyeInterpolationRate * dt);
    for (auto& m : eyeMaterials) {
        if (!m) continue;
        float x = m->getFloat("_OffsetX");
        float goal = isPaused ? 0.0f : targetOffsetX;
        x += (goal - x) * t;
        m->setFloat("_OffsetX", x);
        // The first eye to arrive starts the pause for all and draws the next target, so eyes
        // later in this pass already ease back to 0.
        if (std::fabs(x - targetOffsetX) < 0.01f && !isPaused) {
            isPaused = true;
            currentPauseTime = pauseDuration;
            SetRandomTargetOffset();
        }
    }
    // The count also runs outside a pause, as each pause sets it anew. With the default start,
    // paused with 0 left, the first update ends the pause.
    currentPauseTime -= dt;
    if (currentPauseTime <= 0 && isPaused) isPaused = false;
}

// --- HeadLayer --------------------------------------------------------------------------------

void HeadLayer::onCreated() {
    cam = object().getComponent<Camera>();
    bit_ = Scenes::layerBit(world(), "cabeca");
    headLayer = bit_ ? std::countr_zero(*bit_) : -1;
}

void HeadLayer::onUpdate() {
    if (velozCamera) SetHeadLayerVisible(velozCamera->mode != 1);
}

void HeadLayer::SetHeadLayerVisible(bool visible) {
    if (!cam || !bit_) return;
    if (visible) cam->cullingMask |= *bit_;
    else cam->cullingMask &= ~*bit_;
}

// --- registration -----------------------------------------------------------------------------

ZAV_COMPONENT(OculosManager) {
    t.state("personagemAtivo", &OculosManager::personagemAtivo);
    t.state("oculos", &OculosManager::oculos);
    t.op("AtivarOculos", &OculosManager::AtivarOculos);
    t.op("DesativarOculos", &OculosManager::DesativarOculos);
}

ZAV_COMPONENT(ToggleEyes) {
    t.field("toggleButton", &ToggleEyes::toggleButton);
    t.field("eyesOnSprite", &ToggleEyes::eyesOnSprite);
    t.field("eyesOffSprite", &ToggleEyes::eyesOffSprite);
    t.field("eyesLedObject", &ToggleEyes::eyesLedObject);
    t.state("buttonImage", &ToggleEyes::buttonImage);
    t.op("ToggleEyesLedObject", &ToggleEyes::ToggleEyesLedObject);
}

ZAV_COMPONENT(EyesController) {
    t.field("eyelids", &EyesController::eyelids);
    t.field("eyes", &EyesController::eyes);
    t.state("eyelidAnimators", &EyesController::eyelidAnimators);
    t.state("eyeMaterials", &EyesController::eyeMaterials);
    t.field("uvOffsetLimit", &EyesController::uvOffsetLimit);
    t.field("eyeInterpolationRate", &EyesController::eyeInterpolationRate);
    t.field("pauseDuration", &EyesController::pauseDuration);
    t.state("targetOffsetX", &EyesController::targetOffsetX);
    t.state("currentPauseTime", &EyesController::currentPauseTime);
    t.state("isPaused", &EyesController::isPaused);
    t.state("timeToNextBlink", &EyesController::timeToNextBlink);
}

ZAV_COMPONENT(HeadLayer) {
    t.field("velozCamera", &HeadLayer::velozCamera);
    t.state("cam", &HeadLayer::cam);
    t.state("headLayer", &HeadLayer::headLayer);
}

}  // namespace zav
