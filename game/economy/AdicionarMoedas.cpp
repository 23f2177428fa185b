/*
 * Credits 100 to the wallet that ManagerCoin::instancia refers to, looking it up on each call and
 * logging an error when there is none.
 */
#include "game/economy/AdicionarMoedas.h"

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "game/economy/ManagerCoin.h"

namespace zav {

void AdicionarMoedas::Adicionar100Moedas() {
    ManagerCoin* carteira = ManagerCoin::instancia.get();
    if (!carteira) {
        log::error("ManagerCoin não encontrado!");
        return;
    }
    carteira->AdicionarZavAzer(100);
    log::info("100 Zav Azers adicionadas!");
}

ZAV_COMPONENT(AdicionarMoedas) { t.op("Adicionar100Moedas", &AdicionarMoedas::Adicionar100Moedas); }

}  // namespace zav
