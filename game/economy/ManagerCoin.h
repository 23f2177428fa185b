#pragma once
// The coin wallet: the player's "Zav Azers" balance, the total earned and the
// total spent. The first wallet created is the single instance for the whole
// run and survives scene loads; any later wallet removes its own scene object
// at creation. Every change is saved at once.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/economy/SaveData.h"

namespace zav {

class CoinUI;
class triggerScript;
class PerformanceTracker;

class ManagerCoin : public Component {
public:
    static Ref<ManagerCoin> instancia;

    // Zav Azer Status
    std::int32_t carteira = 0;
    std::int32_t totalGanho = 0;
    std::int32_t totalGasto = 0;

    Ref<CoinUI> coinUI;
    Ref<triggerScript> trigger;
    Ref<PerformanceTracker> performanceTracker;

    void AdicionarZavAzer(std::int32_t valor);
    bool GastarZavAzer(std::int32_t valor);
    void AtualizarUI();
    void SalvarDados();
    void CarregarDados();
    void ResetarCarteira();

    // The record every economy save writes: this wallet's coins and the current performance
    // counts. The counts come from the tracker found at start; when that one is gone, from the
    // first tracker in the loaded scenes (which then becomes `performanceTracker`). With no
    // tracker at all, or one that has not loaded its counts yet (inactive or disabled until
    // now, or its load failed), the counts last stored: a save from a scene without a tracker
    // (the menu) or ahead of the tracker's start never resets the dances and somersaults.
    SaveData montarRegistro();
    // Saves a record and remembers its counts as the ones stored. Save errors go to the caller.
    void gravar(const SaveData& dados);

    // The counts in the last record this run loaded or wrote through the wallet.
    std::int32_t dancasGuardadas = 0;
    std::int32_t saltosGuardados = 0;

    void onCreated() override;
    void onStarted() override;
};

}  // namespace zav
