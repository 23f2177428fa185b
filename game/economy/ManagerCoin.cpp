/*
 * Keeps the coin balance in memory and writes the whole record to disk after each gain, spend or
 * reset. Creation claims the single instance and loads the file; start looks up the display and
 * the performance tracker, then refreshes the display. Saves begun here pass through
 * montarRegistro, which joins the coins with the performance counts, and then gravar, which the
 * tracker also calls directly. That shared last step keeps the remembered counts in line with the
 * file.
 */
#include "game/economy/ManagerCoin.h"

#include <cstdio>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "game/economy/CoinUI.h"
#include "game/economy/PerformanceTracker.h"
#include "game/economy/SaveSystem.h"
#include "game/economy/Sums.h"
#include "game/economy/triggerScript.h"

namespace zav {

Ref<ManagerCoin> ManagerCoin::instancia;

void ManagerCoin::onCreated() {
    // A later wallet leaves before it loads or takes over the instance, so the first one keeps its
    // balance.
    if (instancia) {
        world().destroy(object());
        return;
    }
    instancia = this;
    world().keepAcrossLoads(object());
    CarregarDados();
}

void ManagerCoin::onStarted() {
    coinUI = world().findFirst<CoinUI>();
    trigger = world().findFirst<triggerScript>();
    performanceTracker = world().findFirst<PerformanceTracker>();
    AtualizarUI();
}

void ManagerCoin::AdicionarZavAzer(std::int32_t valor) {
    carteira = economy::addSaturating(carteira, valor);
    totalGanho = economy::addSaturating(totalGanho, valor);
    // Formatted in place: a reward in a busy frame allocates nothing.
    char linha[64];
    std::snprintf(linha, sizeof linha, "Ganhou %d Zav Azers!", static_cast<int>(valor));
    log::info(linha);
    AtualizarUI();
    SalvarDados();
}

bool ManagerCoin::GastarZavAzer(std::int32_t valor) {
    // The test comes before any change, so a refusal leaves coins, totals and file as they were. A
    // price equal to the balance passes: 150 held and 150 asked leaves 0.
    if (carteira < valor) {
        log::info("Saldo insuficiente!");
        return false;
    }
    carteira = economy::subtractSaturating(carteira, valor);
    totalGasto = economy::addSaturating(totalGasto, valor);
    char linha[96];
    std::snprintf(linha, sizeof linha, "Gastou %d Zav Azers! Saldo restante: %d", static_cast<int>(valor),
                  static_cast<int>(carteira));
    log::info(linha);
    AtualizarUI();
    SalvarDados();
    return true;
}

void ManagerCoin::AtualizarUI() {
    if (CoinUI* ui = coinUI.get()) ui->AtualizarUI();
}

SaveData ManagerCoin::montarRegistro() {
    if (!performanceTracker) performanceTracker = world().findFirst<PerformanceTracker>();
    // Filled by position, so this order must match the fields of SaveData. The stored counts go in
    // first and are replaced below only from a tracker that has loaded its own.
    SaveData dados{carteira, totalGanho, totalGasto, dancasGuardadas, saltosGuardados};
    // A tracker that has not loaded its counts yet (not started, disabled, its load failed)
    // holds zeros, not the player's counts: the stored ones go forward instead.
    PerformanceTracker* p = performanceTracker.get();
    if (p && p->contagensCarregadas) {
        dados.dancasRealizadas = p->dancasRealizadas;
        dados.saltosMortaisRealizados = p->saltosMortaisRealizados;
    }
    return dados;
}

void ManagerCoin::gravar(const SaveData& dados) {
    // The save comes first: if it throws, the two assignments are skipped and the remembered
    // counts still match the last record that was loaded or written.
    SaveSystem::SalvarJogo(dados);
    dancasGuardadas = dados.dancasRealizadas;
    saltosGuardados = dados.saltosMortaisRealizados;
}

void ManagerCoin::SalvarDados() {
    gravar(montarRegistro());
    log::info("Dados salvos com sucesso!");
}

void ManagerCoin::CarregarDados() {
    std::optional<SaveData> dados = SaveSystem::CarregarJogo();
    // With no file the fields keep the values they already hold. An unreadable file throws from
    // the call above, before any field changes.
    if (!dados) {
        log::info("Nenhum dado salvo encontrado. Usando valores padrão.");
        return;
    }
    carteira = dados->carteira;
    totalGanho = dados->totalGanho;
    totalGasto = dados->totalGasto;
    dancasGuardadas = dados->dancasRealizadas;
    saltosGuardados = dados->saltosMortaisRealizados;
    log::info("Dados carregados com sucesso!");
}

void ManagerCoin::ResetarCarteira() {
    carteira = 100;
    totalGanho = 0;
    totalGasto = 0;
    // The performance counts come along through montarRegistro, so resetting the coins keeps the
    // dances and somersaults.
    gravar(montarRegistro());
    log::info("Carteira resetada!");
}

ZAV_COMPONENT(ManagerCoin) {
    t.property("instancia", [](const ManagerCoin&) { return ManagerCoin::instancia; });
    t.field("carteira", &ManagerCoin::carteira);
    t.field("totalGanho", &ManagerCoin::totalGanho);
    t.field("totalGasto", &ManagerCoin::totalGasto);
    t.state("coinUI", &ManagerCoin::coinUI);
    t.state("trigger", &ManagerCoin::trigger);
    t.state("performanceTracker", &ManagerCoin::performanceTracker);
    t.state("dancasGuardadas", &ManagerCoin::dancasGuardadas);
    t.state("saltosGuardados", &ManagerCoin::saltosGuardados);
    t.op("AdicionarZavAzer", &ManagerCoin::AdicionarZavAzer);
    t.op("GastarZavAzer", &ManagerCoin::GastarZavAzer);
    t.op("AtualizarUI", &ManagerCoin::AtualizarUI);
    t.op("SalvarDados", &ManagerCoin::SalvarDados);
    t.op("CarregarDados", &ManagerCoin::CarregarDados);
    t.op("ResetarCarteira", &ManagerCoin::ResetarCarteira);
}

}  // namespace zav
