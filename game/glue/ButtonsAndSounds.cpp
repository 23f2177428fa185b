/*
 * Turns pointer presses, button clicks and a body's speed into sounds and into objects shown or
 * hidden. The three hold-type components subscribe to pointer events at start; ButtonSound and
 * ButtonController act inside the handlers, while SoundAndDisableScriptButton only sets a flag
 * there and does its work in onUpdate. TrocaBotoes moves through a loop of click, hide and delayed
 * show, and ObjectSound compares the speed with a threshold on each update and acts only when the
 * result changes.
 */
#include "game/glue/ButtonsAndSounds.h"

#include "engine/core/Input.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/PointerEvents.h"
#include "game/glue/Missing.h"

namespace zav {

namespace {

// Routes the presses and releases of the component's own element to it.
template <class T>
void followPointer(T& self) {
    auto* events = self.object().template getComponent<PointerEvents>();
    if (!events) events = &self.object().template addComponent<PointerEvents>();
    // The listeners hold a handle instead of a raw pointer, because the PointerEvents component
    // may outlive this one; a dead handle makes the call do nothing.
    Ref<T> me(&self);
    events->onPointerDown.addListener([me] {
        if (T* c = me.get()) c->OnPointerDown();
    });
    events->onPointerUp.addListener([me] {
        if (T* c = me.get()) c->OnPointerUp();
    });
}

// Covers both mouse and touch: button 0 going up, or a touch that ended or was cancelled by the
// system. A cancelled touch has to count too, or a held sound could play on.
bool releasedThisFrame(const Input& in) {
    if (in.mouseButtonUp(0)) return true;
    for (const Touch& t : in.touches())
        if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Cancelled) return true;
    return false;
}

}  // namespace

// --- ButtonSound ------------------------------------------------------------------------------

void ButtonSound::onStarted() {
    if (!audioSource) glue::reportMissing(*this, "audioSource");
    followPointer(*this);
}

void ButtonSound::OnPointerDown() {
    isButtonDown = true;
    // The flag is set even without a source. The clip is assigned before each play, so a source
    // shared with other components plays this button's clip.
    if (AudioSource* s = audioSource.get()) {
        s->clip = soundClip;
        s->play();
    }
}

void ButtonSound::OnPointerUp() {
    isButtonDown = false;
    if (AudioSource* s = audioSource.get()) s->stop();
}

void ButtonSound::onUpdate() {
    // A release that slid off the element onto open screen still ends the sound.
    const Input& in = world().input();
    // A release over the interface is left to the pointer-up event. OnPointerUp clears
    // isButtonDown, so once either path has handled the release this test fails and the sound is
    // not stopped twice.
    if (isButtonDown && releasedThisFrame(in) && !in.pointerOverUI()) OnPointerUp();
}

// --- ButtonController -------------------------------------------------------------------------

void ButtonController::onStarted() {
    if (!objectToToggle) log::error("O objectToToggle não foi atribuído ao ButtonController.");
    followPointer(*this);
}

// Inverted on purpose of use: pressing hides the object and releasing shows it, so the object ends
// up active after a release even if the scene had it inactive before.
void ButtonController::OnPointerDown() {
    if (SceneObject* o = objectToToggle.get()) o->setActive(false);
}

void ButtonController::OnPointerUp() {
    if (SceneObject* o = objectToToggle.get()) o->setActive(true);
}

// --- SoundAndDisableScriptButton --------------------------------------------------------------

void SoundAndDisableScriptButton::onStarted() {
    if (!audioSource) glue::reportMissing(*this, "audioSource");
    if (!scriptToDisable) glue::reportMissing(*this, "scriptToDisable");
    followPointer(*this);
}

void SoundAndDisableScriptButton::onUpdate() {
    AudioSource* s = audioSource.get();
    // The handlers only change isPressed, so a press or release takes effect at the next update.
    // The early return keeps the stop and disable steps below from running while the element is
    // held.
    if (isPressed) {
        // A short clip starts again each time it ends while the element is held.
        if (s && !s->isPlaying()) {
            s->clip = audioClip;
            s->play();
        }
        return;
    }
    if (s) s->stop();
    // Repeated on each update without a press, so a component enabled from elsewhere is switched
    // off again at the next one.
    if (Component* c = scriptToDisable.get()) c->setEnabled(false);
}

// --- TrocaBotoes ------------------------------------------------------------------------------

