#pragma once
// A one-time purchase button. A click with enough coins takes the price from
// the wallet, saves, plays the purchase sound and hides the button for good
// (remembered in the preferences under "BotaoGasto_" + this object's name:
// 0 bought, 1 or absent not yet). Too few coins shows the message object for
// 3 seconds. What the purchase unlocks is bound to the same button in the scene.
#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace zav {

class AudioSource;
class Button;
class ManagerCoin;

class GastarMoedas : public Component {
public:
    Ref<Button> botaoGastar;
    std::int32_t valorGasto = 0;
    Ref<AudioSource> somCompra;
    Ref<SceneObject> mensagemSaldoInsuficiente;
    Ref<ManagerCoin> managerCoin;
    std::string botaoID;

    void TentarGastarMoedas();
    void DesativarMensagemSaldoInsuficiente();

    void onStarted() override;
};

}  // namespace zav
