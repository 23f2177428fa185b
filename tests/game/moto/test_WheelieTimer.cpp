#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "BikeRig.h"
#include "engine/core/Preferences.h"
#include "engine/io/Files.h"
#include "game/moto/WheelieTimer.h"
#include "support/TestWorld.h"

using namespace zav;

namespace {

// A controller whose wheelie flag the test sets, the two labels and the timer.
class WheelieTimerTest : public test::TestWorld {
protected:
    SceneObject& bike = world.createObject("Moto");
    MotoController& moto = bike.addComponent<MotoController>();
    TextLabel& running = world.createObject("TempoWheelie").addComponent<TextLabel>();
    TextLabel& record = world.createObject("RecordeWheelie").addComponent<TextLabel>();
    WheelieTimer* timer = nullptr;

    WheelieTimerTest() { moto.setEnabled(false); }  // its physics stay out of the way; the flag is ours
    WheelieTimer& make(bool labels = true) {
        auto& o = world.createObject("Timer");
        o.setActive(false);
        timer = &o.addComponent<WheelieTimer>();
        timer->motoController = &moto;
        if (labels) {
            timer->wheelieText = &running;
            timer->bestTimeText = &record;
        }
        o.setActive(true);
        frames(1);
        return *timer;
    }
    // `n` frames on the rear wheel, then one without.
    void wheelie(int n, float dt = 1.0f / 60.0f) {
        moto.isOnWheelie = true;
        frames(n, dt);
        moto.isOnWheelie = false;
        frames(1, dt);
    }
};

}  // namespace

TEST(WheelieTime, FormatsInSinglePrecisionInBothForms) {
    struct Case {
        float t;
        const char* ride;
        const char* menu;
    };
    const float inf = std::numeric_limits<float>::infinity();
    for (const Case& c : {Case{75.456f, "01:15:45", "01:15.45"}, Case{59.999f, "00:59:99", "00:59.99"},
                          Case{3600, "60:00:00", "60:00.00"}, Case{1.15f, "00:01:15", "00:01.15"}, Case{0, "00:00:00", "00:00.00"},
                          Case{6000.5f, "100:00:50", "100:00.50"}, Case{-3, "00:00:00", "00:00.00"},
                          Case{inf, "00:00:00", "00:00.00"}, Case{std::nanf(""), "00:00:00", "00:00.00"}}) {
        SCOPED_TRACE(c.t);
        std::string ride, menu;
        wheelie::format(wheelie::fieldsOf(c.t), ':', ':', ride);
        wheelie::format(wheelie::fieldsOf(c.t), ':', '.', menu);
        EXPECT_EQ(ride, c.ride);
        EXPECT_EQ(menu, c.menu);
    }
    // Huge but finite: the minutes stay within a 64-bit integer.
    EXPECT_GT(wheelie::fieldsOf(3e38f).minutes, 8000000000000000000LL);
}

TEST_F(WheelieTimerTest, FirstRunShowsZerosAndARecordIsSavedOnlyAfterTheWheelie) {
    WheelieTimer& t = make();
    EXPECT_FALSE(running.object().activeSelf());
    EXPECT_EQ(running.text, "00:00:00");
    EXPECT_EQ(record.text, "00:00:00");

    moto.isOnWheelie = true;
    frames(90);  // 1.5 s
    EXPECT_TRUE(running.object().activeSelf());
    EXPECT_EQ(running.text, "00:01:50");
    EXPECT_FALSE(Preferences::hasKey("BestWheelieTime"));  // never during the wheelie
    moto.isOnWheelie = false;
    frames(1);
    EXPECT_FALSE(running.object().activeSelf());
    EXPECT_EQ(running.text, "00:01:50");  // kept until the next wheelie
    EXPECT_FLOAT_EQ(Preferences::getFloat("BestWheelieTime"), t.bestWheelieTime);
    EXPECT_EQ(record.text, "00:01:50");
    EXPECT_EQ(t.wheelieTime, 0);

    const float best = t.bestWheelieTime;
    wheelie(90);  // as long as the record: not a new one
    EXPECT_EQ(t.bestWheelieTime, best);
    wheelie(30);
    wheelie(30);  // two wheelies one frame apart are timed separately
    EXPECT_EQ(t.bestWheelieTime, best);
    wheelie(91);
    EXPECT_GT(t.bestWheelieTime, best);
    EXPECT_FLOAT_EQ(Preferences::getFloat("BestWheelieTime"), t.bestWheelieTime);
}

TEST_F(WheelieTimerTest, TimeScaleZeroStopsTheCount) {
    WheelieTimer& t = make();
    moto.isOnWheelie = true;
    frames(30);
    world.time().timeScale = 0;
    frames(60);
    EXPECT_NEAR(t.wheelieTime, 0.5f, 1e-4f);
}

// A stored record that is not finite or is negative reads as 0; a failed save is reported
// and the wheelie still ends (time reset, label hidden, record shown).
TEST_F(WheelieTimerTest, ABadStoredRecordReadsAsZeroAndAFailedSaveStillEndsTheWheelie) {
    for (float bad : {std::numeric_limits<float>::infinity(), -5.0f, std::nanf("")}) {
        Preferences::setFloat("BestWheelieTime", bad);
        auto& menu = world.createObject("Menu").addComponent<WheelieBestTimeMenu>();
        TextLabel& label = world.createObject("MenuLabel").addComponent<TextLabel>();
        menu.bestTimeText = &label;
        frames(1);
        EXPECT_EQ(label.text, "00:00.00") << bad;
    }
    WheelieTimer& t = make();
    EXPECT_EQ(t.bestWheelieTime, 0);
    EXPECT_EQ(record.text, "00:00:00");

    files::FullDisk full(0);
    files::ScopedFileLayer layer(full);
    log.clear();
    wheelie(60);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
    EXPECT_NE(log.lines()[0].text.find("[Timer: WheelieTimer]"), std::string::npos) << log.lines()[0].text;
    EXPECT_EQ(t.wheelieTime, 0);
    EXPECT_FALSE(running.object().activeSelf());
    EXPECT_EQ(record.text, "00:01:00");
}

TEST_F(WheelieTimerTest, MissingPartsAreReportedAtStart) {
    make(false);
    EXPECT_TRUE(log.contains("Wheelie Text não atribuído no Inspector."));
    EXPECT_TRUE(log.contains("Best Time Text não atribuído no Inspector."));
    wheelie(10);  // and it still times
    EXPECT_GT(timer->bestWheelieTime, 0);

    world.destroy(bike);
    frames(1);
    log.clear();
    auto& alone = world.createObject("Alone").addComponent<WheelieTimer>();
    frames(2);
    EXPECT_EQ(log.texts(), std::vector<std::string>{"MotoController não encontrado."});
    EXPECT_EQ(alone.bestWheelieTime, 0);
}
