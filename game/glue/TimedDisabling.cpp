/*
 * Polls the animator on each update and, when a listed state is found, starts a sequence that
 * switches things off, waits, and switches them on again. The flag and the run counter are shared
 * by the update, the sequence and onDisabled, and together they decide who may restore. Both
 * components follow the same path and differ in what they switch and how long they wait.
 */
#include "game/glue/TimedDisabling.h"

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"

namespace zav {

namespace {

// Whether the state on layer 0 bears one of the names (plain, or qualified by its layer).
// A missing controller is reported once and counts as no match.
bool playingOneOf(const Component& self, const Ref<AnimationController>& animator, const std::vector<std::string>& names,
                  bool& warned) {
    AnimationController* a = animator.get();
    if (!a) {
        // The caller owns the flag, so each component logs this once although the check runs on
        // every update.
        if (!warned) log::error(std::string(self.typeName()) + " em '" + self.object().path() + "': nenhum Animator no objeto.");
        warned = true;
        return false;
    }
    AnimationStateInfo info = a->currentStateInfo(0);
    for (const std::string& name : names)
        if (info.isName(name)) return true;
    return false;
}

}  // namespace

// --- DesativarTriggers ------------------------------------------------------------------------

void DesativarTriggers::onStarted() { animator = object().getComponent<AnimationController>(); }

void DesativarTriggers::onUpdate() {
    // If the state is still playing when reativar clears the flag, the next update starts a new
    // sequence.
    if (playingOneOf(*this, animator, animacoesDesativarColliders, warned_) && !collidersDesativados)
        startSequence(DesativarCollidersTemporariamente());
}

Sequence DesativarTriggers::DesativarCollidersTemporariamente() {
    // Each sequence takes its own number. If the component is disabled and a later sequence starts
    // as number 2, number 1 finds a mismatch when it wakes and leaves the colliders to the newer
    // one.
    uint32_t mine = ++run_;
    collidersDesativados = true;
    for (auto& c : collidersToDisable)
        if (Collider* col = c.get()) col->setEnabled(false);
    co_await waitSeconds(tempoParaReativar);
    // The flag is tested as well because onDisabled may have restored everything during the wait
    // without a new run starting.
    if (mine == run_ && collidersDesativados) reativar();
}

void DesativarTriggers::reativar() {
    // Enables each listed collider that still exists, whatever its state was before the sequence.
    for (auto& c : collidersToDisable)
        if (Collider* col = c.get()) col->setEnabled(true);
    collidersDesativados = false;
}

void DesativarTriggers::onDisabled() {
    if (collidersDesativados) reativar();
}

// --- DesativarButton --------------------------------------------------------------------------

void DesativarButton::onStarted() { animator = object().getComponent<AnimationController>(); }

void DesativarButton::onUpdate() {
    if (playingOneOf(*this, animator, animacoesDesativarObjetos, warned_) && !objetosDesativados)
        startSequence(DesativarObjetosTemporariamente());
}

Sequence DesativarButton::DesativarObjetosTemporariamente() {
    uint32_t mine = ++run_;
    objetosDesativados = true;
    for (auto& o : objetosToDesativar)
        if (SceneObject* obj = o.get()) obj->setActive(false);
    // Read in the frame that started the sequence: the state that caused it.
    float length = animator ? animator->currentStateInfo(0).length : 0;
    // The two waits add up: a state of 1.5 s with the default 2 s brings the objects back after
    // about 3.5 s. Without an animator the first wait is zero.
    co_await waitSeconds(length);
    co_await waitSeconds(tempoParaReativar);
    if (mine == run_ && objetosDesativados) reativar();
}

void DesativarButton::reativar() {
    for (auto& o : objetosToDesativar)
        if (SceneObject* obj = o.get()) obj->setActive(true);
    objetosDesativados = false;
}

// Restores only while the flag is set, so disabling an idle component leaves the objects as they
// are.
void DesativarButton::onDisabled() {
    if (objetosDesativados) reativar();
}

ZAV_COMPONENT(DesativarTriggers) {
    t.state("animator", &DesativarTriggers::animator);
    t.field("collidersToDisable", &DesativarTriggers::collidersToDisable);
    t.field("animacoesDesativarColliders", &DesativarTriggers::animacoesDesativarColliders);
    t.field("tempoParaReativar", &DesativarTriggers::tempoParaReativar);
    t.state("collidersDesativados", &DesativarTriggers::collidersDesativados);
}

ZAV_COMPONENT(DesativarButton) {
    t.state("animator", &DesativarButton::animator);
    t.field("objetosToDesativar", &DesativarButton::objetosToDesativar);
    t.field("animacoesDesativarObjetos", &DesativarButton::animacoesDesativarObjetos);
    t.field("tempoParaReativar", &DesativarButton::tempoParaReativar);
    t.state("objetosDesativados", &DesativarButton::objetosDesativados);
}

}  // namespace zav
