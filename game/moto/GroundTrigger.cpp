/*
 * Starts the effect and the sound when a collider tagged as ground enters and stops both when one
 * leaves; the tag test is the one that the stunt volumes use too.
 */
#include "game/moto/GroundTrigger.h"

#include "engine/core/Registry.h"
#include "game/moto/ManobraController.h"

namespace zav {

void GroundTrigger::onTriggerEnter(Collider& other) {
    if (!isGroundCollider(other)) return;
    if (particleSystem) particleSystem->play();
    if (audioSource) audioSource->play();
}

void GroundTrigger::onTriggerLeave(Collider& other) {
    if (!isGroundCollider(other)) return;
    if (particleSystem) particleSystem->stop();
    if (audioSource) audioSource->stop();
}

ZAV_COMPONENT(GroundTrigger) {
    t.field("particleSystem", &GroundTrigger::particleSystem);
    t.field("audioSource", &GroundTrigger::audioSource);
}

}  // namespace zav
