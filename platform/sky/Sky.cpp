/*
 * Works out the sun's height, direction and colours from the hour, reads and checks weather
 * presets, and joins the two in the light's intensity and the sky's colours. Each update Sky sets
 * its light, asking the single SkyManager for the preset in force; the manager's colour getters
 * grey the sky by that same preset. Forcing a preset switches the effect objects and sets the
 * light again at once. Preset files stay in a static map after the first read, so a file edited
 * during the run is not read again.
 */
#include "platform/sky/Sky.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/io/Files.h"
#include "engine/scene/ContentFiles.h"

namespace zav {

namespace {
constexpr Color kDayHorizon{0.62f, 0.75f, 0.90f, 1}, kDayTop{0.22f, 0.42f, 0.78f, 1};
constexpr Color kDuskHorizon{0.92f, 0.52f, 0.30f, 1}, kDuskTop{0.20f, 0.24f, 0.45f, 1};
constexpr Color kNightHorizon{0.04f, 0.05f, 0.10f, 1}, kNightTop{0.01f, 0.01f, 0.03f, 1};
constexpr Color kGrey{0.42f, 0.44f, 0.47f, 1};

// 25.5 becomes 1.5; -1 becomes 23, because fmod keeps the sign of its input. An hour that is not
// finite counts as noon.
float wrapHour(float h) {
    if (!std::isfinite(h)) return 12;
    h = std::fmod(h, 24.0f);
    return h < 0 ? h + 24.0f : h;
}

// Day, dusk and night colours by the sun's height: full day from 15 degrees up, full night
// from 10 degrees down, dusk at the horizon.
Color byElevation(float elev, Color day, Color dusk, Color night) {
    // At 6 degrees the factor is 0.4, so the colour is still nearer to dusk than to day; at -5
    // degrees the line below gives 0.5, halfway into night.
    if (elev >= 0) return lerp(dusk, day, elev / 15.0f);
    return lerp(dusk, night, -elev / 10.0f);
}
}  // namespace

// --- the sky ---------------------------------------------------------------------------------

float Sky::sunElevation() const { return 90.0f * std::sin(kPi * (wrapHour(hour) - 6.0f) / 12.0f); }

Vec3 Sky::sunDirection() const {
    // The sun rises in the east (+x), stands in the south (-z) at noon and sets in the west.
    float a = kPi * (wrapHour(hour) - 6.0f) / 12.0f;
    // At 6 this is (1, 0, -0.2), at noon (0, 1, -0.55) and at 18 (-1, 0, -0.2), so the sun leans
    // south all day and is never straight overhead.
    Vec3 towardsSun{std::cos(a), std::sin(a), -0.35f * std::sin(a) - 0.2f};
    return (towardsSun * -1.0f).normalized();
}

Color Sky::sunColor() const {
    float e = sunElevation();
    if (e < -2) return {0.35f, 0.42f, 0.60f, 1};  // the moon's light
    // The warm tint gives way to white between -2 and 23 degrees; at 10.5 degrees the factor is
    // 0.5.
    return lerp(Color{1.0f, 0.55f, 0.30f, 1}, Color{1.0f, 0.97f, 0.92f, 1}, (e + 2.0f) / 25.0f);
}

Color Sky::horizonColor() const { return byElevation(sunElevation(), kDayHorizon, kDuskHorizon, kNightHorizon); }
Color Sky::topColor() const { return byElevation(sunElevation(), kDayTop, kDuskTop, kNightTop); }

// Does nothing without a light. Without a manager, a weather or a preset in force, the weather
// factor stays 1.
void Sky::applySun() {
    Light* l = sun.get();
    if (!l) return;
    float e = sunElevation();
    // Above the horizon the sun lights the city; below it the moon, from the other side and dimly.
    Vec3 dir = e >= -2 ? sunDirection() : sunDirection() * -1.0f;
    // Near the horizon the direction would run level or even upwards; pressing y down to -0.05
    // keeps the light falling from above.
    if (dir.y > -0.05f) dir = Vec3{dir.x, -0.05f, dir.z}.normalized();
    l->transform().setRotation(Quat::lookRotation(dir));
    l->color = sunColor();
    float strength = e >= -2 ? clamp01((e + 2.0f) / 12.0f) : 0.25f;
    float weatherLight = 1;
    if (SkyManager* m = SkyManager::instance(); m && m->weather)
        if (const WeatherPreset* p = m->weather->currentPreset()) weatherLight = p->sunLight;
    // The floor of 0.25 equals the moon's strength, so the intensity does not jump when the moon
    // takes over at -2 degrees. At 4 degrees the sun's strength is 6 / 12 = 0.5; with a
    // sunIntensity of 1 and a preset's sunLight of 0.4 the light gets 0.2.
    l->intensity = sunIntensity * std::max(strength, 0.25f) * weatherLight;
}

void Sky::onUpdate() {
    // A clock that stands still leaves `hour` as it was set; the calculations wrap it themselves,
    // so 30 counts as 6.
    if (hoursPerSecond != 0) hour = wrapHour(hour + hoursPerSecond * world().time().frameDelta);
    applySun();
}

// --- weather presets ---------------------------------------------------------------------------

namespace {
// The presets read so far, by file: two projects may name different files alike.
std::map<std::string, WeatherPresetsRef, std::less<>>& loadedPresets() {
    static std::map<std::string, WeatherPresetsRef, std::less<>> loaded;
    return loaded;
}

// A preset file stands apart from any scene, so object references in it resolve to nothing. Inline
// lists are read with the scene's own context instead.
struct NoObjects : LoadContext {
    SceneObject* resolve(std::string_view) override { return nullptr; }
};

// Serves files and inline lists alike. Each check names the place of the fault, as "/presets/2/id"
// for the third preset, and a list that fails is not returned at all.
WeatherPresetsRef parsePresets(const nlohmann::json& j, LoadContext& ctx, std::string name) {
    auto list = std::make_shared<WeatherPresetList>();
    codec_detail::loadRecord(recordInfo(typeid(WeatherPresetList), "WeatherPresetList"), list.get(), j, ctx);
    list->name = std::move(name);
    for (size_t i = 0; i < list->presets.size(); ++i) {
        const auto& p = list->presets[i];
        for (size_t k = 0; k < i; ++k)
            if (list->presets[k].id == p.id)
                throw FieldError("weather preset id " + std::to_string(p.id) + " is given twice",
                                 "/presets/" + std::to_string(i) + "/id");
        if (!std::isfinite(p.sunLight) || p.sunLight < 0)
            throw FieldError("sunLight must be a number of 0 or more", "/presets/" + std::to_string(i) + "/sunLight");
        // Written as a negated range so that NaN is refused too, since comparisons with NaN are
        // false.
        if (!(p.grey >= 0 && p.grey <= 1)) throw FieldError("grey must be within 0..1", "/presets/" + std::to_string(i) + "/grey");
    }
    return list;
}
}  // namespace

// The name is checked first because it becomes part of a path. A refused name, an unreadable file,
// bad JSON or a bad preset throws FieldError; the list is stored only after it has passed, so a
// failed load is tried afresh next time.
WeatherPresetsRef weather::load(std::string_view name) {
    auto& loaded = loadedPresets();
    if (!content::plainName(name)) throw FieldError(content::refusal(name, "weather presets"));
    std::filesystem::path file = content::folder() / "weather" / (std::string(name) + ".json");
    if (auto it = loaded.find(file.string()); it != loaded.end()) return it->second;
    std::string text;
    try {
        text = files::readText(file);
    } catch (const std::exception& e) {
        throw FieldError("cannot read weather presets \"" + std::string(name) + "\": " + e.what());
    }
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(text);
    } catch (const std::exception& e) {
        throw FieldError("weather presets " + file.string() + " are not valid JSON: " + e.what());
    }
    NoObjects none;
    WeatherPresetsRef list;
    try {
        list = parsePresets(j, none, std::string(name));
    } catch (const FieldError& e) {
        // parsePresets knows only the place inside the JSON; the file's name is added here.
        throw FieldError("weather presets " + file.string() + " at " + (e.path.empty() ? "/" : e.path) + ": " + e.what());
    }
    loaded.emplace(file.string(), list);
    return list;
}

