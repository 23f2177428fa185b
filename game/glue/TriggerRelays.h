#pragma once
// Trigger volumes that turn visitors into actions, one kind of visitor each.
//   TriggerEventController: a motorcycle (a collider whose own object carries a
//     MotoController) raises onTriggerEnterEvent / onTriggerExitEvent. Its own
//     collider is made a trigger when it is created.
//   triggerEvent: colliders tagged "Car" raise onEnter / onExit, with a log line.
//   AtivarComColisao: colliders tagged "Motos" show its objects on entering and
//     hide them on leaving.
// None keeps state: a visitor of several qualifying colliders counts once for each.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/SceneEvent.h"

namespace zav {

class TriggerEventController : public Component {
public:
    SceneEvent onTriggerEnterEvent;
    SceneEvent onTriggerExitEvent;

    void onCreated() override;
    void onTriggerEnter(Collider& other) override;
    void onTriggerLeave(Collider& other) override;
};

class triggerEvent : public Component {
public:
    SceneEvent onEnter;
    SceneEvent onExit;

    void onTriggerEnter(Collider& other) override;
    void onTriggerLeave(Collider& other) override;
};

class AtivarComColisao : public Component {
public:
    std::vector<Ref<SceneObject>> objetosParaAtivar;

    void onTriggerEnter(Collider& other) override;
    void onTriggerLeave(Collider& other) override;

private:
    void AtivarObjetos();
    void DesativarObjetos();
};

}  // namespace zav
