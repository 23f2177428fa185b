#pragma once
// Two twins that watch the animation of the object they sit on: while one of a
// list of states plays on layer 0 they take things out of play for a while, so
// they cannot be used again in the middle of that animation.
//   DesativarTriggers: colliders off, back on tempoParaReativar seconds later.
//   DesativarButton: objects off, back on after the state's length plus
//   tempoParaReativar seconds.
// The flag keeps a second sequence from starting while one runs. A component
// disabled in the middle (its object deactivated, which also ends the sequence)
// puts its things back and clears its flag, so they are not left off for good.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/animation/AnimationController.h"
#include "engine/core/Component.h"
#include "engine/physics/Collider.h"

namespace zav {

class DesativarTriggers : public Component {
public:
    Ref<AnimationController> animator;
    std::vector<Ref<Collider>> collidersToDisable;
    std::vector<std::string> animacoesDesativarColliders;
    float tempoParaReativar = 2;
    bool collidersDesativados = false;

    void onStarted() override;
    void onUpdate() override;
    void onDisabled() override;

private:
    Sequence DesativarCollidersTemporariamente();
    void reativar();
    uint32_t run_ = 0;  // the sequence that owns the things off; an older one leaves them alone
    bool warned_ = false;
};

class DesativarButton : public Component {
public:
    Ref<AnimationController> animator;
    std::vector<Ref<SceneObject>> objetosToDesativar;
    std::vector<std::string> animacoesDesativarObjetos;
    float tempoParaReativar = 2;
    bool objetosDesativados = false;

    void onStarted() override;
    void onUpdate() override;
    void onDisabled() override;

private:
    Sequence DesativarObjetosTemporariamente();
    void reativar();
    uint32_t run_ = 0;
    bool warned_ = false;
};

}  // namespace zav
