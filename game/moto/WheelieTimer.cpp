/*
 * Times wheelies and keeps the longest one. WheelieTimer adds each frame's length to the current
 * wheelie while the controller reports one, and on the first frame without one compares the total
 * with the record, stores it if longer and resets to zero. The functions in the wheelie namespace
 * turn seconds into text for both components, which differ only in the last separator.
 * WheelieBestTimeMenu reads the record straight from the preferences and needs no timer in the
 * scene.
 */
#include "game/moto/WheelieTimer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/Log.h"
#include "engine/core/Preferences.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "game/moto/MotoController.h"

namespace zav {

namespace {
constexpr std::string_view kBestKey = "BestWheelieTime";
constexpr float kMinutesCap = 9.0e18f;  // below 2^63: the minutes always fit a 64-bit integer
}  // namespace

namespace wheelie {

Fields fieldsOf(float t) {
    if (!std::isfinite(t) || t < 0) t = 0;
    Fields f;
    // For 75.5 s the minutes are floor(1.258) = 1, the seconds floor(15.5) = 15, and the
    // hundredths come from 7550 mod 100 = 50, shown as 01:15:50.
    const float minutes = std::floor(t / 60.0f);
    f.minutes = static_cast<long long>(std::min(minutes, kMinutesCap));
    f.seconds = static_cast<int>(std::floor(std::fmod(t, 60.0f)));
    const float scaled = t * 100.0f;  // a float product, as the record always was
    // A huge finite time can overflow to infinity when multiplied by 100; fmod would then give
    // NaN, whose cast to int is undefined, so the hundredths become 0.
    f.hundredths = std::isfinite(scaled) ? static_cast<int>(std::floor(std::fmod(scaled, 100.0f))) : 0;
    return f;
}

float storedBest() {
    const float v = Preferences::getFloat(kBestKey, 0.0f);
    return std::isfinite(v) && v >= 0 ? v : 0.0f;
}

void format(const Fields& f, char first, char second, std::string& out) {
    char buffer[48];
    // Even the widest field values take 20 + 1 + 11 + 1 + 11 = 44 characters, so the text and its
    // terminator fit the buffer and n is the length really written.
    const int n = std::snprintf(buffer, sizeof buffer, "%02lld%c%02d%c%02d", f.minutes, first, f.seconds, second, f.hundredths);
    out.assign(buffer, static_cast<size_t>(n > 0 ? n : 0));
}

}  // namespace wheelie

void WheelieTimer::onStarted() {
    if (!motoController) motoController = world().findFirst<MotoController>();
    if (!motoController) {
        log::error("MotoController não encontrado.");
        return;
    }
    // Set only once a controller is found; without it onUpdate returns at once and no time is
    // counted.
    running_ = true;
    bestWheelieTime = wheelie::storedBest();
    if (TextLabel* label = wheelieText.get()) {
        label->object().setActive(false);
        label->text = "00:00:00";
    } else {
        log::warning("Wheelie Text não atribuído no Inspector.");
    }
    if (TextLabel* label = bestTimeText.get()) show(*label, bestWheelieTime);
    else log::warning("Best Time Text não atribuído no Inspector.");
}

// A wheelieTime above 0 doubles as the mark of a wheelie in progress. FinalizarWheelie zeroes it,
// so each wheelie ends once, and a controller that has gone away ends it too.
void WheelieTimer::onUpdate() {
    if (!running_) return;
    MotoController* controller = motoController.get();
    if (controller && controller->isOnWheelie) AtualizarWheelieTime();
    else if (wheelieTime > 0) FinalizarWheelie();
}

std::string WheelieTimer::FormatarTempo(float tempo) const {
    std::string out;
    wheelie::format(wheelie::fieldsOf(tempo), ':', ':', out);
    return out;
}

void WheelieTimer::show(TextLabel& label, float tempo) { wheelie::format(wheelie::fieldsOf(tempo), ':', ':', label.text); }

void WheelieTimer::AtualizarWheelieTime() {
    // After each step wheelieTime is exactly elapsed_ rounded to float, so a difference means
    // another writer changed it, and counting goes on from that value.
    if (wheelieTime != static_cast<float>(elapsed_)) elapsed_ = wheelieTime;  // set from outside (a script)
    elapsed_ += world().time().frameDelta;
    wheelieTime = static_cast<float>(elapsed_);
    if (TextLabel* label = wheelieText.get()) {
        label->object().setActive(true);
        show(*label, wheelieTime);
    }
}

void WheelieTimer::FinalizarWheelie() {
    // The comparison is strict, so equalling the record writes nothing. It has to come before the
    // reset below, which wipes the time being judged.
    if (wheelieTime > bestWheelieTime) {
        bestWheelieTime = wheelieTime;
        SalvarMelhorTempo();
    }
    wheelieTime = 0;
    elapsed_ = 0;
    if (TextLabel* label = wheelieText.get()) label->object().setActive(false);
}

void WheelieTimer::SalvarMelhorTempo() {
    Preferences::setFloat(kBestKey, bestWheelieTime);
    // A failed write (a full disk) is reported; the wheelie still ends and the record shows.
    try {
        Preferences::save();
    } catch (const std::exception& e) {
        World::logError(&object(), "WheelieTimer", e.what());
    }
    if (TextLabel* label = bestTimeText.get()) show(*label, bestWheelieTime);
}

// The label is filled once, at the start; a record set afterwards appears here only when the menu
// starts again.
void WheelieBestTimeMenu::onStarted() {
    TextLabel* label = bestTimeText.get();
    if (!label) {
        log::warning("Best Time Text não atribuído no Inspector.");
        return;
    }
    wheelie::format(wheelie::fieldsOf(wheelie::storedBest()), ':', '.', label->text);
}

std::string WheelieBestTimeMenu::FormatarTempo(float tempo) const {
    std::string out;
    wheelie::format(wheelie::fieldsOf(tempo), ':', '.', out);
    return out;
}

ZAV_COMPONENT(WheelieTimer) {
    t.field("motoController", &WheelieTimer::motoController);
    t.field("wheelieText", &WheelieTimer::wheelieText);
    t.field("bestTimeText", &WheelieTimer::bestTimeText);
    t.state("wheelieTime", &WheelieTimer::wheelieTime);
    t.state("bestWheelieTime", &WheelieTimer::bestWheelieTime);
    t.op("AtualizarWheelieTime", &WheelieTimer::AtualizarWheelieTime);
    t.op("FinalizarWheelie", &WheelieTimer::FinalizarWheelie);
    t.op("SalvarMelhorTempo", &WheelieTimer::SalvarMelhorTempo);
}

ZAV_COMPONENT(WheelieBestTimeMenu) { t.field("bestTimeText", &WheelieBestTimeMenu::bestTimeText); }

}  // namespace zav
