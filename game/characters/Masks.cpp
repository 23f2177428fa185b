/*
 * Plays the two mask sequences and runs the buttons that start them. At start a button looks up
 * its controllers by object name and wires its click; a click locks the button, toggles the
 * controllers and starts the sequence that unlocks it. A controller picks its sequence from two
 * flags, and each sequence sets the flag for the next choice as it ends.
 */
#include "game/characters/Masks.h"

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"

namespace zav {

namespace {
constexpr float kButtonLock = 2.0f;
constexpr const char* kMissing = "Objeto MascaraController ou MascaraControllerP ou o botão não foi encontrado.";

void setActive(const Ref<SceneObject>& o, bool on) {
    if (o) o->setActive(on);
}

template <class C>
C* controllerOn(World& world, std::string_view name) {
    SceneObject* o = world.findObject(name);
    return o ? o->getComponent<C>() : nullptr;
}
}  // namespace

// --- the mask controllers ---------------------------------------------------------------------

template <class IK>
void MaskController<IK>::AlternarAnimacaoMascara() {
    // The first call plays TirarMascara whatever mascaraColocada holds. Later calls follow that
    // flag, which changes only as a sequence ends, so the choice depends on the last one to
    // finish: true, left by TirarMascara, leads to ColocarMascara.
    if (!animacaoInicialReproduzida) {
        startSequence(TirarMascara());
        animacaoInicialReproduzida = true;
        return;
    }
    startSequence(mascaraColocada ? ColocarMascara() : TirarMascara());
}

template <class IK>
void MaskController<IK>::setIK(bool on) {
    if (scriptBipedIK) scriptBipedIK->setEnabled(on);
}

template <class IK>
Sequence MaskController<IK>::TirarMascara() {
    // The objects are swapped before the animation here, while ColocarMascara swaps them after it
    // has played for a second. The IK goes on one frame after the animation starts and is off
    // again before the flag turns.
    setActive(objetoParaDesativar, false);
    setActive(objetoParaAtivar, true);
    if (animacaoMascara) animacaoMascara->play("TirarMascara");
    co_await nextFrame();
    setIK(true);
    co_await waitSeconds(1.0f);
    setIK(false);
    mascaraColocada = true;
}

template <class IK>
Sequence MaskController<IK>::ColocarMascara() {
    setIK(true);
    if (animacaoMascara) animacaoMascara->play("ColocarMascara");
    co_await nextFrame();
    // Counts frame time until at least one second has passed, so with 0.25 s frames the swap comes
    // after four turns.
    for (float timer = 0; timer < 1.0f;) {
        timer += world().time().frameDelta;
        co_await nextFrame();
    }
    setActive(objetoParaAtivar, false);
    setActive(objetoParaDesativar, true);
    co_await waitSeconds(1.0f);
    setIK(false);
    mascaraColocada = false;
}

// The template bodies live in this file, so each IK type used elsewhere needs its instantiation
// here.
template class MaskController<LimbIK>;
template class MaskController<FullBodyBipedIK>;

// --- the buttons ------------------------------------------------------------------------------

void MaskButton::wire() {
    // botao must be set, as it is used unchecked; both onStarted methods return before this call
    // when it is missing. wired_ keeps onEnabled from making an unwired button pressable.
    wired_ = true;
    botao->onClick.addListener([self = Ref<MaskButton>(this)] {
        if (self) self->OnButtonClicked();
    });
}

void MaskButton::OnButtonClicked() {
    if (botao) botao->interactable = false;
    toggleControllers();
    locked_ = true;
    startSequence(ReativarBotao());
}

Sequence MaskButton::ReativarBotao() {
    co_await waitSeconds(kButtonLock);
    locked_ = false;
    if (botao) botao->interactable = true;
}

void MaskButton::onEnabled() {
    // A lock still counting is left to ReativarBotao, which frees the button itself.
    if (wired_ && !locked_ && botao) botao->interactable = true;
}

void MaskButton::onDisabled() {
    if (!object().activeInHierarchy()) locked_ = false;  // the lock's sequence has ended
}

void BotaoMascara::onStarted() {
    controladorMascara = controllerOn<ControladorMascara>(world(), "MascaraController");
    botao = object().getComponent<Button>();
    if (!botao || !controladorMascara) {
        log::warning(kMissing);
        return;
    }
    wire();
}

void BotaoMascara::toggleControllers() {
    if (controladorMascara) controladorMascara->AlternarAnimacaoMascara();
}

void BotaoMascaraMoto::onStarted() {
    controladorMascara = controllerOn<MascaraMoto>(world(), "MascaraController");
    controladorMascaraP = controllerOn<MascaraMoto>(world(), "MascaraControllerP");
    botao = object().getComponent<Button>();
    // One controller is enough, as toggleControllers calls whichever are present.
    if (!botao || (!controladorMascara && !controladorMascaraP)) {
        log::warning(kMissing);
        return;
    }
    wire();
}

void BotaoMascaraMoto::toggleControllers() {
    if (controladorMascara) controladorMascara->AlternarAnimacaoMascara();
    if (controladorMascaraP) controladorMascaraP->AlternarAnimacaoMascara();
}

// --- registration -----------------------------------------------------------------------------

namespace {
// The registered members belong to the template base, so Base is worked out from the type
// scriptBipedIK refers to: a LimbIK there gives the MaskController of LimbIK.
template <class C>
void fillController(TypeBuilder<C>& t) {
    using Base = MaskController<std::remove_reference_t<decltype(*std::declval<C>().scriptBipedIK)>>;
    t.template field<Ref<AnimationController>>("animacaoMascara", &Base::animacaoMascara);
    t.template field<Ref<SceneObject>>("objetoParaAtivar", &Base::objetoParaAtivar);
    t.template field<Ref<SceneObject>>("objetoParaDesativar", &Base::objetoParaDesativar);
    t.template field<decltype(Base::scriptBipedIK)>("scriptBipedIK", &Base::scriptBipedIK);
    t.template state<bool>("mascaraColocada", &Base::mascaraColocada);
    t.template state<bool>("animacaoInicialReproduzida", &Base::animacaoInicialReproduzida);
    t.template opWith<void>("AlternarAnimacaoMascara", [](C& c) { c.AlternarAnimacaoMascara(); });
}
}  // namespace

ZAV_COMPONENT(ControladorMascara) { fillController(t); }
ZAV_COMPONENT(MascaraMoto) { fillController(t); }

ZAV_COMPONENT(BotaoMascara) {
    t.state<Ref<ControladorMascara>>("controladorMascara", &BotaoMascara::controladorMascara);
    t.state<Ref<Button>>("botao", &BotaoMascara::botao);
}

ZAV_COMPONENT(BotaoMascaraMoto) {
    t.state<Ref<MascaraMoto>>("controladorMascara", &BotaoMascaraMoto::controladorMascara);
    t.state<Ref<MascaraMoto>>("controladorMascaraP", &BotaoMascaraMoto::controladorMascaraP);
    t.state<Ref<Button>>("botao", &BotaoMascaraMoto::botao);
}

}  // namespace zav
