#pragma once
// The wheelie stopwatch: while the bike rides on its rear wheel the running label counts
// the wheelie (minutes:seconds:hundredths); when it ends, a longer wheelie than the record
// becomes the record, stored under the preferences key "BestWheelieTime" at once and shown.
// WheelieBestTimeMenu shows the stored record in a menu (minutes:seconds.hundredths).
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/ui/TextLabel.h"

namespace zav {

class MotoController;

namespace wheelie {
// The fields of a time, each the floor of its value, worked out in single precision as the
// game always has (1.15 s gives 15 hundredths; double precision would give 14). A stored time
// that is not finite or is negative counts as 0; minutes stop short of 64-bit overflow.
struct Fields {
    long long minutes = 0;
    int seconds = 0, hundredths = 0;
};
Fields fieldsOf(float seconds);
// The stored record, 0 when absent, not finite or negative.
float storedBest();
// The three fields zero-padded to two digits at least, joined by `first` and `second`; written
// into `out` without allocating once it has room.
void format(const Fields& f, char first, char second, std::string& out);
}  // namespace wheelie

class WheelieTimer : public Component {
public:
    Ref<MotoController> motoController;
    Ref<TextLabel> wheelieText;
    Ref<TextLabel> bestTimeText;
    float wheelieTime = 0;
    float bestWheelieTime = 0;

    void onStarted() override;
    void onUpdate() override;

    std::string FormatarTempo(float tempo) const;
    void AtualizarWheelieTime();
    void FinalizarWheelie();
    void SalvarMelhorTempo();

private:
    void show(TextLabel& label, float tempo);
    bool running_ = false;  // start found a controller
    double elapsed_ = 0;    // wheelieTime summed in double: 90 frames of 1/60 s are 1.5 s, not 1.4999999
};

class WheelieBestTimeMenu : public Component {
public:
    Ref<TextLabel> bestTimeText;

    void onStarted() override;
    std::string FormatarTempo(float tempo) const;
};

}  // namespace zav
