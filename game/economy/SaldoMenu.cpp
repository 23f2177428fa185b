/*
 * Finds the label once at start, then writes the wallet's balance into it on each update, leaving
 * the old text when either is absent.
 */
#include "game/economy/SaldoMenu.h"

#include <charconv>

#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/TextLabel.h"
#include "game/economy/ManagerCoin.h"

namespace zav {

void SaldoMenu::onStarted() {
    textoUI = object().getComponent<TextLabel>();
    AtualizarTexto();
}

void SaldoMenu::onUpdate() { AtualizarTexto(); }

void SaldoMenu::AtualizarTexto() {
    ManagerCoin* carteira = ManagerCoin::instancia.get();
    TextLabel* label = textoUI.get();
    if (!carteira || !label) return;
    char buf[16] = {'$'};
    // to_chars adds no terminator, so the returned end bounds the text: 150 gives "$150", four
    // characters. The longest, "$-2147483648", takes 12 of the 16.
    auto end = std::to_chars(buf + 1, buf + sizeof buf, carteira->carteira).ptr;
    label->text.assign(buf, end);
}

ZAV_COMPONENT(SaldoMenu) {
    t.state("textoUI", &SaldoMenu::textoUI);
    t.op("AtualizarTexto", &SaldoMenu::AtualizarTexto);
}

}  // namespace zav
