/*
 * Sells something once for valorGasto and remembers the sale in the preferences. onStarted finds
 * the wallet, builds the key botaoID and either hides a button already used or connects it to
 * TentarGastarMoedas. That method pays, saves and hides the button, or shows a message for three
 * seconds.
 */
#include "game/economy/GastarMoedas.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Preferences.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "game/economy/ManagerCoin.h"
#include "game/economy/Sums.h"

namespace zav {

void GastarMoedas::onStarted() {
    managerCoin = world().findFirst<ManagerCoin>();
    // An object named Loja gets the key BotaoGasto_Loja; objects with the same name share one
    // record.
    botaoID = "BotaoGasto_" + object().name;
    // Without a record the default of 1 means still for sale; a purchase stores 0. The early
    // return leaves a used button without a listener.
    if (Preferences::getInt(botaoID, 1) == 0) {
        if (Button* b = botaoGastar.get()) b->object().setActive(false);
        return;
    }
    if (Button* b = botaoGastar.get()) {
        // The button may outlive this component: the listener checks first.
        Ref<GastarMoedas> self(this);
        b->onClick.addListener([self] {
            if (GastarMoedas* g = self.get()) g->TentarGastarMoedas();
        });
    }
}

void GastarMoedas::TentarGastarMoedas() {
    ManagerCoin* carteira = managerCoin.get();
    // A balance equal to the price is enough and leaves 0. Without a wallet, control falls through
    // to the refusal below.
    if (carteira && carteira->carteira >= valorGasto) {
        // Straight on the wallet, not GastarZavAzer: no spend message, no display refresh call.
        carteira->carteira = economy::subtractSaturating(carteira->carteira, valorGasto);
        carteira->totalGasto = economy::addSaturating(carteira->totalGasto, valorGasto);
        // The balance is changed directly here, so SalvarDados has to be called here as well.
        carteira->SalvarDados();
        if (AudioSource* som = somCompra.get()) som->play();
        if (Button* b = botaoGastar.get()) {
            b->object().setActive(false);
            Preferences::setInt(botaoID, 0);
            Preferences::save();
        }
        return;
    }
    log::info("Saldo insuficiente para essa compra!");
    if (SceneObject* mensagem = mensagemSaldoInsuficiente.get()) {
        mensagem->setActive(true);
        // The call goes by name, so the string must match the op registered below.
        callLater("DesativarMensagemSaldoInsuficiente", 3.0f);
    }
}

void GastarMoedas::DesativarMensagemSaldoInsuficiente() {
    if (SceneObject* mensagem = mensagemSaldoInsuficiente.get()) mensagem->setActive(false);
}

ZAV_COMPONENT(GastarMoedas) {
    t.field("botaoGastar", &GastarMoedas::botaoGastar);
    t.field("valorGasto", &GastarMoedas::valorGasto);
    t.field("somCompra", &GastarMoedas::somCompra);
    t.field("mensagemSaldoInsuficiente", &GastarMoedas::mensagemSaldoInsuficiente);
    t.state("managerCoin", &GastarMoedas::managerCoin);
    t.state("botaoID", &GastarMoedas::botaoID);
    t.op("TentarGastarMoedas", &GastarMoedas::TentarGastarMoedas);
    t.op("DesativarMensagemSaldoInsuficiente", &GastarMoedas::DesativarMensagemSaldoInsuficiente);
}

}  // namespace zav
