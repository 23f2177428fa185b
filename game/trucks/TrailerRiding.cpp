/*
 * Carries a walking player along with a moving anchor, uncouples a trailer, and hangs objects
 * under a truck, a trailer or a given object. Carrying works on differences: entering the trigger
 * stores the player and the anchor's pose, each physics step applies the change since that pose
 * and stores the new one, and leaving forgets the player. The other components resolve their
 * target at start and log when a search finds nothing.
 */
#include "game/trucks/TrailerRiding.h"

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "platform/character/WalkingCharacter.h"
#include "platform/vehicles/Trailer.h"
#include "platform/vehicles/VehicleController.h"

namespace zav {

namespace {
constexpr const char* kNoTrailer = "Nenhum objeto com TrailerCoupling encontrado na cena.";

// The first active component of type T, as the search of all active ones would list it first.
template <class T>
T* firstActive(World& world) {
    for (T* c : world.findAll<T>())
        if (c->isActiveAndEnabled()) return c;
    return nullptr;
}
}  // namespace

// --- EntrarCarreta -------------------------------------------------------------------------

void EntrarCarreta::recordAnchor() {
    // Sets the baseline the next physics step measures from. Callers check anchor first, since it
    // is dereferenced here.
    lastAnchorPosition = anchor->transform().position();
    lastAnchorRotation = anchor->transform().rotation();
}

void EntrarCarreta::onStarted() {
    if (anchor) recordAnchor();
}

void EntrarCarreta::onTriggerEnter(Collider& other) {
    SceneObject& o = other.object();
    // Tag and character component must both sit on the collider's own object; a collider on a
    // child object without them is ignored.
    if (!o.compareTag("Player") || !o.getComponent<WalkingCharacter>()) return;
    player = &o;
    // The first step after entering moves nothing.
    if (anchor) recordAnchor();
}

void EntrarCarreta::onTriggerLeave(Collider& other) {
    // Other colliders leave this trigger too, so only the carried player's own exit ends the ride.
    if (player && player.get() == &other.object()) player.reset();
}

void EntrarCarreta::onPhysicsStep() {
    if (!player || !anchor) return;
    Transform& a = anchor->transform();
    Transform& p = player->transform();
    Vec3 displacement = a.position() - lastAnchorPosition;
    // New rotation times the inverse of the old gives the turn in world axes, which is why it
    // multiplies the player's rotation from the left. An anchor going from 30 to 35 degrees of yaw
    // turns a player at 90 degrees to 95.
    Quat turn = a.rotation() * lastAnchorRotation.inverse();
    p.setPosition(p.position() + displacement);
    // Normalising each step keeps rounding errors from building up in the quaternion over a long
    // ride.
    p.setRotation((turn * p.rotation()).normalized());
    // Without the new baseline, the next step would apply this movement again.
    recordAnchor();
}

// --- Detach --------------------------------------------------------------------------------

void Detach::onStarted() {
    truckTrailer = firstActive<Trailer>(world());
    if (!truckTrailer) log::warning(kNoTrailer);
}

void Detach::onUpdate() {
    if (world().input().keyDown("D")) DetachTrailer();
}

void Detach::DetachTrailer() {
    if (truckTrailer) truckTrailer->Uncouple();
    else log::warning(kNoTrailer);
}

// --- parenting -----------------------------------------------------------------------------

void FindParentObject::onStarted() {
    TruckController* truck = firstActive<TruckController>(world());
    if (!truck) {
        log::error("Nenhum objeto com o script TruckController foi encontrado na cena.");
        return;
    }
    transform().setParent(&truck->transform(), true);
}

void FindTrailer::onStarted() {
    Trailer* trailer = firstActive<Trailer>(world());
    if (!trailer) {
        log::error("Nenhum objeto com o script TrailerCoupling foi encontrado na cena.");
        return;
    }
    transform().setParent(&trailer->transform(), true);
}

void SetParent::onStarted() {
    if (parentObject) startSequence(SetParentWithDelay());
}

Sequence SetParent::SetParentWithDelay() {
    co_await waitSeconds(2.0f);
    // Tested again because the object may have gone during the wait.
    if (parentObject) transform().setParent(&parentObject->transform(), true);
}

ZAV_COMPONENT(EntrarCarreta) {
    t.field("anchor", &EntrarCarreta::anchor);
    t.state("player", &EntrarCarreta::player);
    t.state("lastAnchorPosition", &EntrarCarreta::lastAnchorPosition);
    t.state("lastAnchorRotation", &EntrarCarreta::lastAnchorRotation);
}

ZAV_COMPONENT(Detach) {
    t.field("truckTrailer", &Detach::truckTrailer);
    t.op("DetachTrailer", &Detach::DetachTrailer);
}

ZAV_COMPONENT(FindParentObject) {}
ZAV_COMPONENT(FindTrailer) {}

ZAV_COMPONENT(SetParent) { t.field("parentObject", &SetParent::parentObject); }

}  // namespace zav