// Null clears the list, a string loads a file by name, and an object is parsed on the spot with an
// empty name. If loading or parsing throws, `v` keeps the list it had.
void Codec<WeatherPresetsRef>::load(WeatherPresetsRef& v, const nlohmann::json& j, LoadContext& ctx) {
    if (j.is_null()) {
        v.reset();
        return;
    }
    if (j.is_string()) {
        v = weather::load(j.get<std::string>());
        return;
    }
    if (!j.is_object()) codec_detail::wrong(j, "a weather preset file's name, a preset list or null");
    v = parsePresets(j, ctx, "");
}

bool Codec<WeatherPresetsRef>::print(const WeatherPresetsRef& v, PrintPath rest, std::string& out) {
    if (!v) {
        // An unset list has no parts, so a path leading into it fails, while the list as a whole
        // prints as "none".
        if (!rest.empty()) return false;
        out = "none";
        return true;
    }
    if (rest.empty()) {
        out = v->name.empty() ? "(inline presets)" : v->name;
        return true;
    }
    return codec_detail::printRecord(recordInfo(typeid(WeatherPresetList), "WeatherPresetList"), v.get(), rest, out);
}

// --- the weather -----------------------------------------------------------------------------

void SkyWeather::onCreated() {
    // A scene that names no presets gets the bundled ones; a missing file is said once, at start.
    if (!presets) {
        // A failure leaves `presets` empty and the component running; `find` then returns null and
        // `force` refuses each id.
        try {
            presets = weather::load("presets");
        } catch (const std::exception& e) {
            log::error(std::string("SkyWeather on \"") + object().path() + "\": " + e.what());
        }
    }
}

