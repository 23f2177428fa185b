/*
 * Raises a count for each dance or somersault, then pays for it through the wallet and stores the
 * result. The counts live here and the coins in the wallet, so SalvarDados joins both into one
 * record and hands it to the wallet's gravar. Without a wallet the counts change in memory only.
 */
#include "game/economy/PerformanceTracker.h"

#include "engine/core/Registry.h"
#include "game/economy/ManagerCoin.h"
#include "game/economy/SaveSystem.h"
#include "game/economy/Sums.h"

namespace zav {

void PerformanceTracker::onStarted() { CarregarDados(); }

void PerformanceTracker::CarregarDados() {
    if (auto dados = SaveSystem::CarregarJogo()) {
        dancasRealizadas = dados->dancasRealizadas;
        saltosMortaisRealizados = dados->saltosMortaisRealizados;
    }
    // Reached with or without a file, but not when the load throws: after a failed first load the
    // flag stays false and wallet saves keep their stored counts.
    contagensCarregadas = true;
}

void PerformanceTracker::RegistrarDanca() {
    dancasRealizadas = economy::addSaturating(dancasRealizadas, 1);
    ManagerCoin* carteira = ManagerCoin::instancia.get();
    if (!carteira) return;  // counted, but nobody to pay or to save with
    // Paying already saves, so the count has to be raised first for that save to include it. With
    // 3 dances, 10 coins and a reward of 1, the record ends at 4 dances and 11 coins.
    carteira->AdicionarZavAzer(moedasPorDanca);
    SalvarDados();
}

void PerformanceTracker::RegistrarSaltoMortal() {
    saltosMortaisRealizados = economy::addSaturating(saltosMortaisRealizados, 1);
    ManagerCoin* carteira = ManagerCoin::instancia.get();
    if (!carteira) return;
    carteira->AdicionarZavAzer(moedasPorSalto);
    SalvarDados();
}

void PerformanceTracker::ResetarPerformance() {
    dancasRealizadas = 0;
    saltosMortaisRealizados = 0;
    SalvarDados();
}

void PerformanceTracker::SalvarDados() {
    ManagerCoin* carteira = ManagerCoin::instancia.get();
    if (!carteira) return;
    carteira->gravar({carteira->carteira, carteira->totalGanho, carteira->totalGasto, dancasRealizadas, saltosMortaisRealizados});
}

ZAV_COMPONENT(PerformanceTracker) {
    t.state("dancasRealizadas", &PerformanceTracker::dancasRealizadas);
    t.state("saltosMortaisRealizados", &PerformanceTracker::saltosMortaisRealizados);
    t.field("moedasPorDanca", &PerformanceTracker::moedasPorDanca);
    t.field("moedasPorSalto", &PerformanceTracker::moedasPorSalto);
    t.state("contagensCarregadas", &PerformanceTracker::contagensCarregadas);
    t.op("RegistrarDanca", &PerformanceTracker::RegistrarDanca);
    t.op("RegistrarSaltoMortal", &PerformanceTracker::RegistrarSaltoMortal);
    t.op("ResetarPerformance", &PerformanceTracker::ResetarPerformance);
    t.op("SalvarDados", &PerformanceTracker::SalvarDados);
    t.op("CarregarDados", &PerformanceTracker::CarregarDados);
}

}  // namespace zav
