#pragma once
// The one-time channel link on the vehicle choice screen: offered only while the vehicle
// selector shows vehicle 15, opens the channel page once, and from then on never shows
// again ("LinkAberto" = 1 in the preferences store). The link counts as opened only when
// the browser opener took the address; otherwise the button stays for another try.
//
// urlOpen opens one authored address when a scene binding calls AbrirURL.
#include <string>

#include "engine/core/Component.h"
#include "engine/ui/Button.h"

namespace zav {

class VehicleSelector;

class BotaoLink : public Component {
public:
    static constexpr int kLinkVehicle = 15;

    Ref<Button> meuBotao;
    bool linkAberto = false;
    Ref<VehicleSelector> carSelectionScript;
    bool canalButtonActive = false;

    void onStarted() override;
    void onUpdate() override;

    void AbrirLink();

private:
    bool toldNoSelector_ = false;
};

class urlOpen : public Component {
public:
    std::string urlParaAbrir = "https://www.example.com/";
    void AbrirURL();
};

}  // namespace zav
