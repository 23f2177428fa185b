#pragma once
// The bike's headlight and horn. MotoFarol is the light with its lamp materials, which glow
// while it shines; BotaoFarol, on the interface, toggles the first headlight it finds at
// start; BuzinaManager sounds its horn clip every `interval` seconds of game time while its
// object is active (a horn still sounding when the period ends skips that turn).
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"

namespace zav {

class MotoFarol : public Component {
public:
    Ref<Light> farol;  // found at start: the light on this object
    bool farolLigado = false;
    std::vector<MaterialRef> materiaisFarol;
    Color corEmission = Color::white();
    float intensidadeEmission = 1;

    void onStarted() override;
    void AlternarFarol();
    void AtualizarEmission(bool estado);
};

class BotaoFarol : public Component {
public:
    Ref<MotoFarol> motoFarol;

    void onStarted() override;
    void AlternarFarol();
};

class BuzinaManager : public Component {
public:
    Ref<AudioSource> audioSource;
    float interval = 300;
    float timer = 0;

    void onStarted() override;
    void onUpdate() override;
    void PlayAudio();

private:
    double left_ = 0;  // timer counted in double, so the horn sounds on the frame a full interval has passed
};

}  // namespace zav
