/*
 * Checks the animation state machine: how an AnimationController moves through states, fades,
 * blends and parameters, and how graph JSON is read or refused. The controller tests share one
 * fixture, whose graph comes from kGraph through graphFrom; a test sets parameters or asks for a
 * state, steps the world by kStep and compares normalised times worked out by hand. Changes such
 * as play take effect at once, while transitions need a frame to be taken. The graph tests load
 * JSON directly or by name from the library's folder, a setting shared by the whole process, so
 * they put the earlier folder back when done.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/animation/AnimationController.h"
#include "engine/core/Registry.h"
#include "support/TestWorld.h"

using namespace zav;

namespace {

// The loader needs a context that can look up scene objects. These tests refer to none, so each
// lookup gives null.
struct NoObjects : LoadContext {
    SceneObject* resolve(std::string_view) override { return nullptr; }
};

// Goes through the same Codec as a graph written inline in a scene, so a bad graph throws
// FieldError out of this function and the refusal tests can catch it. Text that is not valid JSON
// fails earlier, in the parser, with a different exception type.
AnimationGraphRef graphFrom(const char* json) {
    NoObjects ctx;
    AnimationGraphRef g;
    Codec<AnimationGraphRef>::load(g, nlohmann::json::parse(json), ctx);
    return g;
}

// Idle <-> Run on Speed, Jump on a trigger and back at its end, Wave from a looping Walk at
// three quarters of a loop, a one-dimensional blend for riding.
const char* kGraph = R"({
  "name": "test",
  "parameters": [{"name": "Speed", "type": "float"}, {"name": "jump", "type": "trigger"},
                 {"name": "wave", "type": "bool"}, {"name": "gear", "type": "int", "defaultInt": 1}],
  "layers": [{"name": "Base", "states": [
      {"name": "Idle", "length": 2, "loop": true},
      {"name": "Run", "clip": "RunFast", "length": 0.5, "loop": true},
      {"name": "Jump", "length": 0.5},
      {"name": "Walk", "length": 1, "loop": true},
      {"name": "Wave", "length": 1},
      {"name": "Ride", "blendParameter": "Speed", "loop": true, "motions": [
          {"clip": "MotoReverse", "threshold": -1, "length": 1},
          {"clip": "MotoIdle", "threshold": 0, "length": 2},
          {"clip": "MotoIdleToStart", "threshold": 0.5, "length": 4}]}],
    "transitions": [
      {"from": "Idle", "to": "Run", "duration": 0, "conditions": [{"parameter": "Speed", "mode": "greater", "threshold": 0.5}]},
      {"from": "Run", "to": "Idle", "duration": 0, "conditions": [{"parameter": "Speed", "mode": "less", "threshold": 0.1}]},
      {"from": "Idle", "to": "Jump", "duration": 0, "conditions": [{"parameter": "jump", "mode": "trigger"}]},
      {"from": "Jump", "to": "Idle", "duration": 0, "hasExitTime": true, "exitTime": 1},
      {"from": "Walk", "to": "Wave", "duration": 0, "hasExitTime": true, "exitTime": 0.75,
       "conditions": [{"parameter": "wave", "mode": "true"}]},
      {"from": "*", "to": "Idle", "duration": 0.25, "conditions": [{"parameter": "gear", "mode": "equals", "threshold": 0}]}]},
    {"name": "Face", "weight": 0.5, "states": [{"name": "Blink", "length": 0.2, "loop": true}]}]
})";

class AnimationControllerTest : public test::TestWorld {
protected:
    // The world belongs to the base class and is built first, so this initialiser can use it. The
    // component exists for a moment without a graph, until the constructor body assigns one.
    AnimationController& anim = world.createObject("Rider").addComponent<AnimationController>();
    AnimationControllerTest() { anim.graph = graphFrom(kGraph); }
    // Reports the first layer only: playing "Blink" on the "Face" layer leaves this answer
    // unchanged.
    std::string state() const { return std::string(anim.currentStateName()); }
    float norm() const { return anim.currentStateInfo().normalizedTime; }
};

// One step is a sixteenth of Idle, an eighth of Walk and a quarter of Run or Jump, so the frame
// counts below translate directly into normalised times.
constexpr float kStep = 0.125f;  // exact in binary: normalised times compare exactly

}  // namespace

TEST(AnimationHash, IsThirtyTwoBitFnv1aAndStable) {
    // Published FNV-1a test vectors: a changed hash would break stored hashes and shared graphs.
    EXPECT_EQ(animationHash(""), static_cast<int32_t>(0x811c9dc5u));
    // These values have the top bit set, so as int32_t they are negative. The cast keeps the bits
    // and only changes how they are read.
    EXPECT_EQ(animationHash("a"), static_cast<int32_t>(0xe40c292cu));
    EXPECT_EQ(animationHash("foobar"), static_cast<int32_t>(0xbf9cf968u));
    // Also proves that both functions work at compile time; if they disagreed, the build would
    // stop here.
    static_assert(AnimationController::nameToHash("OnBike") == animationHash("OnBike"));
    EXPECT_NE(animationHash("OnBike"), animationHash("OffBike"));
}

TEST_F(AnimationControllerTest, StartsInTheDefaultStateAndAdvancesWithGameTimeOnly) {
    EXPECT_TRUE(anim.hasGraph());
    EXPECT_EQ(state(), "Idle");
    frames(4, kStep);  // 0.5 s of a 2 s state
    EXPECT_FLOAT_EQ(norm(), 0.25f);
    // Ten frames still run, but at a time scale of 0 they add no game time, so the state stays at
    // a quarter.
    world.time().timeScale = 0;
    frames(10, kStep);
    EXPECT_FLOAT_EQ(norm(), 0.25f);
    world.time().timeScale = 1;
    // The controller's own speed multiplies game time: two frames of 0.125 s count as 0.5 s, a
    // quarter of Idle, which takes 0.25 to 0.5.
    anim.speed = 2;
    frames(2, kStep);
    EXPECT_FLOAT_EQ(norm(), 0.5f);
    // Normalised time keeps rising past the end: its whole part counts the loops.
    frames(8, kStep);
    // Eight frames at speed 2 add 2 s, one whole loop of Idle, so 0.5 becomes 1.5 and does not
    // wrap back to 0.5.
    EXPECT_FLOAT_EQ(norm(), 1.5f);
}

// A hidden character (an inactive object) is not told to play: otherwise it would come back
// in the middle of a state asked for while nobody could see it.
TEST_F(AnimationControllerTest, AControllerOnAnInactiveObjectIgnoresPlayAndCrossFade) {
    // Both requests must come while the object is inactive, and no frame runs before the checks,
    // so a request that was merely stored and applied on waking would not be ruled out by a later
    // frame hiding it.
    anim.object().setActive(false);
    anim.play("Walk");
    anim.crossFade("Jump", 0.25f);
    anim.object().setActive(true);
    EXPECT_EQ(state(), "Idle");
    EXPECT_FALSE(anim.isInTransition());
    // The same call works once the object is active again. A fade of 0 seconds switches at once,
    // without a frame and without a transition to report.
    anim.crossFade("Walk", 0);
    EXPECT_EQ(state(), "Walk");
}

TEST_F(AnimationControllerTest, ConditionsAndExitTimes) {
    // 1 is above the 0.5 that Idle to Run asks for, and 0 is below the 0.1 that Run to Idle asks
    // for. Between the two thresholds neither transition fires, so the state holds.
    anim.setFloat("Speed", 1);
    frames(1, kStep);
    EXPECT_EQ(state(), "Run");
    // Run plays a clip with another name, which shows that the clip is reported here and not the
    // state.
    EXPECT_EQ(anim.currentClips()[0].clip, "RunFast");
    anim.setFloat("Speed", 0);
    frames(1, kStep);
    EXPECT_EQ(state(), "Idle");

    // A state that does not loop leaves at its exit time, not before.
    anim.play("Jump");
    frames(3, kStep);
    EXPECT_EQ(state(), "Jump");  // 0.75
    // The fourth step brings Jump to exactly 1, its exit time; reaching the exit time is enough,
    // it need not be passed.
    frames(1, kStep);
    EXPECT_EQ(state(), "Idle");

    // A looping state offers its exit each time it passes three quarters of a loop: a
    // condition that comes true just after that point waits for the next loop.
    anim.play("Walk");
    frames(7, kStep);  // 0.875
    // Set at 0.875, after this loop's exit point at 0.75 has gone by with the condition still
    // false.
    anim.setBool("wave", true);
    frames(6, kStep);  // 1.625
    EXPECT_EQ(state(), "Walk");
    frames(1, kStep);  // 1.75
    EXPECT_EQ(state(), "Wave");
}

TEST_F(AnimationControllerTest, TriggerIsConsumedByTheTransitionThatUsesIt) {
    anim.setTrigger("jump");
    // A trigger can be read like a bool, which lets the test see the moment it is used up.
    EXPECT_TRUE(anim.getBool("jump"));
    frames(1, kStep);
    EXPECT_EQ(state(), "Jump");
    EXPECT_FALSE(anim.getBool("jump"));
    frames(4, kStep);  // Jump ends, back to Idle
    EXPECT_EQ(state(), "Idle");
    // Idle to Jump has no other condition, so a trigger left set would send the rider into Jump
    // again during these frames.
    frames(8, kStep);
    EXPECT_EQ(state(), "Idle");  // not taken again

    // A trigger that no transition can use yet stays set until one does, or until reset.
    anim.play("Walk");
    // Walk has no transition on "jump", so two frames there leave the trigger set, and the first
    // frame back in Idle uses it.
    anim.setTrigger("jump");
    frames(2, kStep);
    anim.play("Idle");
    frames(1, kStep);
    EXPECT_EQ(state(), "Jump");
    anim.play("Idle");
    anim.setTrigger("jump");
    // Reset before any frame has run, so Idle never sees the trigger.
    anim.resetTrigger("jump");
    frames(1, kStep);
    EXPECT_EQ(state(), "Idle");
}

TEST_F(AnimationControllerTest, CrossFadeTakesItsFixedTimeWithBothStatesAdvancing) {
    // The fade length is in seconds, not a share of the target state. As a share of Run it would
    // last 0.125 s and be over after the first frame, where the test expects it to be half done.
    anim.crossFade("Run", 0.25f);  // Run is 0.5 s long
    EXPECT_TRUE(anim.isInTransition());
    frames(1, kStep);
    // The state being left remains the current one until the fade ends; the target is reported as
    // the next state. In one step Idle gains 0.125 / 2 = 0.0625 and Run gains 0.125 / 0.5 = 0.25.
    EXPECT_EQ(state(), "Idle");
    EXPECT_TRUE(anim.nextStateInfo().isName("Run"));
    EXPECT_FLOAT_EQ(anim.nextStateInfo().normalizedTime, 0.25f);
    EXPECT_FLOAT_EQ(anim.transitionProgress(), 0.5f);
    EXPECT_FLOAT_EQ(norm(), 0.0625f);
    // Run keeps the time it gained during the fade, 0.25 s of 0.5 s, and does not start over.
    // Speed is 0, so Run's own way back to Idle is already open, yet the frame that ends the fade
    // does not take it.
    frames(1, kStep);
    EXPECT_FALSE(anim.isInTransition());
    EXPECT_EQ(state(), "Run");
    EXPECT_FLOAT_EQ(norm(), 0.5f);
    // Hash 0 stands for no state, here because no transition is running.
    EXPECT_EQ(anim.nextStateInfo().shortNameHash, 0);

    // An any-state transition with a fade: Run -> Idle when the gear is 0.
    anim.setInt("gear", 0);
    // Speed is still 0, so Run's instant transition to Idle is open as well. Seeing a fade instead
    // shows that the any-state transition is tried first.
    frames(1, kStep);
    EXPECT_TRUE(anim.isInTransition());
    EXPECT_TRUE(anim.nextStateInfo().isName("Idle"));
    EXPECT_FLOAT_EQ(anim.transitionProgress(), 0.0f);  // the fade starts after the frame that took it
    frames(1, kStep);
    EXPECT_TRUE(anim.isInTransition());
    frames(1, kStep);
    EXPECT_EQ(state(), "Idle");
    // The gear is still 0, so the any-state condition holds on each of these frames.
    frames(3, kStep);
    EXPECT_EQ(state(), "Idle");  // an any-state transition does not restart its own target
    EXPECT_FALSE(anim.isInTransition());
}

TEST_F(AnimationControllerTest, PlayByHashAtANormalisedTimeAndUnknownStates) {
    // The start time is given in loops and its whole part is kept: 1.25 is a quarter into the
    // second loop. It applies at once, with no frame run.
    anim.play(AnimationController::nameToHash("Walk"), 0, 1.25f);
    AnimationStateInfo info = anim.currentStateInfo(0);
    EXPECT_TRUE(info.isName("Walk"));
    EXPECT_TRUE(info.isName("Base.Walk"));  // qualified by its layer
    EXPECT_FALSE(info.isName("Face.Walk"));
    EXPECT_FALSE(info.isName("Wave"));
    EXPECT_EQ(info.shortNameHash, animationHash("Walk"));
    EXPECT_FLOAT_EQ(info.normalizedTime, 1.25f);
    EXPECT_FLOAT_EQ(info.length, 1.0f);

    // Leaves only the messages of the three bad calls below, so the whole log can be compared.
    log.clear();
    anim.play("Dance");
    anim.play(animationHash("Dance"), 0, 0);
    anim.play("Walk", 7);
    // A refused request changes nothing: both the state and its time are as they were.
    EXPECT_EQ(state(), "Walk");
    EXPECT_FLOAT_EQ(norm(), 1.25f);
    // A hash cannot be turned back into a name, so the second message gives the number.
    EXPECT_EQ(logTexts(), (std::vector<std::string>{
                              "AnimationController on \"Rider\": no state \"Dance\" of animation graph \"test\"",
                              "AnimationController on \"Rider\": no state with hash " +
                                  std::to_string(animationHash("Dance")) + " in layer 0 of animation graph \"test\"",
                              "AnimationController on \"Rider\": no layer 7 in animation graph \"test\""}));
    EXPECT_EQ(log.lines()[0].level, LogLevel::Error);

    // Layer -1 finds the layer that has the state; the other layers run on their own.
    anim.play("Blink", -1, 0.5f);
    // The start time of 0.5 went to layer 1, the only one with a "Blink" state; the base layer was
    // not disturbed.
    EXPECT_TRUE(anim.currentStateInfo(1).isName("Blink"));
    EXPECT_EQ(state(), "Walk");
    EXPECT_FLOAT_EQ(anim.layerWeight(1), 0.5f);
}

TEST_F(AnimationControllerTest, BlendedStateReportsItsClipsAndWeights) {
    anim.play("Ride");
    struct Case {
        float speed;
        std::vector<std::pair<std::string, float>> clips;
        float length;
    };
    // The weights come from where Speed lies between two neighbouring thresholds, and the length
    // is blended with the same weights. At 0.125, a quarter of the way from 0 to 0.5, that gives
    // 0.75 and 0.25, and a length of 0.75 * 2 + 0.25 * 4 = 2.5. Beyond the outer thresholds the
    // end clip plays alone, and exactly on a threshold no clip of weight 0 is listed.
    const Case cases[] = {
        {-3.0f, {{"MotoReverse", 1.0f}}, 1.0f},
        {-0.5f, {{"MotoReverse", 0.5f}, {"MotoIdle", 0.5f}}, 1.5f},
        {0.0f, {{"MotoIdle", 1.0f}}, 2.0f},
        {0.125f, {{"MotoIdle", 0.75f}, {"MotoIdleToStart", 0.25f}}, 2.5f},
        {9.0f, {{"MotoIdleToStart", 1.0f}}, 4.0f},
    };
    for (const Case& c : cases) {
        // No frame runs after this, so the reported clips and length must follow the parameter
        // immediately.
        anim.setFloat("Speed", c.speed);
        std::vector<std::pair<std::string, float>> got;
        for (auto& clip : anim.currentClips(0)) got.emplace_back(std::string(clip.clip), clip.weight);
        // Compares the weights exactly, which works because these fractions have exact binary
        // forms.
        EXPECT_EQ(got, c.clips) << "Speed " << c.speed;
        EXPECT_FLOAT_EQ(anim.currentStateInfo().length, c.length) << "Speed " << c.speed;
    }
}

TEST_F(AnimationControllerTest, UnknownOrMistypedParametersWarnOnceEach) {
    // Three rounds of two mistakes must leave two lines in the log, not six, so that a mistake
    // made each frame does not flood it.
    for (int i = 0; i < 3; ++i) {
        anim.setFloat("Sped", 1);
        anim.setBool("Speed", true);
    }
    EXPECT_EQ(logTexts(), (std::vector<std::string>{
                              "AnimationController on \"Rider\": no parameter \"Sped\" in animation graph \"test\"",
                              "AnimationController on \"Rider\": parameter \"Speed\" is a float, not a bool"}));
    // The mistyped write was dropped rather than converted, so Speed still has its starting value.
    EXPECT_FLOAT_EQ(anim.getFloat("Speed"), 0.0f);
    EXPECT_EQ(anim.getInt("gear"), 1);

    // A controller without a graph must accept the same calls and a frame, answer with hash 0 for
    // no state, and say in the log what it lacks.
    auto& bare = world.createObject("Bare").addComponent<AnimationController>();
    bare.play("Idle");
    bare.setFloat("Speed", 1);
    frames(1);
    EXPECT_FALSE(bare.hasGraph());
    EXPECT_EQ(bare.currentStateInfo().shortNameHash, 0);
    EXPECT_TRUE(log.contains("AnimationController on \"Bare\" has no animation graph"));
}

TEST_F(AnimationControllerTest, RegisteredOperationsAndState) {
    const TypeInfo* type = Registry::get().find("AnimationController");
    ASSERT_NE(type, nullptr);
    NoObjects ctx;
    // The operation is called by name with its argument as text.
    callOperation(anim, "play", "Walk", ctx);
    std::string out;
    ASSERT_TRUE(printField(anim, "state", out));
    EXPECT_EQ(out, "Walk");
    // A graph prints as its name, while a longer path reaches inside it. Indices count from 0, so
    // states.1 is Run.
    ASSERT_TRUE(printField(anim, "graph", out));
    EXPECT_EQ(out, "test");
    ASSERT_TRUE(printField(anim, "graph.layers.0.states.1.clip", out));
    EXPECT_EQ(out, "RunFast");
}

TEST(AnimationGraph, BadGraphsAreRefusedWithTheirPath) {
    struct Case {
        const char* json;
        const char* path;
        const char* message;
    };
    // Rows about unknown state names set hasExitTime so that the lack of a condition is not a
    // second fault. The range rows sit just outside the limits: 2147483648 is one above the
    // largest 32-bit integer, and -2147483904 is the nearest float below the smallest.
    const Case cases[] = {
        {R"({"layers": []})", "/layers", "an animation graph needs at least one layer"},
        {R"({"layers": [{"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "B", "hasExitTime": true}]}]})",
         "/layers/0/transitions/0/to", "no state \"B\" in the layer"},
        {R"({"layers": [{"states": [{"name": "A"}], "transitions": [{"from": "X", "to": "A", "hasExitTime": true}]}]})",
         "/layers/0/transitions/0/from", "no state \"X\" in the layer"},
        {R"({"layers": [{"states": [{"name": "A"}], "transitions": [{"to": "A"}]}]})", "/layers/0/transitions/0",
         "a transition needs a condition or an exit time"},
        {R"({"layers": [{"states": [{"name": "A"}], "transitions": [{"to": "A", "conditions": [{"parameter": "p", "mode": "true"}]}]}]})",
         "/layers/0/transitions/0/conditions/0/parameter", "no parameter \"p\" in the graph"},
        {R"({"parameters": [{"name": "p", "type": "float"}],
             "layers": [{"states": [{"name": "A"}], "transitions": [{"to": "A", "conditions": [{"parameter": "p", "mode": "trigger"}]}]}]})",
         "/layers/0/transitions/0/conditions/0/mode", "condition mode does not suit parameter \"p\""},
        {R"({"layers": [{"states": [{"name": "A", "length": 0}]}]})", "/layers/0/states/0/length",
         "a state's length must be above 0 seconds"},
        {R"({"layers": [{"states": [{"name": "A"}, {"name": "A"}]}]})", "/layers/0/states/1",
         "state \"A\" is declared twice in the layer"},
        {R"({"layers": [{"defaultState": "Z", "states": [{"name": "A"}]}]})", "/layers/0/defaultState",
         "no state \"Z\" in the layer"},
        // An int parameter's threshold is compared as a 32-bit integer.
        {R"({"parameters": [{"name": "n", "type": "int"}],
             "layers": [{"states": [{"name": "A"}], "transitions": [{"to": "A", "conditions": [{"parameter": "n", "mode": "equals", "threshold": 3e9}]}]}]})",
         "/layers/0/transitions/0/conditions/0/threshold",
         "the threshold of int parameter \"n\" must be a number within the 32-bit integer range"},
        {R"({"parameters": [{"name": "n", "type": "int"}],
             "layers": [{"states": [{"name": "A"}], "transitions": [{"to": "A", "conditions": [{"parameter": "n", "mode": "less", "threshold": -2147483904}]}]}]})",
         "/layers/0/transitions/0/conditions/0/threshold",
         "the threshold of int parameter \"n\" must be a number within the 32-bit integer range"},
        {R"({"parameters": [{"name": "n", "type": "int"}],
             "layers": [{"states": [{"name": "A"}], "transitions": [{"to": "A", "conditions": [{"parameter": "n", "mode": "greater", "threshold": 2147483648}]}]}]})",
         "/layers/0/transitions/0/conditions/0/threshold",
         "the threshold of int parameter \"n\" must be a number within the 32-bit integer range"},
        {R"({"parameters": [{"name": "n", "type": "int"}],
             "layers": [{"states": [{"name": "A"}], "transitions": [{"to": "A", "conditions": [{"parameter": "n", "mode": "notEquals", "threshold": 2.5}]}]}]})",
         "/layers/0/transitions/0/conditions/0/threshold", "the threshold of int parameter \"n\" must be a whole number"},
    };
    for (const Case& c : cases) {
        try {
            graphFrom(c.json);
            // Reached only when the graph was accepted. It records the failure and lets the
            // remaining rows run.
            ADD_FAILURE() << "accepted: " << c.json;
        } catch (const FieldError& e) {
            // Here the path and the message are separate; a graph loaded from a file has the file
            // name and path joined into the message.
            EXPECT_EQ(e.path, c.path) << c.json;
            EXPECT_STREQ(e.what(), c.message) << c.json;
        }
    }
    // A mode word that does not exist is caught by the reader itself.
    EXPECT_THROW(graphFrom(R"({"layers": [{"states": [{"name": "A"}], "transitions": [{"to": "A",
                 "conditions": [{"parameter": "p", "mode": "above"}]}]}]})"),
                 FieldError);
}

TEST(AnimationGraph, FilesAreLoadedOnceFromTheGraphFolderOnly) {
    test::TempFolder folder;
    // The folder is static and outlives this test, so the old value is kept and put back at the
    // end.
    auto previous = AnimationGraphLibrary::folder();
    AnimationGraphLibrary::setFolder(folder.path());
    // The temporary stream closes at the end of the statement, so the file is complete on disk
    // before anything loads it.
    std::ofstream(folder.path() / "walker.json") << R"({"name": "walker", "layers": [{"states": [{"name": "Walk"}]}]})";
    std::ofstream(folder.path() / "broken.json") << R"({"name": "broken", "layers": [{"states": []}]})";

    NoObjects ctx;
    AnimationGraphRef a, b;
    // A string in place of a graph object names a file in the library's folder, without its
    // extension.
    Codec<AnimationGraphRef>::load(a, "walker", ctx);
    Codec<AnimationGraphRef>::load(b, "walker", ctx);
    ASSERT_TRUE(a);
    EXPECT_EQ(a, b);  // shared: the same states and hashes for every controller
    EXPECT_EQ(a->layers[0].states[0].hash, animationHash("Walk"));

    // A parent step, an absolute path, a backslash or an empty name must each end in FieldError,
    // so a scene can only name graphs inside the folder.
    for (const char* bad : {"../walker", "/etc/passwd", "a/../../b", "walker\\x", ""})
        EXPECT_THROW(AnimationGraphLibrary::load(bad), FieldError) << bad;
    try {
        AnimationGraphLibrary::load("broken");
        ADD_FAILURE();
    } catch (const FieldError& e) {
        // Searches for part of the message because the rest depends on the temporary folder's
        // path.
        EXPECT_NE(std::string(e.what()).find("at /layers/0/states: a layer needs at least one state"), std::string::npos)
            << e.what();
    }
    EXPECT_THROW(AnimationGraphLibrary::load("missing"), FieldError);
    AnimationGraphLibrary::setFolder(previous);
}

// A threshold that no 32-bit integer can hold is refused as the graph file loads, naming the
// file and the JSON path; within range, a fraction still suits "greater" and "less".
TEST(AnimationGraph, AnIntThresholdOutOfRangeIsRefusedWithTheFileAndPath) {
    test::TempFolder folder;
    auto previous = AnimationGraphLibrary::folder();
    AnimationGraphLibrary::setFolder(folder.path());
    // The threshold is pasted in as raw JSON text, so a caller can pass a number or a quoted
    // string.
    auto graph = [](const std::string& threshold, const char* mode = "equals") {
        return std::string(R"({"parameters": [{"name": "n", "type": "int"}], "layers": [{"states": [{"name": "A"}],
            "transitions": [{"to": "A", "conditions": [{"parameter": "n", "mode": ")") + mode +
               R"(", "threshold": )" + threshold + "}]}]}]}";
    };
    std::ofstream(folder.path() / "huge.json") << graph("3e9");
    // JSON has no number for infinity, so it is written as a string. The reader accepts that form,
    // and the range check then refuses it, with the same message as for 3e9.
    std::ofstream(folder.path() / "endless.json") << graph("\"Infinity\"", "greater");
    // The smallest 32-bit integer is itself allowed: the limit is inclusive.
    std::ofstream(folder.path() / "fine.json") << graph("-2147483648") ;
    // For an int, above 2.5 simply means 3 or more. With "equals" or "notEquals" a fraction is
    // refused, since no integer could match it.
    std::ofstream(folder.path() / "half.json") << graph("2.5", "greater");
    for (const char* name : {"huge", "endless"}) {
        try {
            AnimationGraphLibrary::load(name);
            ADD_FAILURE() << name;
        } catch (const FieldError& e) {
            const std::string file = (folder.path() / (std::string(name) + ".json")).string();
            EXPECT_EQ(std::string(e.what()), "animation graph " + file +
                                                 " at /layers/0/transitions/0/conditions/0/threshold: the threshold of int "
                                                 "parameter \"n\" must be a number within the 32-bit integer range");
        }
    }
    EXPECT_TRUE(AnimationGraphLibrary::load("fine"));
    EXPECT_TRUE(AnimationGraphLibrary::load("half"));
    AnimationGraphLibrary::setFolder(previous);
}

TEST(AnimationGraph, BundledGraphsLoad) {
    auto previous = AnimationGraphLibrary::folder();
    std::filesystem::path folder = std::filesystem::path(ZAV_SOURCE_DIR) / "content/animation";
    AnimationGraphLibrary::setFolder(folder);
    // Without this count, a folder with no graphs in it would pass the test having checked
    // nothing.
    int count = 0;
    for (auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".json") continue;
        // The library adds the extension itself, so it is given the stem.
        EXPECT_NO_THROW(AnimationGraphLibrary::load(entry.path().stem().string())) << entry.path();
        ++count;
    }
    EXPECT_GT(count, 0);
    // The rider's graph has what the rider's components ask of it.
    AnimationGraphRef rider = AnimationGraphLibrary::load("rider");
    // The lookups return an index, and 0 is a valid one, so the test is for 0 or more rather than
    // for a true value. Only the first layer is searched for the two states, while parameters
    // belong to the whole graph.
    EXPECT_GE(rider->layers[0].findState(animationHash("OnBike")), 0);
    EXPECT_GE(rider->layers[0].findState(animationHash("OffBike")), 0);
    EXPECT_GE(rider->findParameter(animationHash("Speed")), 0);
    EXPECT_GE(rider->findParameter(animationHash("isAirborne")), 0);
    AnimationGraphLibrary::setFolder(previous);
}
