#pragma once
// Day, night and rain in the city: day and night jump the sky's hour and switch the
// glow of the city's night materials (windows, signs) off or on; rain toggles between
// the clear and the rainy weather preset, starting with rain after every scene load.
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/render/Material.h"
#include "platform/sky/Sky.h"

namespace zav {

class DayNightCity : public Component {
public:
    Ref<Sky> climaSky;
    std::vector<MaterialRef> materialsToToggleEmission;
    Color hdrColor{1, 1, 1, 1};
    float hdrIntensity = 0.95f;
    bool chovendo = false;
    int32_t idCeuLimpo = 0;  // "idCéuLimpo" in scenes
    int32_t idChuva = 1;

    void SetDay();
    void SetNight();
    void AlternarChuva();

private:
    void ToggleEmission(bool isActive);
};

}  // namespace zav
