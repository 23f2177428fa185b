/*
 * Resolves what the weather is centred on from the current parent at each call and stores nothing,
 * so moving this object elsewhere counts from the next read.
 */
#include "platform/sky/SkyWeatherPlayer.h"

#include "engine/core/Registry.h"

namespace zav {

SceneObject& SkyWeatherPlayer::followed() const {
    Transform* parent = transform().parent();
    return parent ? parent->object() : object();
}

Vec3 SkyWeatherPlayer::centre() const { return transform().position(); }

ZAV_COMPONENT(SkyWeatherPlayer) {
    t.property("followed", [](const SkyWeatherPlayer& p) { return Ref<SceneObject>(&p.followed()); });
    t.property("centre", [](const SkyWeatherPlayer& p) { return p.centre(); });
}

}  // namespace zav
