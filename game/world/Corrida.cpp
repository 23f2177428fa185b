/*
 * Moves a group of transforms forward in physics steps, between a start call and either the time
 * limit or a stop call.
 */
#include "game/world/Corrida.h"

#include "engine/core/Registry.h"
#include "engine/core/World.h"

namespace zav {

void Corrida::MoverParaFrente() {
    // A call during a run is ignored and does not extend it; after a stop, a new call runs the
    // full time again.
    if (isMoving || personagens.empty()) return;
    isMoving = true;
    moveTimer = 0;
}

void Corrida::PararMovimento() { isMoving = false; }

void Corrida::onPhysicsStep() {
    if (!isMoving) return;
    const float dt = world().time().fixedDelta;
    moveTimer += dt;
    for (const Ref<Transform>& r : personagens) {
        Transform* t = r.get();
        if (!t) continue;
        t->setPosition(t->position() + t->forward() * speed * dt);
    }
    // Tested after moving, so the last step counts in full: with steps of 0.5, speed 5 and
    // moveTime 2, four steps cover 10 units.
    if (moveTimer >= moveTime) isMoving = false;
}

ZAV_COMPONENT(Corrida) {
    t.field("personagens", &Corrida::personagens);
    t.field("speed", &Corrida::speed);
    t.field("moveTime", &Corrida::moveTime);
    t.state("isMoving", &Corrida::isMoving);
    t.state("moveTimer", &Corrida::moveTimer);
    t.op("MoverParaFrente", &Corrida::MoverParaFrente);
    t.op("PararMovimento", &Corrida::PararMovimento);
}

}  // namespace zav
