#pragma once
// The coin display of the game scene: the balance and a coins-earned figure,
// refreshed whenever either changes (it polls the wallet every frame).
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace zav {

class ManagerCoin;
class PerformanceTracker;
class TextLabel;
class triggerScript;

class CoinUI : public Component {
public:
    Ref<ManagerCoin> managerCoin;
    Ref<PerformanceTracker> performanceTracker;
    // Referências da UI
    Ref<TextLabel> carteiraText;
    Ref<TextLabel> totalGanhoText;
    // Referências Externas
    Ref<triggerScript> trigger;
    std::int32_t carteiraAtual = 0;
    std::int32_t totalGanhoAtual = 0;

    void AtualizarUI();

    void onStarted() override;
    void onUpdate() override;

private:
    bool hasEverything() const;
    // The trigger's reward plus what the dances and somersaults paid at today's rates; not the
    // wallet's totalGanho. Computed wide, then held to the int32 range.
    std::int32_t coinsEarnedFigure() const;
};

}  // namespace zav
