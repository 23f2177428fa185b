#pragma once
// The sky and weather package's player object: the weather (rain, fog, the sky's
// light) is centred on whatever this object is placed under. The rider chooser
// puts it under the chosen character, so the weather follows the character.
#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"

namespace zav {

class SkyWeatherPlayer : public Component {
public:
    // The object the weather follows: the parent, or this object when it stands alone.
    SceneObject& followed() const;
    // Where the weather is centred, in world space.
    Vec3 centre() const;
};

}  // namespace zav
