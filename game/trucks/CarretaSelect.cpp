/*
 * Lets the player browse trailers and take one. The two lists are paired by index: browsing shows
 * the display model at carretaSelecionadaIndex and hides its controllable twin, while
 * SelecionarCarreta hides all the display models, activates the controllable one with its extra
 * objects, and attaches stop and radio to it. The freeze methods act on the rigid bodies of those
 * extra objects, for whichever index is current when they run.
 */
#include "game/trucks/CarretaSelect.h"

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/physics/RigidBody.h"

namespace zav {

namespace {
// Empty slots in the scene's lists are skipped, so callers can loop over them unchecked.
void setActive(const Ref<SceneObject>& o, bool on) {
    if (o) o->setActive(on);
}
}  // namespace

void CarretaSelect::onStarted() {
    if (carretasControlaveis.empty())
        log::error("CarretaSelect: a lista carretasControlaveis está vazia; a escolha de carretas não fará nada.");
    if (!stop) log::error("CarretaSelect: stop não atribuído; ele não acompanhará a carreta escolhida.");
    if (!radio) log::error("CarretaSelect: radio não atribuído; ele não acompanhará a carreta escolhida.");
    // The missing references logged above do not stop the start: each is checked again where it is
    // used, so browsing works without stop or radio.
    AtualizarCarretas();
}

void CarretaSelect::ProximaCarreta() {
    if (count() == 0) return;
    // Wraps past the end: with a count of 3, index 2 becomes 3 % 3 = 0.
    carretaSelecionadaIndex = (carretaSelecionadaIndex + 1) % count();
    AtualizarCarretas();
}

void CarretaSelect::CarretaAnterior() {
    if (count() == 0) return;
    // The count is added first because % of a negative number is negative in C++. With a count of
    // 3, index 0 gives (0 + 3 - 1) % 3 = 2, and index 2 gives 4 % 3 = 1.
    carretaSelecionadaIndex = (carretaSelecionadaIndex + count() - 1) % count();
    AtualizarCarretas();
}

void CarretaSelect::AtualizarCarretas() {
    if (count() == 0) return;
    // At most one display model ends up active. If this list is shorter than the controllable one,
    // an index beyond its end shows none.
    for (size_t i = 0; i < carretasNaoControlaveis.size(); ++i)
        setActive(carretasNaoControlaveis[i], static_cast<int>(i) == carretaSelecionadaIndex);
    const CarretaControlavel& atual = carretasControlaveis[static_cast<size_t>(carretaSelecionadaIndex)];
    setActive(atual.carreta, false);
    for (const Ref<SceneObject>& o : atual.objetosComplementares) setActive(o, false);
}

void CarretaSelect::SelecionarCarreta() {
    if (count() == 0) return;
    // Everything is switched off before the choice is switched on, because the chosen trailer is
    // in the list being swept; the other way round it would end up hidden.
    DesativarCarretas(carretasNaoControlaveis);
    DesativarCarretasControlaveis();
    const CarretaControlavel& escolhida = carretasControlaveis[static_cast<size_t>(carretaSelecionadaIndex)];
    AtivarCarretaControlavel(escolhida);
    TornarObjetoFilhoDaCarreta(escolhida.carreta);
    TornarObjetoFilho(radio, escolhida.objetosComplementares);
}

void CarretaSelect::DesativarCarretas(const std::vector<Ref<SceneObject>>& carretas) {
    for (const Ref<SceneObject>& o : carretas) setActive(o, false);
}

void CarretaSelect::DesativarCarretasControlaveis() {
    for (const CarretaControlavel& c : carretasControlaveis) {
        setActive(c.carreta, false);
        for (const Ref<SceneObject>& o : c.objetosComplementares) setActive(o, false);
    }
}

void CarretaSelect::AtivarCarretaControlavel(const CarretaControlavel& carretaControlavel) {
    setActive(carretaControlavel.carreta, true);
    for (const Ref<SceneObject>& o : carretaControlavel.objetosComplementares) setActive(o, true);
}

void CarretaSelect::TornarObjetoFilhoDaCarreta(const Ref<SceneObject>& carreta) {
    // Both objects are needed; if either is missing, stop keeps the parent it had.
    if (stop && carreta) stop->transform().setParent(&carreta->transform(), true);
}

void CarretaSelect::TornarObjetoFilho(const Ref<SceneObject>& objeto, const std::vector<Ref<SceneObject>>& objetosComplementares) {
    if (!objeto) return;
    // Each object present becomes the parent in turn, so the last one wins: for A, an empty slot
    // and B, the radio ends under B. With no object present its parent does not change.
    for (const Ref<SceneObject>& o : objetosComplementares)
        if (o) objeto->transform().setParent(&o->transform(), true);
}

void CarretaSelect::AtivarDesativarFreezePosition(bool ativar) {
    // Freezing goes through the one-second coroutine, while releasing takes effect within the
    // call.
    if (ativar) startSequence(AtivarDesativarFreezePositionComDelay(true));
    else RealizarFreezeDesativar(false);
}

Sequence CarretaSelect::AtivarDesativarFreezePositionComDelay(bool ativar) {
    co_await waitSeconds(1.0f);
    RealizarFreezeDesativar(ativar);
}

void CarretaSelect::RealizarFreezeDesativar(bool ativar) {
    if (count() == 0) return;
    // The index of now: browsing or choosing during the wait moves the freeze to the new trailer.
    const CarretaControlavel& atual = carretasControlaveis[static_cast<size_t>(carretaSelecionadaIndex)];
    // Only the extra objects are touched, not the carreta object itself, and those without a
    // RigidBody are passed over.
    for (const Ref<SceneObject>& o : atual.objetosComplementares) {
        if (!o) continue;
        // Despite the method names, what gets frozen is rotation, not position; releasing passes
        // freeze::None, which leaves no freeze from this class in place.
        if (auto* rb = o->getComponent<RigidBody>()) rb->setFrozen(ativar ? freeze::Rotation : freeze::None);
    }
}

ZAV_RECORD(CarretaControlavel) {
    t.field("carreta", &CarretaControlavel::carreta);
    t.field("objetosComplementares", &CarretaControlavel::objetosComplementares);
}

ZAV_COMPONENT(CarretaSelect) {
    t.field("carretasNaoControlaveis", &CarretaSelect::carretasNaoControlaveis);
    t.field("carretasControlaveis", &CarretaSelect::carretasControlaveis);
    t.field("stop", &CarretaSelect::stop);
    t.field("radio", &CarretaSelect::radio);
    t.state("carretaSelecionadaIndex", &CarretaSelect::carretaSelecionadaIndex);
    t.op("ProximaCarreta", &CarretaSelect::ProximaCarreta);
    t.op("CarretaAnterior", &CarretaSelect::CarretaAnterior);
    t.op("SelecionarCarreta", &CarretaSelect::SelecionarCarreta);
    t.op("AtivarDesativarFreezePosition", &CarretaSelect::AtivarDesativarFreezePosition);
}

}  // namespace zav
