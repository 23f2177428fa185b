#pragma once
// Makes one material blink: its glow switches on and off every `activationInterval`
// seconds of game time (an overshoot past the interval is dropped, not carried).
#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/render/Material.h"

namespace zav {

class EmissionControl : public Component {
public:
    MaterialRef emissiveMaterial;
    Color emissionColor = Color::white();
    float activationInterval = 2;
    bool startWithEmission = true;
    bool isEmissionActive = false;
    float timer = 0;

    void onStarted() override;
    void onUpdate() override;

private:
    void SetEmissionState(bool isActive);
    bool blinking_ = false;  // a material was there at start
};

}  // namespace zav
