/*
 * Hands a joint to its world's PhysicsScene when enabled and, when disabled, takes it out through
 * the scene kept in link_, if there is one.
 */
#include "engine/physics/Joint.h"

#include "engine/physics/PhysicsScene.h"

namespace zav {

void Joint::onEnabled() { PhysicsScene::of(world()).enable(*this); }
void Joint::onDisabled() {
    if (link_.scene) link_.scene->disable(*this);
}

}  // namespace zav
