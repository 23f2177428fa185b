/*
 * Walks a rigid body by player input, places a first-person or following camera, and switches
 * objects by whether a character is present. A jump press is noted in onUpdate() and spent in
 * onPhysicsStep(), which sets the body's velocity. Walking is relative to the view, so turning the
 * camera also steers. Both camera components work in onLateUpdate(), and the following one gives
 * way while its character has an active first-person view. walksFreely() gates the input and also
 * decides whom the follow camera may pick by itself.
 */
#include "platform/character/WalkingCharacter.h"

#include <cmath>

#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"

namespace zav {

namespace {
// Layer 3 gives every bit but 8. The `& 31` keeps the shift below the width of the type, where it
// would be undefined.
uint32_t allBut(int layer) { return ~(1u << (static_cast<unsigned>(layer) & 31u)); }

// Levels a direction and makes it unit length. One pointing straight up or down has nothing left
// to scale, so a fixed forward stands in and a division by zero is avoided.
Vec3 flat(Vec3 v) {
    v.y = 0;
    float m = v.magnitude();
    return m > 1e-5f ? v / m : Vec3::forward();
}

// The camera the player sees through, kept while it stays in use.
Transform* currentView(World& world, Ref<Camera>& cache) {
    if (!cache || !cache->isActiveAndEnabled()) cache = Camera::findCurrent(world);
    return cache ? &cache->transform() : nullptr;
}
Ref<Camera>& viewCache() {
    static Ref<Camera> cache;  // main thread only; a handle, so it never dangles
    return cache;
}

// A point within about 0.0001 units gives no usable direction, so the old rotation stays.
void lookAt(Transform& t, Vec3 point) {
    Vec3 d = point - t.position();
    if (d.sqrMagnitude() > 1e-8f) t.setRotation(Quat::lookRotation(d));
}
}  // namespace

// --- controller ----------------------------------------------------------------------------

RigidBody* WalkingCharacter::body() const { return object().getComponent<RigidBody>(); }

bool WalkingCharacter::walksFreely() const { return inputEnabled && transform().parent() == nullptr; }

// Holds raw pointers: onCreated() adds one and the destructor takes it out, so an entry does not
// outlive its character.
std::vector<WalkingCharacter*>& WalkingCharacter::all() {
    static std::vector<WalkingCharacter*> list;
    return list;
}

WalkingCharacter::~WalkingCharacter() { std::erase(all(), this); }

void WalkingCharacter::onCreated() {
    object().tag = "Player";
    // The search keeps a repeated onCreated() from listing the character twice.
    if (std::find(all().begin(), all().end(), this) == all().end()) all().push_back(this);
}

void WalkingCharacter::onStarted() {
    // Adds to the freezes already set instead of replacing them. Contacts then cannot tip the body
    // over; onPhysicsStep() turns it through the transform.
    if (RigidBody* rb = body()) rb->setFrozen(static_cast<uint8_t>(rb->frozen() | freeze::Rotation));
}

// An assigned view wins, then the camera in use, then the character's own facing. Levelling the
// result keeps a downward look from slowing the walk.
Vec3 WalkingCharacter::viewForward() const {
    if (view) return flat(view->transform().forward());
    Transform* cam = currentView(world(), viewCache());
    return cam ? flat(cam->forward()) : flat(transform().forward());
}

void WalkingCharacter::onUpdate() {
    if (walksFreely() && !jumpKey.empty() && world().input().keyDown(jumpKey)) jumpRequested_ = true;
}

void WalkingCharacter::onPhysicsStep() {
    RigidBody* rb = body();
    if (!rb) return;
    float dt = world().time().fixedDelta;
    Vec3 up = Vec3::up();
    // The ray starts 0.1 above the position, clear of the floor surface, and is 0.1 longer to make
    // up for it, so it reaches groundCheckDistance below. The character's own layer is left out
    // and cannot count as ground.
    isGrounded = Physics::raycast(world(), transform().position() + up * 0.1f, Vec3::down(), 0.1f + groundCheckDistance,
                                  allBut(object().layer()));

    Vec3 move;
    if (walksFreely()) {
        Input& in = world().input();
        Vec3 forward = viewForward();
        Vec3 right = cross(up, forward);
        move = right * in.axis("Horizontal") + forward * in.axis("Vertical");
        // Two full axes add up to a length of 1.41, which would make diagonals faster. Shorter
        // input is left alone, so a half-pushed axis walks slower.
        if (move.sqrMagnitude() > 1) move = move.normalized();
        isRunning = !runKey.empty() && in.key(runKey) && move.sqrMagnitude() > 0;
    } else {
        isRunning = false;
        // Drops a press made before control was lost, so it cannot cause a jump further down in
        // this step.
        jumpRequested_ = false;
    }
    Vec3 wanted = move * (isRunning ? runSpeed : walkSpeed);
    Vec3 v = rb->velocity();
    // The walking pace is the controller's own: the ground's friction would otherwise eat
    // into it every step. A wall that stopped the body still slows it.
    Vec3 measured(v.x, 0, v.z);
    // The squares are compared, so 0.25 means half the speed. With planar_ at 4, a measured 1.9
    // (3.61 against 4) is taken over as a block, while a measured 3 (9 against 4) keeps the 4.
    Vec3 horizontal = measured.sqrMagnitude() < planar_.sqrMagnitude() * 0.25f ? measured : planar_;
    float rate = acceleration * (isGrounded ? 1.0f : airControl);
    // Closes a share of the gap each step: a rate of 10 with a step of 0.02 closes a fifth. The
    // clamp stops a large rate from overshooting the wanted velocity.
    horizontal = horizontal + (wanted - horizontal) * clamp01(rate * dt);
    planar_ = horizontal;
    float vy = v.y;
    // The launch speed that just reaches jumpHeight is the root of 2gh: gravity 9.81 and height 1
    // give about 4.43. Without a jump the vertical speed passes through untouched, so falling goes
    // on.
    if (jumpRequested_ && isGrounded) vy = std::sqrt(2.0f * std::fabs(Physics::gravity(world()).y) * jumpHeight);
    // Cleared even in the air, so a press there is not saved up for the landing.
    jumpRequested_ = false;
    rb->setVelocity(horizontal + up * vy);
    moveSpeed = horizontal.magnitude();

    // Without input the character keeps its last heading, as there is no direction to turn to.
    if (move.sqrMagnitude() > 1e-4f) {
        Quat heading = Quat::lookRotation(move.normalized());
        transform().setRotation(slerp(transform().rotation(), heading, clamp01(turnSpeed * dt)));
    }
}

// --- first-person view ---------------------------------------------------------------------

void FirstPersonView::onLateUpdate() {
    Transform* cam = camera ? &camera->transform() : currentView(world(), viewCache());
    if (!cam) return;
    Vec2 mouse = world().input().mouseDelta();
    Transform& me = transform();
    // Sideways motion turns the character itself about the vertical, while pitch below goes to the
    // camera alone, so the body stays upright.
    if (mouse.x != 0) me.setRotation(Quat::euler(0, mouse.x * mouseSensitivity, 0) * me.rotation());
    pitch = clamp(pitch - mouse.y * mouseSensitivity, minPitch, maxPitch);
    Vec3 forward = flat(me.forward());
    cam->setPositionAndRotation(me.position() + Vec3::up() * headHeight + forward * forwardOffset,
                                Quat::lookRotation(forward) * Quat::euler(pitch, 0, 0));
}

// --- follow camera -------------------------------------------------------------------------

WalkingCharacter* CharacterFollowCamera::character() const {
    // An assigned target is followed even when it does not walk freely; that condition applies
    // only to a character found by search.
    if (target) return target.get();
    if (!found_ || !found_->isActiveAndEnabled() || !found_->walksFreely()) {
        found_.reset();
        // Searched every frame until someone walks; a character still on a selection stand
        // or a ride is not followed.
        if (WalkingCharacter* c = WalkingCharacter::findFirst(world(), [](const WalkingCharacter& w) { return w.walksFreely(); }))
            found_ = c;
    }
    return found_.get();
}

Transform& CharacterFollowCamera::moved() const { return camera ? camera->transform() : transform(); }

// After being enabled again the camera jumps to its place instead of gliding in from an old one.
void CharacterFollowCamera::onEnabled() { placed_ = false; }

void CharacterFollowCamera::snap() { place(true); }

// A jump starts from the character's own heading and skips the smoothing; otherwise yaw carries on
// from the last frame.
void CharacterFollowCamera::place(bool jump) {
    WalkingCharacter* c = character();
    if (!c) return;
    if (auto* fp = c->object().getComponent<FirstPersonView>(); fp && fp->isActiveAndEnabled()) return;
    if (jump) yaw = c->transform().eulerAngles().y;
    Vec2 mouse = world().input().mouseDelta();
    // Wrapping keeps the angle small over long play: 370 becomes 10, and -370 becomes -10.
    yaw = std::fmod(yaw + mouse.x * mouseSensitivity, 360.0f);
    pitch = clamp(pitch - mouse.y * mouseSensitivity, minPitch, maxPitch);

    Vec3 pivot = c->transform().position() + Vec3::up() * pivotHeight;
    Vec3 back = Quat::euler(pitch, yaw, 0) * Vec3::back();
    // Full distance unless the sphere cast hits something. The sphere's radius keeps the camera
    // off the surface, and the floor of 0.1 keeps it off the pivot, where lookAt() would have no
    // direction.
    float reach = distance;
    RayHit hit;
    uint32_t mask = collisionMask != 0 ? collisionMask : allBut(c->object().layer());
    // The camera stops short of what stands between it and the character.
    if (Physics::sphereCast(world(), pivot, collisionRadius, back, hit, distance, mask)) reach = std::fmax(0.1f, hit.distance);
    Transform& t = moved();
    Vec3 wanted = pivot + back * reach;
    float dt = world().time().frameDelta;
    Vec3 p = wanted;
    if (!jump) {
        // A damping of 5 at a frame of 0.02 covers a tenth of the remaining way.
        p = lerp(t.position(), wanted, clamp01(followDamping * dt));
        // Smoothing may lag outwards, never past the wall.
        if ((p - pivot).magnitude() > reach) p = pivot + (p - pivot).normalized() * reach;
    }
    t.setPosition(p);
    lookAt(t, pivot);
}

void CharacterFollowCamera::onLateUpdate() {
    // Read before placed_ is set. The flag stays false until a character exists, so the first one
    // found gets a jump, however late it appears.
    bool jump = !placed_;
    if (character()) placed_ = true;
    place(jump);
}

// --- on foot -------------------------------------------------------------------------------

void OnFootObjects::onStarted() { apply(); }
void OnFootObjects::onUpdate() { apply(); }

void OnFootObjects::apply() {
    if (!walker_ || !walker_->isActiveAndEnabled()) {
        walker_.reset();
        // Takes any character found, even one that does not walk freely, unlike the follow camera.
        if (WalkingCharacter* c = WalkingCharacter::findFirst(world(), [](const WalkingCharacter&) { return true; }))
            walker_ = c;
    }
    onFoot = static_cast<bool>(walker_);
    // Runs every frame, so only objects whose state differs are switched; empty references are
    // skipped.
    for (const Ref<SceneObject>& o : objects)
        if (o && o->activeSelf() != onFoot) o->setActive(onFoot);
}

ZAV_COMPONENT(WalkingCharacter) {
    t.field("walkSpeed", &WalkingCharacter::walkSpeed);
    t.field("runSpeed", &WalkingCharacter::runSpeed);
    t.field("runKey", &WalkingCharacter::runKey);
    t.field("jumpKey", &WalkingCharacter::jumpKey);
    t.field("jumpHeight", &WalkingCharacter::jumpHeight);
    t.field("acceleration", &WalkingCharacter::acceleration);
    t.field("airControl", &WalkingCharacter::airControl);
    t.field("turnSpeed", &WalkingCharacter::turnSpeed);
    t.field("groundCheckDistance", &WalkingCharacter::groundCheckDistance);
    t.field("view", &WalkingCharacter::view);
    t.field("inputEnabled", &WalkingCharacter::inputEnabled);
    t.state("isGrounded", &WalkingCharacter::isGrounded);
    t.state("isRunning", &WalkingCharacter::isRunning);
    t.state("moveSpeed", &WalkingCharacter::moveSpeed);
}

ZAV_COMPONENT(FirstPersonView) {
    t.field("camera", &FirstPersonView::camera);
    t.field("headHeight", &FirstPersonView::headHeight);
    t.field("forwardOffset", &FirstPersonView::forwardOffset);
    t.field("mouseSensitivity", &FirstPersonView::mouseSensitivity);
    t.field("minPitch", &FirstPersonView::minPitch);
    t.field("maxPitch", &FirstPersonView::maxPitch);
    t.state("pitch", &FirstPersonView::pitch);
}

ZAV_COMPONENT(CharacterFollowCamera) {
    t.field("target", &CharacterFollowCamera::target);
    t.field("camera", &CharacterFollowCamera::camera);
    t.field("distance", &CharacterFollowCamera::distance);
    t.field("pivotHeight", &CharacterFollowCamera::pivotHeight);
    t.field("mouseSensitivity", &CharacterFollowCamera::mouseSensitivity);
    t.field("minPitch", &CharacterFollowCamera::minPitch);
    t.field("maxPitch", &CharacterFollowCamera::maxPitch);
    t.field("collisionRadius", &CharacterFollowCamera::collisionRadius);
    t.field("collisionMask", &CharacterFollowCamera::collisionMask);
    t.field("followDamping", &CharacterFollowCamera::followDamping);
    t.field("pitch", &CharacterFollowCamera::pitch);
    // A jump overwrites yaw with the character's heading, while pitch keeps its value through it.
    t.state("yaw", &CharacterFollowCamera::yaw);
    t.op("snap", &CharacterFollowCamera::snap);
}

ZAV_COMPONENT(OnFootObjects) {
    t.field("objects", &OnFootObjects::objects);
    t.state("onFoot", &OnFootObjects::onFoot);
}

}  // namespace zav