void TrocaBotoes::onStarted() {
    Ref<TrocaBotoes> me(this);
    // The lambda captures by reference because it is called only inside onStarted. The listener it
    // adds lives longer and therefore copies the handle and the method pointer.
    auto wire = [&](const Ref<SceneObject>& botao, const char* field, void (TrocaBotoes::*pressed)()) {
        SceneObject* o = botao.get();
        Button* b = o ? o->getComponent<Button>() : nullptr;
        if (!b) {
            glue::reportMissing(*this, field);
            return;
        }
        b->onClick.addListener([me, pressed] {
            if (TrocaBotoes* t = me.get()) (t->*pressed)();
        });
    };
    // Sets the starting state whatever the scene saved: the first button shown, the second hidden.
    if (SceneObject* o = botao1.get()) o->setActive(true);
    if (SceneObject* o = botao2.get()) o->setActive(false);
    wire(botao1, "botao1", &TrocaBotoes::Botao1Pressionado);
    wire(botao2, "botao2", &TrocaBotoes::Botao2Pressionado);
}

void TrocaBotoes::Botao1Pressionado() {
    if (SceneObject* o = botao1.get()) o->setActive(false);
    // The method is named by text, matching the op registered for this type below; a rename has to
    // change both strings. A click at 10 s hides this button at once and shows the other at 11.5
    // s.
    callLater("AtivarBotao2", 1.5f);
}

void TrocaBotoes::AtivarBotao2() {
    if (SceneObject* o = botao2.get()) o->setActive(true);
}

void TrocaBotoes::Botao2Pressionado() {
    if (SceneObject* o = botao2.get()) o->setActive(false);
    callLater("AtivarBotao1", 1.5f);
}

void TrocaBotoes::AtivarBotao1() {
    if (SceneObject* o = botao1.get()) o->setActive(true);
}

// --- ObjectSound ------------------------------------------------------------------------------

void ObjectSound::onStarted() {
    if (!objectFonteSonora) glue::reportMissing(*this, "objectFonteSonora");
    if (!objectRigidbody) glue::reportMissing(*this, "objectRigidbody");
}

void ObjectSound::onUpdate() {
    RigidBody* body = objectRigidbody.get();
    // With either reference empty, the flag keeps its value and no transition takes place.
    if (!body || !objectFonteSonora) return;
    float speed = body->velocity().magnitude();
    // A speed equal to the threshold counts as rest. With the default 0.1, a speed of 0.05 starts
    // the sound once and 0.2 stops it. The flag starts false, so a body already at rest plays on
    // the first update.
    if (speed <= velocityThreshold && !isObjectStopped) PlayObjectStopSound();
    else if (speed > velocityThreshold && isObjectStopped) StopObjectStopSound();
}

void ObjectSound::PlayObjectStopSound() {
    if (isObjectStopped) return;
    isObjectStopped = true;
    if (AudioSource* s = objectFonteSonora.get()) {
        // The volume is applied at each start, so a changed setting is heard from the next stop of
        // the body onwards.
        s->volume = objectStopSoundVolume;
        s->play();
    }
}

void ObjectSound::StopObjectStopSound() {
    if (!isObjectStopped) return;
    isObjectStopped = false;
    if (AudioSource* s = objectFonteSonora.get()) s->stop();
}

ZAV_COMPONENT(ButtonSound) {
    t.field("audioSource", &ButtonSound::audioSource);
    t.field("soundClip", &ButtonSound::soundClip);
    t.state("isButtonDown", &ButtonSound::isButtonDown);
    t.op("OnPointerDown", &ButtonSound::OnPointerDown);
    t.op("OnPointerUp", &ButtonSound::OnPointerUp);
}

ZAV_COMPONENT(ButtonController) {
    t.field("objectToToggle", &ButtonController::objectToToggle);
    t.op("OnPointerDown", &ButtonController::OnPointerDown);
    t.op("OnPointerUp", &ButtonController::OnPointerUp);
}

ZAV_COMPONENT(SoundAndDisableScriptButton) {
    t.field("audioSource", &SoundAndDisableScriptButton::audioSource);
    t.field("audioClip", &SoundAndDisableScriptButton::audioClip);
    t.field("scriptToDisable", &SoundAndDisableScriptButton::scriptToDisable);
    t.state("isPressed", &SoundAndDisableScriptButton::isPressed);
    t.op("OnPointerDown", &SoundAndDisableScriptButton::OnPointerDown);
    t.op("OnPointerUp", &SoundAndDisableScriptButton::OnPointerUp);
}

ZAV_COMPONENT(TrocaBotoes) {
    t.field("botao1", &TrocaBotoes::botao1);
    t.field("botao2", &TrocaBotoes::botao2);
    t.op("AtivarBotao1", &TrocaBotoes::AtivarBotao1);
    t.op("AtivarBotao2", &TrocaBotoes::AtivarBotao2);
}

ZAV_COMPONENT(ObjectSound) {
    t.field("objectFonteSonora", &ObjectSound::objectFonteSonora);
    t.field("objectRigidbody", &ObjectSound::objectRigidbody);
    t.field("velocityThreshold", &ObjectSound::velocityThreshold);
    t.field("objectStopSoundVolume", &ObjectSound::objectStopSoundVolume);
    t.state("isObjectStopped", &ObjectSound::isObjectStopped);
}

}  // namespace zav
