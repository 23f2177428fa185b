/*
 * Sets the sky's hour, the glow of a list of materials and the weather, each on request. Day and
 * night go through ToggleEmission, while rain goes through the sky manager and does not need
 * climaSky.
 */
#include "game/world/DayNightCity.h"

#include "engine/core/Log.h"
#include "engine/core/Registry.h"

namespace zav {

void DayNightCity::SetDay() {
    // Without a sky the materials stay as they are too, so hour and glow change together.
    if (!climaSky) return;
    climaSky->hour = 13.0f;
    ToggleEmission(false);
}

void DayNightCity::SetNight() {
    if (!climaSky) return;
    climaSky->hour = 21.0f;
    ToggleEmission(true);
}

void DayNightCity::ToggleEmission(bool isActive) {
    for (const MaterialRef& m : materialsToToggleEmission) {
        if (!m) continue;
        m->emission = isActive;
        // The colour is written only when switching on; off just clears the flag and leaves the
        // old colour in the material.
        if (isActive) m->emissionColor = hdrColor * hdrIntensity;  // alpha too
    }
}

void DayNightCity::AlternarChuva() {
    SkyManager* manager = SkyManager::instance();
    if (!manager || !manager->weather) {
        log::warning("ClimaManager ou ClimaWeather não encontrado.");
        return;
    }
    // The flag records what was last forced here, not the actual weather, and changes only when
    // there is a weather object to receive the preset.
    if (chovendo) {
        manager->weather->force(idCeuLimpo);
        chovendo = false;
    } else {
        manager->weather->force(idChuva);
        chovendo = true;
    }
}

ZAV_COMPONENT(DayNightCity) {
    t.field("climaSky", &DayNightCity::climaSky);
    t.field("materialsToToggleEmission", &DayNightCity::materialsToToggleEmission);
    t.state("hdrColor", &DayNightCity::hdrColor);
    t.state("hdrIntensity", &DayNightCity::hdrIntensity);
    t.state("chovendo", &DayNightCity::chovendo);
    t.field("idCéuLimpo", &DayNightCity::idCeuLimpo);
    t.field("idChuva", &DayNightCity::idChuva);
    t.op("SetDay", &DayNightCity::SetDay);
    t.op("SetNight", &DayNightCity::SetNight);
    t.op("AlternarChuva", &DayNightCity::AlternarChuva);
}

}  // namespace zav
