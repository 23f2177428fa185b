/*
 * Blinks a material by adding up frame time and flipping its emission whenever the sum reaches the
 * interval. Start applies the first state and allows the updates.
 */
#include "game/world/EmissionControl.h"

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"

namespace zav {

void EmissionControl::onStarted() {
    if (!emissiveMaterial) {
        log::error("Emissive Material not assigned!");
        return;
    }
    // Set only once the material is known to exist, because SetEmissionState dereferences it
    // unchecked.
    blinking_ = true;
    isEmissionActive = startWithEmission;
    SetEmissionState(isEmissionActive);
}

void EmissionControl::onUpdate() {
    if (!blinking_) return;
    timer += world().time().frameDelta;
    // Flips at most once per frame: with an interval of 2, a frame of 5 seconds gives one flip,
    // and the next wait is again a full 2 seconds.
    if (timer >= activationInterval) {
        isEmissionActive = !isEmissionActive;
        SetEmissionState(isEmissionActive);
        timer = 0;
    }
}

void EmissionControl::SetEmissionState(bool isActive) {
    Material& m = *emissiveMaterial;
    m.emission = isActive;
    if (isActive) m.emissionColor = emissionColor;
    m.emissiveLighting = EmissiveLighting::Realtime;
}

ZAV_COMPONENT(EmissionControl) {
    t.field("emissiveMaterial", &EmissionControl::emissiveMaterial);
    t.field("emissionColor", &EmissionControl::emissionColor);
    t.field("activationInterval", &EmissionControl::activationInterval);
    t.field("startWithEmission", &EmissionControl::startWithEmission);
    t.state("isEmissionActive", &EmissionControl::isEmissionActive);
    t.state("timer", &EmissionControl::timer);
}

}  // namespace zav
