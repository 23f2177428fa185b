#pragma once
// Crowd groups switched per playable character, and the points that put the
// crowd and the player back.
//   AtivarAI: when a character's own object (the one carrying the entering
//     collider) enters the trigger volume, its trigger lists are applied after
//     delayTime; a click of clickButton applies the click lists of every active
//     character after delayTime. Overlapping sequences are neither merged nor cancelled.
//   AIRespawnManager.TransformPosition: the crowd objects to the spawn point
//     (position and rotation).
//   Spawn.Transform: the player to the respawn point (position only).
//   SpawnKasa: the same, whenever anything enters its trigger volume.
// A reference the scene left empty is one message and the step is skipped.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"

namespace zav {

class AtivarAI : public Component {
public:
    // One per playable character. Another owner's record has the same short name, so
    // this one is registered as "AtivarAI.CharacterData".
    struct CharacterData {
        Ref<SceneObject> character;
        std::vector<Ref<SceneObject>> objectsToActivateTrigger;
        std::vector<Ref<SceneObject>> objectsToDeactivateTrigger;
        std::vector<Ref<SceneObject>> objectsToActivateClick;
        std::vector<Ref<SceneObject>> objectsToDeactivateClick;
    };
    using Objects = std::vector<Ref<SceneObject>>;

    std::vector<CharacterData> characters;
    Ref<Button> clickButton;
    float delayTime = 1;

    void onStarted() override;
    void onTriggerEnter(Collider& other) override;

private:
    void OnClick();
    Sequence ActivateDeactivateObjectsWithDelay(Objects toActivate, Objects toDeactivate, bool activate);
    static void ActivateDeactivateObjects(const Objects& toActivate, const Objects& toDeactivate, bool activate);
};

class AIRespawnManager : public Component {
public:
    std::vector<Ref<SceneObject>> aiObjects;
    Ref<Transform> spawnPoint;

    void TransformPosition();
};

class Spawn : public Component {
public:
    Ref<zav::Transform> player;
    Ref<zav::Transform> respawnPoint;

    void Transform();
};

class SpawnKasa : public Component {
public:
    Ref<zav::Transform> player;
    Ref<zav::Transform> respawnPoint;

    void onTriggerEnter(Collider& other) override;
};

}  // namespace zav
