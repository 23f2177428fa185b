#pragma once
// Crowd characters around the player.
//   PersonagensController: each enabling picks one candidate at random per side.
//     When the player enters the trigger volume, after delayTime the picks are
//     shown and their crowd counterparts (same list position) hidden; the get-off
//     button does the reverse after the same delay. The button holds at most one
//     listener of this component, whatever the enables and disables.
//   Pessoas: hides the crowd object (tagged "Peoples") once it exists, retrying
//     every 0.2 s of game time; shows a panel while the player stands in its
//     trigger volume; ActivatePeoples / DeactivatePeoples show and hide the crowd.
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/Button.h"

namespace zav {

class PersonagensController : public Component {
public:
    std::vector<Ref<SceneObject>> personagensLadoEsquerdo;
    std::vector<Ref<SceneObject>> aiLadoEsquerdo;
    std::vector<Ref<SceneObject>> personagensLadoDireito;
    std::vector<Ref<SceneObject>> aiLadoDireito;
    Ref<Button> botaoDespongar;
    float delayTime = 1;
    Ref<SceneObject> personagemEsquerdoAtivo;
    Ref<SceneObject> personagemDireitoAtivo;

    void onEnabled() override;
    void onDisabled() override;
    void onTriggerEnter(Collider& other) override;

private:
    using Objects = std::vector<Ref<SceneObject>>;
    SceneObject* AtivarPersonagemAleatorio(const Objects& personagens);
    Sequence AtivarPersonagensComDelay();
    Sequence DespongarComDelay();
    Sequence switchWithDelay(bool showPicks);
    void removeListener();
    // The listener this component put on the button; a copy of the component starts without one.
    struct Listening {
        Ref<Button> button;
        int id = 0;
        Listening() = default;
        Listening(const Listening&) {}
        Listening& operator=(const Listening&) { return *this; }
    } listening_;
};

class Pessoas : public Component {
public:
    Ref<SceneObject> peoples;
    Ref<SceneObject> panel;

    void onStarted() override;
    void onTriggerEnter(Collider& other) override;
    void onTriggerLeave(Collider& other) override;
    void FindPeoples();
    void ActivatePeoples();
    void DeactivatePeoples();

private:
    void showPanel(bool on);
};

}  // namespace zav
