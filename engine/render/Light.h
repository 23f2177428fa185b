#pragma once
// A light source, lit while enabled on an active object. Directional lights shine
// along the object's forward axis (+Z) and ignore their position; point lights
// shine all round up to `range`; spot lights along +Z in a cone of `spotAngle`
// degrees (full angle) up to `range`.
#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/render/EnumText.h"

namespace zav {

enum class LightType { Directional, Point, Spot };

class Light : public Component {
public:
    LightType type = LightType::Point;
    Color color = Color::white();
    float intensity = 1;
    float range = 10;       // world units (point and spot)
    float spotAngle = 30;   // degrees (spot)
    bool shadows = false;   // casts shadows (when the player's shadow setting allows)
};

inline constexpr std::array<std::pair<LightType, const char*>, 3> kLightTypeNames{
    {{LightType::Directional, "directional"}, {LightType::Point, "point"}, {LightType::Spot, "spot"}}};
ZAV_ENUM_TEXT_CODEC(LightType, kLightTypeNames);

}  // namespace zav
