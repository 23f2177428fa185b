#pragma once
// Masks: a mask controller swaps two objects (the mask and the face) with a short animation,
// switching an IK component on for the length of the sequence and remembering which
// sequence comes next. ControladorMascara is the walking character's (a limb IK),
// MascaraMoto a rider's (a full-body biped IK); BotaoMascara drives the controller on the
// object "MascaraController", BotaoMascaraMoto those on "MascaraController" and
// "MascaraControllerP", and both lock their button for 2 seconds of game time after a click.
// Anything missing inside a sequence (animator, IK, objects) is skipped step by step.
#include "engine/animation/AnimationController.h"
#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "platform/ik/BipedIK.h"

namespace zav {

template <class IK>
class MaskController : public Component {
public:
    Ref<AnimationController> animacaoMascara;
    Ref<SceneObject> objetoParaAtivar;
    Ref<SceneObject> objetoParaDesativar;
    Ref<IK> scriptBipedIK;
    bool mascaraColocada = false;
    bool animacaoInicialReproduzida = false;

    void AlternarAnimacaoMascara();

private:
    Sequence TirarMascara();
    Sequence ColocarMascara();
    void setIK(bool on);
};

class ControladorMascara : public MaskController<LimbIK> {};
class MascaraMoto : public MaskController<FullBodyBipedIK> {};

// The button's lock, shared by both buttons.
class MaskButton : public Component {
public:
    Ref<Button> botao;

    // A lock ended by hiding the button (which ends its sequence) would leave the button
    // dead for the rest of the scene: shown again with no lock running, it is pressable.
    void onEnabled() override;
    void onDisabled() override;

protected:
    void wire();
    virtual void toggleControllers() = 0;

private:
    void OnButtonClicked();
    Sequence ReativarBotao();
    bool wired_ = false;
    bool locked_ = false;
};

class BotaoMascara : public MaskButton {
public:
    Ref<ControladorMascara> controladorMascara;

    void onStarted() override;

private:
    void toggleControllers() override;
};

class BotaoMascaraMoto : public MaskButton {
public:
    Ref<MascaraMoto> controladorMascara;
    Ref<MascaraMoto> controladorMascaraP;

    void onStarted() override;

private:
    void toggleControllers() override;
};

}  // namespace zav
