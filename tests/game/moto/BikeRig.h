#pragma once
// A small rideable bike built in code, on request with a ground slab under it:
// the body (box collider) on the controller's object, front and rear wheel
// bodies (spheres) on joints, the visual front wheel with its spinning child,
// the handlebars, and the stunt controller with its buttons and stunt objects.
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/PhysicMaterial.h"
#include "engine/physics/RigidBody.h"
#include "engine/ui/Button.h"
#include "game/moto/ManobraController.h"
#include "game/moto/MotoController.h"

namespace zav::test {

struct BikeRig {
    static constexpr float kWheelRadius = 0.33f;
    static constexpr float kFrontZ = 1.0f, kRearZ = -0.4f;

    SceneObject* bike = nullptr;
    MotoController* moto = nullptr;
    RigidBody* body = nullptr;
    RigidBody* front = nullptr;
    RigidBody* rear = nullptr;
    ManobraController* stunts = nullptr;
    Button* buttons[3] = {};

    // The bike's origin stands at `at` (ground level under its middle).
    explicit BikeRig(World& world, Vec3 at = {}) {
        bike = &world.createObject("Moto");
        bike->transform().setPosition(at);
        body = &bike->addComponent<RigidBody>();
        body->mass = 150;
        auto& box = bike->addComponent<BoxCollider>();
        box.setCenter({0, 0.75f, 0.3f});
        box.setSize({0.4f, 0.6f, 1.6f});

        SceneObject& frontWheel = wheel(world, "FrontWheel", kFrontZ, front);
        SceneObject& rearWheel = wheel(world, "RearWheel", kRearZ, rear);
        SceneObject& visual = world.createObject("FrontVisual", bike);
        visual.transform().setLocalPosition({0, kWheelRadius, kFrontZ});
        world.createObject("Spin", &visual);
        SceneObject& handles = world.createObject("Handles", bike);
        handles.transform().setLocalPosition({0, 1.1f, 0.9f});

        auto& material = world.createObject("WheelMaterial").addComponent<PhysicMaterial>();
        frontWheel.getComponent<SphereCollider>()->setMaterial(&material);
        rearWheel.getComponent<SphereCollider>()->setMaterial(&material);

        // Added last, as in a scene: every part it looks up at start is there.
        moto = &bike->addComponent<MotoController>();
        moto->motoGeometry.handles = &handles;
        moto->motoGeometry.fVisualWheel = &visual;
        moto->motoGeometry.fPhysicsWheel = &frontWheel;
        moto->motoGeometry.rPhysicsWheel = &rearWheel;
        moto->wheelFrictionSettings.fPhysicMaterial = &material;
        moto->wheelFrictionSettings.rPhysicMaterial = &material;
        moto->wheelFrictionSettings.fFriction = {1, 1};
        moto->wheelFrictionSettings.rFriction = {1, 1};
        moto->engineSettings.numOfGears = 5;
        moto->RotationAxis = {0, 1, 0};
    }

    // A static slab whose top is at y = top, under the whole bike (or only under one end).
    static SceneObject& ground(World& world, float top = 0, float z = 0, float length = 400, const char* name = "Chao") {
        SceneObject& g = world.createObject(name);
        g.tag = "Ground";
        g.transform().setPosition({0, top - 0.5f, z});
        world_box(g, {400, 1, length});
        return g;
    }

    // The stunt controller with three buttons and three stunt objects.
    void addStunts(World& world) {
        for (int i = 0; i < 3; ++i) {
            world.createObject("Manobra " + std::to_string(i + 1));
            buttons[i] = &world.createObject("Botao " + std::to_string(i + 1)).addComponent<Button>();
        }
        stunts = &world.createObject("Manobras").addComponent<ManobraController>();
        stunts->botao1 = buttons[0];
        stunts->botao2 = buttons[1];
        stunts->botao3 = buttons[2];
    }

private:
    static void world_box(SceneObject& o, Vec3 size) { o.addComponent<BoxCollider>().setSize(size); }

    SceneObject& wheel(World& world, const char* name, float z, RigidBody*& rb) {
        SceneObject& w = world.createObject(name, bike);
        w.transform().setLocalPosition({0, kWheelRadius, z});
        rb = &w.addComponent<RigidBody>();
        rb->mass = 12;
        w.addComponent<SphereCollider>().setRadius(kWheelRadius);
        w.addComponent<ConfigurableJoint>().connectedBody = body;
        return w;
    }
};

}  // namespace zav::test
