/*
 * Shows the wallet balance and a computed earnings figure in two labels, rewriting them when a
 * number changes. onStarted finds the wallet and the tracker; onUpdate compares fresh figures with
 * carteiraAtual and totalGanhoAtual, and AtualizarUI stores and shows new ones. The display stays
 * still until wallet, tracker and trigger are all present.
 */
#include "game/economy/CoinUI.h"

#include <charconv>

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/ui/TextLabel.h"
#include "game/economy/ManagerCoin.h"
#include "game/economy/PerformanceTracker.h"
#include "game/economy/Sums.h"
#include "game/economy/triggerScript.h"

namespace zav {

namespace {
// "$ 150", written into the label's own buffer (no allocation for a short text).
void showAmount(TextLabel& label, std::int32_t amount) {
    // The longest amount, -2147483648, takes 11 characters after the 2 of the prefix, so 16 are
    // enough.
    char buf[16] = {'$', ' '};
    auto end = std::to_chars(buf + 2, buf + sizeof buf, amount).ptr;
    label.text.assign(buf, end);
}
}  // namespace

void CoinUI::onStarted() {
    managerCoin = world().findFirst<ManagerCoin>();
    performanceTracker = world().findFirst<PerformanceTracker>();
    if (!managerCoin) {
        log::error("ManagerCoin não encontrado! Certifique-se de que ele está na cena correta.");
        return;
    }
    AtualizarUI();
}

bool CoinUI::hasEverything() const { return managerCoin && trigger && performanceTracker; }

// The references are used unchecked, so hasEverything must have held first.
std::int32_t CoinUI::coinsEarnedFigure() const {
    const PerformanceTracker& p = *performanceTracker;
    // A reward of 50, 3 dances at 10 and 2 somersaults at 20 give 120. Each product is widened
    // before multiplying, since 100000 times 30000 already exceeds an int32.
    std::int64_t figure = static_cast<std::int64_t>(trigger->valorRecompensaBase) +
                          static_cast<std::int64_t>(p.moedasPorDanca) * p.dancasRealizadas +
                          static_cast<std::int64_t>(p.moedasPorSalto) * p.saltosMortaisRealizados;
    return economy::clampToInt32(figure);
}

void CoinUI::AtualizarUI() {
    if (!hasEverything()) return;
    carteiraAtual = managerCoin->carteira;
    totalGanhoAtual = coinsEarnedFigure();
    // Either label may be missing without stopping the other.
    if (TextLabel* l = carteiraText.get()) showAmount(*l, carteiraAtual);
    if (TextLabel* l = totalGanhoText.get()) showAmount(*l, totalGanhoAtual);
}

void CoinUI::onUpdate() {
    if (!hasEverything()) return;
    if (managerCoin->carteira != carteiraAtual || coinsEarnedFigure() != totalGanhoAtual) AtualizarUI();
}

ZAV_COMPONENT(CoinUI) {
    t.state("managerCoin", &CoinUI::managerCoin);
    t.state("performanceTracker", &CoinUI::performanceTracker);
    t.field("carteiraText", &CoinUI::carteiraText);
    t.field("totalGanhoText", &CoinUI::totalGanhoText);
    t.field("trigger", &CoinUI::trigger);
    t.state("carteiraAtual", &CoinUI::carteiraAtual);
    t.state("totalGanhoAtual", &CoinUI::totalGanhoAtual);
    t.op("AtualizarUI", &CoinUI::AtualizarUI);
}

}  // namespace zav
