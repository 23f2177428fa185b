#pragma once
// The sky and weather package: the sky's hour of day, which turns and colours the
// sun and colours the sky (the desktop clears to it); the weather, one preset at a
// time out of a content file; and the manager, the package's single instance, that
// ties them to the player's camera.
//
// Weather presets are content/weather/NAME.json (a weather's `presets` field names
// the file, "presets" by default) or the list itself, inline:
//   {"presets": [{"id": 0, "name": "clear"},
//                {"id": 1, "name": "rain", "effects": ["Rain"], "sunLight": 0.45, "grey": 0.6}]}
// A preset is `id` (unique), `name`, `effects` (names of children of the manager's
// effects holder that are active in that weather; every other child is switched off),
// `sunLight` (the sun's intensity is multiplied by it, 1 by default) and `grey` (how far
// the sky's colours are greyed, 0..1, 0 by default).
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Color.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"

namespace zav {

// The sky's clock. Hours run 0..24 (wrapped); 6 is sunrise, 12 noon, 18 sunset.
class Sky : public Component {
public:
    float hour = 12;
    float hoursPerSecond = 0;  // the clock runs on by this much per second of game time; 0 stands still
    Ref<Light> sun;            // optional: a directional light turned and coloured to the hour
    float sunIntensity = 1;    // at noon in clear weather

    // The direction the sunlight travels (from the sun towards the ground); below the
    // horizon at night, when the moon's light comes from the opposite side.
    Vec3 sunDirection() const;
    float sunElevation() const;  // degrees above the horizon, -90..90
    Color sunColor() const;      // warm near the horizon, white by day, a pale blue moonlight at night
    Color horizonColor() const;
    Color topColor() const;

    void onUpdate() override;
    void onStarted() override { applySun(); }
    void applySun();
};

struct WeatherPreset {
    int32_t id = 0;
    std::string name;
    std::vector<std::string> effects;
    float sunLight = 1;
    float grey = 0;
};

struct WeatherPresetList {
    std::string name;  // the file's name, or "" inline
    std::vector<WeatherPreset> presets;
};
using WeatherPresetsRef = std::shared_ptr<const WeatherPresetList>;

// The weather: forced to one preset at a time.
class SkyWeather : public Component {
public:
    WeatherPresetsRef presets;  // "presets" (content/weather/presets.json) when the scene names none
    int32_t startPreset = 0;    // forced at start; -1: none
    int32_t current = -1;       // the preset in force; -1 before the first

    // Switches the weather to a preset. An unknown id is refused with one warning and
    // the weather stays as it is; returns whether the preset is in force.
    bool force(int32_t presetId);
    const WeatherPreset* currentPreset() const;
    const WeatherPreset* find(int32_t presetId) const;

    void onCreated() override;
    void onStarted() override;
};

// The package's manager, a single instance: the first one made; a later one says so and
// stays out of the way.
class SkyManager : public Component {
public:
    Ref<Camera> playerCamera;
    Ref<Sky> sky;                  // its transform is the sky dome
    bool fixedHeight = false;      // positioning: the dome keeps a fixed height instead of following the camera
    Ref<SceneObject> effectsHolder;
    Ref<SkyWeather> weather;

    static SkyManager* instance();
    // The clear colour of the sky as the weather shows it (the horizon's colour, greyed).
    Color clearColor() const;
    Color skyTopColor() const;

    void onCreated() override;
    void onDestroyed() override;

private:
    static Ref<SkyManager> instance_;
};

template <>
struct Codec<WeatherPresetsRef> {
    static std::string typeName() { return "weather presets"; }
    static void load(WeatherPresetsRef& v, const nlohmann::json& j, LoadContext& ctx);
    static bool print(const WeatherPresetsRef& v, PrintPath rest, std::string& out);
    static void remap(WeatherPresetsRef&, const RefRemap&) {}
};

// Preset files are read from the "weather" folder of the loaded project's content folder
// (content::folder()), once each.
namespace weather {
WeatherPresetsRef load(std::string_view name);
}  // namespace weather

}  // namespace zav