void SkyWeather::onStarted() {
    // A weather already forced before the start is not replaced by the start preset.
    if (startPreset >= 0 && current < 0) force(startPreset);
}

// The pointer leads into the shared list and is good only while something holds that list, so look
// it up again rather than keep it.
const WeatherPreset* SkyWeather::find(int32_t presetId) const {
    if (!presets) return nullptr;
    for (auto& p : presets->presets)
        if (p.id == presetId) return &p;
    return nullptr;
}

const WeatherPreset* SkyWeather::currentPreset() const { return current < 0 ? nullptr : find(current); }

bool SkyWeather::force(int32_t presetId) {
    const WeatherPreset* p = find(presetId);
    if (!p) {
        log::warning("SkyWeather on \"" + object().path() + "\": no weather preset " + std::to_string(presetId) +
                     "; the weather stays as it is");
        return false;
    }
    // Must be set before applySun below, which reads the preset back through the manager's weather
    // to scale the light.
    current = presetId;
    SkyManager* m = SkyManager::instance();
    if (SceneObject* holder = m ? m->effectsHolder.get() : nullptr) {
        for (Transform* child : holder->transform().children()) {
            SceneObject& fx = child->object();
            bool on = std::find(p->effects.begin(), p->effects.end(), fx.name) != p->effects.end();
            // An effect that belongs to both the old and the new weather is left alone and simply
            // runs on.
            if (fx.activeSelf() != on) fx.setActive(on);
        }
    }
    if (m && m->sky) m->sky->applySun();
    return true;
}

// --- the manager -----------------------------------------------------------------------------

Ref<SkyManager> SkyManager::instance_;

SkyManager* SkyManager::instance() { return instance_.get(); }

void SkyManager::onCreated() {
    if (instance_ && instance_.get() != this) {
        log::warning("SkyManager on \"" + object().path() + "\": another sky manager is in use (\"" +
                     instance_->object().path() + "\"); this one does nothing");
        return;
    }
    instance_ = this;
}

void SkyManager::onDestroyed() {
    // A spare manager going away must not clear the place of the one in use.
    if (instance_.get() == this) instance_ = nullptr;
}

namespace {
Color greyed(Color c, const SkyManager& m) {
    if (!m.weather) return c;
    const WeatherPreset* p = m.weather->currentPreset();
    if (!p) return c;
    // Overcast: towards a grey as bright as the sky was (a rainy night stays dark).
    float brightness = clamp01((c.r + c.g + c.b) / (3.0f * 0.6f));
    // The day horizon sums to 2.27, and 2.27 / 1.8 is clamped to 1, so the full grey is used; the
    // night horizon gives 0.19 / 1.8, about 0.11, which darkens the grey's red from 0.42 to about
    // 0.04.
    Color out = lerp(c, kGrey * brightness, p->grey);
    out.a = 1;
    return out;
}
}  // namespace

Color SkyManager::clearColor() const {
    // Without a sky the day colour stands in, still greyed by the weather.
    Color c = sky ? sky->horizonColor() : kDayHorizon;
    return greyed(c, *this);
}

Color SkyManager::skyTopColor() const {
    Color c = sky ? sky->topColor() : kDayTop;
    return greyed(c, *this);
}

// --- registration ----------------------------------------------------------------------------

ZAV_RECORD(WeatherPreset) {
    t.field("id", &WeatherPreset::id);
    t.field("name", &WeatherPreset::name);
    t.field("effects", &WeatherPreset::effects);
    t.field("sunLight", &WeatherPreset::sunLight);
    t.field("grey", &WeatherPreset::grey);
}

ZAV_RECORD(WeatherPresetList) { t.field("presets", &WeatherPresetList::presets); }

ZAV_COMPONENT(Sky) {
    t.field("hour", &Sky::hour);
    t.field("hoursPerSecond", &Sky::hoursPerSecond);
    t.field("sun", &Sky::sun);
    t.field("sunIntensity", &Sky::sunIntensity);
    t.property("sunElevation", [](const Sky& s) { return s.sunElevation(); });
    t.property("sunDirection", [](const Sky& s) { return s.sunDirection(); });
}

ZAV_COMPONENT(SkyWeather) {
    t.field("presets", &SkyWeather::presets);
    t.field("startPreset", &SkyWeather::startPreset);
    // Only a getter is given here; a change goes through `force`, which also updates the effects
    // and the light.
    t.property("current", [](const SkyWeather& w) { return w.current; });
    t.opWith<int32_t>("force", [](SkyWeather& w, int32_t id) { w.force(id); });
}

ZAV_COMPONENT(SkyManager) {
    t.field("playerCamera", &SkyManager::playerCamera);
    t.field("sky", &SkyManager::sky);
    t.field("fixedHeight", &SkyManager::fixedHeight);
    t.field("effectsHolder", &SkyManager::effectsHolder);
    t.field("weather", &SkyManager::weather);
    t.property("isInstance", [](const SkyManager& m) { return SkyManager::instance() == &m; });
}

}  // namespace zav
