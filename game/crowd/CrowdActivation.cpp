/*
 * Switches groups of objects on and off for characters, and moves objects to spawn points.
 * AtivarAI picks character entries by trigger contact or by button click and, after delayTime,
 * applies each picked entry's two lists. The spawn components copy the position of a point, and in
 * one case its rotation too, when called or when a trigger is entered; an unset point is reported
 * and nothing moves.
 */
#include "game/crowd/CrowdActivation.h"

#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "game/glue/Missing.h"

namespace zav {

// --- AtivarAI ---------------------------------------------------------------------------------

void AtivarAI::onStarted() {
    Button* b = clickButton.get();
    if (!b) {
        glue::reportMissing(*this, "clickButton");
        return;
    }
    // The listener keeps a Ref rather than a raw pointer and tests it on each click before use.
    Ref<AtivarAI> me(this);
    b->onClick.addListener([me] {
        if (AtivarAI* a = me.get()) a->OnClick();
    });
}

// The collider's own object must be the listed character, so contact by a child object does not
// match its parent's entry. The search stops at the first match.
void AtivarAI::onTriggerEnter(Collider& other) {
    SceneObject* g = &other.object();
    for (const CharacterData& c : characters)
        if (c.character.get() == g) {
            startSequence(ActivateDeactivateObjectsWithDelay(c.objectsToActivateTrigger, c.objectsToDeactivateTrigger, true));
            return;
        }
}

// A click has no single character to match, so each active one starts its own delayed sequence.
void AtivarAI::OnClick() {
    for (const CharacterData& c : characters)
        if (SceneObject* o = c.character.get(); o && o->activeSelf())
            startSequence(ActivateDeactivateObjectsWithDelay(c.objectsToActivateClick, c.objectsToDeactivateClick, true));
}

// The lists are taken by value, so the sequence has its own copies after the wait. OnClick tests
// the active state before the delay, and it is not tested again here.
Sequence AtivarAI::ActivateDeactivateObjectsWithDelay(Objects toActivate, Objects toDeactivate, bool activate) {
    co_await waitSeconds(delayTime);
    ActivateDeactivateObjects(toActivate, toDeactivate, activate);
}

void AtivarAI::ActivateDeactivateObjects(const Objects& toActivate, const Objects& toDeactivate, bool activate) {
    // An object in both lists ends as toDeactivate gives.
    for (const auto& o : toActivate)
        if (SceneObject* obj = o.get()) obj->setActive(activate);
    for (const auto& o : toDeactivate)
        if (SceneObject* obj = o.get()) obj->setActive(!activate);
}

// --- the spawn points -------------------------------------------------------------------------

void AIRespawnManager::TransformPosition() {
    zav::Transform* at = spawnPoint.get();
    if (!at) {
        glue::reportMissing(*this, "spawnPoint");
        return;
    }
    // The objects all land on the same pose; a null entry is skipped.
    for (const auto& o : aiObjects)
        if (SceneObject* obj = o.get()) {
            obj->transform().setPosition(at->position());
            obj->transform().setRotation(at->rotation());
        }
}

namespace {
// The player to the point, its rotation kept.
void moveTo(const Component& self, const Ref<zav::Transform>& player, const Ref<zav::Transform>& point) {
    if (!player) return glue::reportMissing(self, "player");
    if (!point) return glue::reportMissing(self, "respawnPoint");
    player->setPosition(point->position());
}
}  // namespace

// Within Spawn the name Transform means this method, so the type needs its zav:: prefix there.
void Spawn::Transform() { moveTo(*this, player, respawnPoint); }

// The collider is not looked at: whatever enters, the player set in the field is moved.
void SpawnKasa::onTriggerEnter(Collider&) { moveTo(*this, player, respawnPoint); }

namespace {
void fillCharacterData(TypeBuilder<AtivarAI::CharacterData>& t) {
    t.field("character", &AtivarAI::CharacterData::character);
    t.field("objectsToActivateTrigger", &AtivarAI::CharacterData::objectsToActivateTrigger);
    t.field("objectsToDeactivateTrigger", &AtivarAI::CharacterData::objectsToDeactivateTrigger);
    t.field("objectsToActivateClick", &AtivarAI::CharacterData::objectsToActivateClick);
    t.field("objectsToDeactivateClick", &AtivarAI::CharacterData::objectsToDeactivateClick);
}
// The constant exists for its initialiser, which registers the record as the program starts;
// nothing reads its value.
[[maybe_unused]] const bool characterDataRegistered =
    detail::registerRecord<AtivarAI::CharacterData>("AtivarAI.CharacterData", &fillCharacterData);
}  // namespace

ZAV_COMPONENT(AtivarAI) {
    t.field("characters", &AtivarAI::characters);
    t.field("clickButton", &AtivarAI::clickButton);
    t.field("delayTime", &AtivarAI::delayTime);
}

ZAV_COMPONENT(AIRespawnManager) {
    t.field("aiObjects", &AIRespawnManager::aiObjects);
    t.field("spawnPoint", &AIRespawnManager::spawnPoint);
    t.op("TransformPosition", &AIRespawnManager::TransformPosition);
}

ZAV_COMPONENT(Spawn) {
    t.field("player", &Spawn::player);
    t.field("respawnPoint", &Spawn::respawnPoint);
    t.op("Transform", &Spawn::Transform);
}

ZAV_COMPONENT(SpawnKasa) {
    t.field("player", &SpawnKasa::player);
    t.field("respawnPoint", &SpawnKasa::respawnPoint);
}

}  // namespace zav
