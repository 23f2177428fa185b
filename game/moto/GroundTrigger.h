#pragma once
// A trigger volume that plays an effect and a sound while it touches the ground
// (sparks and scraping under a bike's footpeg, say).
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/render/ParticleSystem.h"

namespace zav {

class GroundTrigger : public Component {
public:
    Ref<ParticleSystem> particleSystem;  // optional
    Ref<AudioSource> audioSource;        // optional

    // Entering and leaving are not counted: leaving one of two overlapping ground
    // colliders stops the effect although the other still touches.
    void onTriggerEnter(Collider& other) override;
    void onTriggerLeave(Collider& other) override;
};

}  // namespace zav
