/*
 * Cycles LED looks by keeping a state number and putting the matching material on mesh renderers.
 * Both components step the state through nextLedState and paint through one helper that skips
 * missing objects and renderers. LedPersonagem also paints once at start, so an authored state
 * shows without a press.
 */
#include "game/characters/Leds.h"

#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Image.h"

namespace zav {

// The remainder keeps its sign: -5 gives -4 % 3 = -1, and the next step gives 0. INT_MAX gives 2.
int nextLedState(int state) { return static_cast<int>((static_cast<int64_t>(state) + 1) % 3); }

namespace {
void paint(const Ref<SceneObject>& o, const MaterialRef& m) {
    if (!o) return;
    if (auto* r = o->getComponent<MeshRenderer>()) r->material = m;
}
}  // namespace

void LedPersonagem::onStarted() {
    led = world().findObject("Led");
    led1 = world().findObject("Led1");
    // The button's colour must be read before AtualizarMateriais, which may already tint it when
    // the state starts at 1 or 2.
    if (botao)
        if (auto* image = botao->object().getComponent<Image>()) corOriginalBotao = image->color;
    AtualizarMateriais();
}

void LedPersonagem::TrocarMateriais() {
    estadoLed = nextLedState(estadoLed);
    AtualizarMateriais();
}

// Any state other than 1 or 2 counts as off here, so a negative one shows the unlit material and
// the button's first colour.
void LedPersonagem::AtualizarMateriais() {
    const MaterialRef& m = estadoLed == 1 ? materialLed : estadoLed == 2 ? materialLed2 : materialLedsApagados;
    const Color& colour = estadoLed == 1 || estadoLed == 2 ? corBotaoLedLigado : corOriginalBotao;
    paint(led, m);
    paint(led1, m);
    if (botao)
        if (auto* image = botao->object().getComponent<Image>()) image->color = colour;
}

void LedMaterial::TrocarMateriais() {
    estadoLed = nextLedState(estadoLed);
    // A state outside 0..2 (a negative authored one) shows nothing, as no material belongs to it.
    const MaterialRef* m = estadoLed == 2 ? &materialLed2 : estadoLed == 1 ? &materialLed : estadoLed == 0 ? &materialLedsApagados : nullptr;
    if (!m) return;
    for (auto& o : meshes) paint(o, *m);
}

ZAV_COMPONENT(LedPersonagem) {
    t.field("materialLedsApagados", &LedPersonagem::materialLedsApagados);
    t.field("materialLed", &LedPersonagem::materialLed);
    t.field("materialLed2", &LedPersonagem::materialLed2);
    t.field("estadoLed", &LedPersonagem::estadoLed);
    t.state("led", &LedPersonagem::led);
    t.state("led1", &LedPersonagem::led1);
    t.field("botao", &LedPersonagem::botao);
    t.state("corOriginalBotao", &LedPersonagem::corOriginalBotao);
    t.field("corBotaoLedLigado", &LedPersonagem::corBotaoLedLigado);
    t.op("TrocarMateriais", &LedPersonagem::TrocarMateriais);
}

ZAV_COMPONENT(LedMaterial) {
    t.field("meshes", &LedMaterial::meshes);
    t.field("materialLedsApagados", &LedMaterial::materialLedsApagados);
    t.field("materialLed", &LedMaterial::materialLed);
    t.field("materialLed2", &LedMaterial::materialLed2);
    t.field("estadoLed", &LedMaterial::estadoLed);
    t.op("TrocarMateriais", &LedMaterial::TrocarMateriais);
}

}  // namespace zav
