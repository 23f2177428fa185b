#pragma once
// Hitched rides on vehicles.
//   Pongar sits on a vehicle's trigger volume. A "Player" collider that touches it
//   has its body frozen completely and hung under parentTransform, so that it rides
//   along; the trigger switches itself off. The release button frees the body that
//   was caught (or `player` when none was): position free, rotation frozen,
//   unhung, upright with the same heading; Pongador hidden; the trigger back on
//   2 s of game time later.
//   TogglePongadorRender switches the "Pongador" layer in the culling mask of the
//   cameras tagged cameraTag, and shows the state on its button.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

namespace zav {

class Pongar : public Component {
public:
    Ref<Transform> parentTransform;
    Ref<SceneObject> player;
    Ref<Button> liberarJogadorButton;
    Ref<SceneObject> Pongador;
    // The body hung under the vehicle by the last catch, until its release.
    Ref<RigidBody> caughtBody;

    void onStarted() override;
    void onTriggerEnter(Collider& other) override;
    void LiberarJogador();
    void AtivarCollider();

private:
    void DesativarPongador();
};

class TogglePongadorRender : public Component {
public:
    std::string cameraTag = "MainCamera";
    Ref<Button> renderButton;
    Ref<Image> renderButtonImage;
    std::string spriteAtivo;
    std::string spriteDesativado;
    Ref<SceneObject> botaoVerificado;
    Ref<SceneObject> botaoVerificado2;
    std::vector<Ref<Camera>> cameras;
    bool renderizando = true;
    int32_t pongadorLayerMask = 0;

    void onStarted() override;
    void onUpdate() override;

private:
    void BuscarCameras();
    void ToggleRender();
    void AtualizarSprite();
};

}  // namespace zav
