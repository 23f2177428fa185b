#pragma once
// LED outfits: each press steps the look through off, look 1, look 2 and off again, shown by
// giving the strips one of three materials. LedPersonagem drives the player's strips, found by
// the names "Led" and "Led1", and tints its button while they are lit; LedMaterial drives any
// list of meshes, and shows nothing until its first press.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Color.h"
#include "engine/render/Material.h"
#include "engine/ui/Button.h"

namespace zav {

class LedPersonagem : public Component {
public:
    MaterialRef materialLedsApagados;
    MaterialRef materialLed;
    MaterialRef materialLed2;
    int estadoLed = 0;
    Ref<SceneObject> led;
    Ref<SceneObject> led1;
    Ref<Button> botao;
    Color corOriginalBotao = Color::white();
    Color corBotaoLedLigado = Color::white();

    void onStarted() override;
    void TrocarMateriais();
    void AtualizarMateriais();
};

class LedMaterial : public Component {
public:
    std::vector<Ref<SceneObject>> meshes;
    MaterialRef materialLedsApagados;
    MaterialRef materialLed;
    MaterialRef materialLed2;
    int estadoLed = 0;

    void TrocarMateriais();
};

// The next LED state: (state + 1) modulo 3, worked in 64 bits so an authored INT_MAX steps
// to a state in range instead of overflowing.
int nextLedState(int state);

}  // namespace zav
