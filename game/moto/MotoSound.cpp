/*
 * Bends the pitch and volume of an engine loop towards targets read from the bike's controller.
 * Start finds the two partners and hooks up the pitch button, whose press and release change a
 * single flag. The update then picks one of three cases, wheelie before coasting or flight before
 * throttle, and closes part of the gap to that case's target. Without both partners the update
 * does nothing.
 */
#include "game/moto/MotoSound.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/physics/RigidBody.h"
#include "engine/ui/PointerEvents.h"
#include "game/moto/MotoController.h"

namespace zav {

namespace {
float clamp01f(float v) { return std::clamp(v, 0.0f, 1.0f); }
// The upper bound loses when the two cross, as the lower one is applied last.
float bounded(float v, float lo, float hi) { return std::max(std::min(v, hi), lo); }
}  // namespace

void MotoSound::onStarted() {
    audioSource = object().getComponent<AudioSource>();
    // This bike's own controller first: with several bikes out, the first in the scene may be another.
    motoController = object().getComponentInParent<MotoController>();
    if (!motoController) motoController = world().findFirst<MotoController>();
    if (!audioSource)
        World::logError(&object(), "MotoSound", "no AudioSource on this object: the engine stays silent");
    else if (!motoController)
        World::logError(&object(), "MotoSound", "no MotoController in the scene: the engine stays silent");
    ready_ = audioSource && motoController;

    // The button is optional: without it the wheelie revs still answer to W.
    if (pitchButton) ConfigureButtonEvents();
    else log::warning("Botão de pitch não atribuído no inspector.");
}

void MotoSound::ConfigureButtonEvents() {
    SceneObject& button = *pitchButton;
    auto* events = button.getComponent<PointerEvents>();
    if (!events) events = &button.addComponent<PointerEvents>();
    // The listeners hold a handle: a sound destroyed before its button leaves them harmless.
    Ref<MotoSound> self(this);
    events->onPointerDown.addListener([self] {
        if (MotoSound* s = self.get()) s->OnButtonDown();
    });
    events->onPointerUp.addListener([self] {
        if (MotoSound* s = self.get()) s->OnButtonUp();
    });
}

void MotoSound::onUpdate() {
    if (!ready_) return;
    AudioSource* source = audioSource.get();
    MotoController* controller = motoController.get();
    if (!source || !controller) return;  // gone with their objects

    // The controller's state is copied before the source is tested, so a controller just switched
    // off silences the engine in this same frame.
    if (source->enabled() != controller->enabled()) source->setEnabled(controller->enabled());
    if (!source->enabled()) return;

    // The share of the gap closed this frame: at 60 frames a second and an EngineFlow of 1 it is
    // about 0.017. The clamp to 1 keeps a long frame from overshooting the target.
    const float k = clamp01f(world().time().frameDelta * EngineFlow);
    const int gear = controller->engineSettings.currentGear;
    // A wheelie wins over flight and throttle. Its targets skip minPitch and maxPitch, so 3 is
    // reached even with a maxPitch of 2, and the volume keeps its last value.
    if (controller->isOnWheelie) {
        const float target = (world().input().key("W") || buttonPressed) ? 3.0f : 1.0f;
        source->pitch += (target - source->pitch) * k;
    } else if (controller->rawCustomAccelerationAxis <= 0 || controller->isAirborne) {
        // With the default bounds, gear 2 gives 1.4 on the ground and 1.6 in the air; gear 5 in
        // the air gives 2.2, cut to 2.
        const float target = bounded(gear * 0.2f + (controller->isAirborne ? 1.2f : 1.0f), minPitch, maxPitch);
        source->pitch += (target - source->pitch) * k;
        source->volume += (0.5f - source->volume) * k;
    } else {
        const RigidBody* body = controller->rb.get();
        const float speed = body ? body->velocity().magnitude() : 0.0f;
        const float target = bounded(engineRPM.evaluate(controller->engineSettings.gearRatio) + gearInfluence * gear +
                                         speedInfluence * speed,
                                     minPitch, maxPitch);
        // This eases from prevPitch, which the update writes only in this case, not from the pitch
        // that coasting or a wheelie left on the source.
        source->pitch = prevPitch + (target - prevPitch) * k;
        source->volume += (0.7f - source->volume) * k;
        prevPitch = source->pitch;
    }
}

ZAV_COMPONENT(MotoSound) {
    t.state("audioSource", &MotoSound::audioSource);
    t.state("motoController", &MotoSound::motoController);
    t.field("engineRPM", &MotoSound::engineRPM);
    t.field("EngineFlow", &MotoSound::EngineFlow);
    t.field("prevPitch", &MotoSound::prevPitch);
    t.field("minPitch", &MotoSound::minPitch);
    t.field("maxPitch", &MotoSound::maxPitch);
    t.field("speedInfluence", &MotoSound::speedInfluence);
    t.field("gearInfluence", &MotoSound::gearInfluence);
    t.field("buttonPressed", &MotoSound::buttonPressed);
    t.field("pitchButton", &MotoSound::pitchButton);
    t.op("OnButtonDown", &MotoSound::OnButtonDown);
    t.op("OnButtonUp", &MotoSound::OnButtonUp);
    t.op("ConfigureButtonEvents", &MotoSound::ConfigureButtonEvents);
}

}  // namespace zav
