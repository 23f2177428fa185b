/*
 * Runs whole scenes headless through runScene and compares the lines it hands back with the
 * expected text. The fixture writes a scene and a script into its data folder, points one
 * RunOptions at them and gathers the output; the probe components log what they see and give
 * scripts fields to print and operations to call. The options last through a test, so a changed
 * length, seed or scene holds for its next run unless it is put back. Whole lines are compared, so
 * the probes' log texts and default values are part of the expectations.
 */
#include <algorithm>
#include <fstream>
#include <functional>
#include <limits>

#include <gtest/gtest.h>

#include "app/cli/Runner.h"
#include "engine/core/Application.h"
#include "engine/core/Preferences.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/io/Files.h"
#include "engine/scene/Scenes.h"
#include "support/TestWorld.h"

using namespace zav;
using namespace zav::cli;

namespace {

struct RunnerGear {
    int currentGear = 2;
    float ratio = 0.1f;
};
ZAV_RECORD(RunnerGear) {
    t.field("currentGear", &RunnerGear::currentGear);
    t.field("ratio", &RunnerGear::ratio);
}

// Notes when it sees its inputs, and in which part of the frame.
struct RunnerProbe : Component {
    // The print test expects these defaults, so the two change together. 0.1f must come out as
    // 0.1, without the float's extra digits (0.100000001).
    float speed = 0.1f;
    Vec3 offset{1, 2.5f, -3};
    bool armed = false;
    std::string label = "Olá";
    Ref<SceneObject> empty;
    Ref<SceneObject> other;
    RunnerGear engineSettings;
    std::vector<std::string> characters{"Ana", "Bia"};
    int64_t lateFrame = 0;      // the frame of the last late update
    // 0 stands for not seen yet, which works because frames are counted from 1.
    int64_t keySeenInStep = 0;  // the frame whose physics step first saw W held
    int added = 0;

    void onCreated() override { log::info("criado " + object().name); }
    void onPhysicsStep() override {
        // Only the first step that finds W held is kept: after that keySeenInStep is no longer 0,
        // so holding the key for many frames does not overwrite it.
        if (!keySeenInStep && world().input().key("W")) keySeenInStep = world().time().frameCount;
    }
    void onLateUpdate() override { lateFrame = world().time().frameCount; }
    // Logs the running total, not n, so the order of the calls shows: Add 4 then Add 3 logs 4 and
    // 7, the other order 3 and 7.
    void Add(int n) {
        added += n;
        log::info("somado " + std::to_string(added));
    }
    void Fail() { throw std::runtime_error("falhou"); }
    // Draws from the world's own generator, so the number follows the run's seed; the wide range
    // makes it unlikely that two seeds log the same one.
    void Draw() { log::info("sorteio " + std::to_string(world().random().range(0, 1000000))); }
};
ZAV_COMPONENT(RunnerProbe) {
    t.field("speed", &RunnerProbe::speed);
    t.field("offset", &RunnerProbe::offset);
    t.field("armed", &RunnerProbe::armed);
    t.field("label", &RunnerProbe::label);
    t.field("empty", &RunnerProbe::empty);
    t.field("other", &RunnerProbe::other);
    t.field("engineSettings", &RunnerProbe::engineSettings);
    t.field("characters", &RunnerProbe::characters);
    t.state("lateFrame", &RunnerProbe::lateFrame);
    t.state("keySeenInStep", &RunnerProbe::keySeenInStep);
    t.state("added", &RunnerProbe::added);
    t.op("Add", &RunnerProbe::Add);
    t.op("Fail", &RunnerProbe::Fail);
    t.op("Draw", &RunnerProbe::Draw);
}

// Says when the run ends, and keeps a preference.
struct EndProbe : Component {
    // Runs at each build of the scene, so after a restart it logs again and shows whether the file
    // had been written by then.
    void onCreated() override {
        log::info(std::string("preferences on disk: ") + (std::filesystem::exists(Application::dataFolder() / "preferences.json") ? "yes" : "no"));
    }
    void onQuit() override { log::info("onQuit"); }
    void Remember(int n) { Preferences::setInt("Lembrado", n); }
    void Restart() { Scenes::requestRestart(world()); }
    void Leave() { Application::quit(); }
};
ZAV_COMPONENT(EndProbe) {
    t.op("Remember", &EndProbe::Remember);
    t.op("Restart", &EndProbe::Restart);
    t.op("Leave", &EndProbe::Leave);
}

class RunnerTest : public test::TestWorld {
protected:
    RunnerTest() {
        // The reference has to be found through a path with a space in it, below a parent that is
        // inactive.
        write("scene.json", R"({"name": "probe", "objects": [
            {"name": "Probe", "components": [{"type": "RunnerProbe", "other": "Holder/Inner Box"}]},
            {"name": "Holder", "active": false, "children": [{"name": "Inner Box"}]}
        ]})");
        options.scene = data.path() / "scene.json";
        options.dataDir = data.path();
    }
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before a run opens the file.
    void write(const std::string& name, const std::string& text) { std::ofstream(data.path() / name) << text; }
    // Runs with `script` and returns the output lines and the exit code.
    std::vector<std::string> run(const std::string& script, int* code = nullptr) {
        write("script.txt", script);
        options.script = data.path() / "script.txt";
        std::vector<std::string> lines;
        int rc = runScene(options, nullptr, [&](std::string_view l) { lines.emplace_back(l); });
        if (code) *code = rc;
        return lines;
    }
    std::string scriptName() const { return (data.path() / "script.txt").string(); }
    RunOptions options;
};

}  // namespace

// Prints of one frame come out in the order of their lines. A dotted path goes into records,
// vector parts and list items counted from 0: characters.1 is Bia, the second.
TEST_F(RunnerTest, PrintsFormatEveryKindOfValue) {
    options.frames = 2;
    auto out = run(
        "frame 1 print Probe RunnerProbe.speed\n"
        "frame 1 print Probe RunnerProbe.offset\n"
        "frame 1 print Probe RunnerProbe.armed\n"
        "frame 1 print Probe RunnerProbe.label\n"
        "frame 1 print Probe RunnerProbe.empty\n"
        "frame 1 print Probe RunnerProbe.other\n"
        "frame 1 print Probe RunnerProbe.engineSettings.currentGear\n"
        "frame 1 print Probe RunnerProbe.engineSettings.ratio\n"
        "frame 1 print Probe RunnerProbe.characters.1\n"
        "frame 1 print Probe RunnerProbe.offset.y\n"
        "frame 1 print Holder active\n"
        "frame 1 print \"Holder/Inner Box\" active\n"
        "frame 1 print Probe Transform.position\n");
    const std::vector<std::string> expected = {
        "info: criado Probe",
        "Probe RunnerProbe.speed = 0.1",
        "Probe RunnerProbe.offset = (1, 2.5, -3)",
        "Probe RunnerProbe.armed = false",
        "Probe RunnerProbe.label = Olá",
        "Probe RunnerProbe.empty = none",
        "Probe RunnerProbe.other = Holder/Inner Box",
        "Probe RunnerProbe.engineSettings.currentGear = 2",
        "Probe RunnerProbe.engineSettings.ratio = 0.1",
        "Probe RunnerProbe.characters.1 = Bia",
        "Probe RunnerProbe.offset.y = 2.5",
        "Holder active = false",
        "Holder/Inner Box active = true",  // its own flag, not the hierarchy's
        "Probe Transform.position = (0, 0, 0)",
    };
    EXPECT_EQ(out, expected);
}

// A frame runs its commands, then physics, then the late update, then the prints. At 0.02 s a
// frame, 0.1 s is frame 5: both Add calls log before lateFrame is printed, though that print
// stands above them in the script. W goes down in frame 3 and a physics step of the same frame
// sees it.
TEST_F(RunnerTest, CommandsComeBeforePhysicsAndPrintsAfterTheLateUpdate) {
    options.frames = 40;
    options.dt = 0.02f;
    auto out = run(
        "frame 3 key down W\n"
        "frame 3 print Probe RunnerProbe.keySeenInStep\n"
        "frame 5 print Probe RunnerProbe.lateFrame\n"
        "at 0.5 print Probe RunnerProbe.lateFrame\n"  // 25 frames of 0.02 s
        "at 0.1 call Probe RunnerProbe.Add 4\n"
        "at 0.1 call Probe RunnerProbe.Add 3\n"
        "at 0.1 print Probe RunnerProbe.added\n");
    const std::vector<std::string> expected = {
        "info: criado Probe",
        "Probe RunnerProbe.keySeenInStep = 3",
        "info: somado 4",
        "info: somado 7",
        "Probe RunnerProbe.lateFrame = 5",
        "Probe RunnerProbe.added = 7",
        "Probe RunnerProbe.lateFrame = 25",
    };
    EXPECT_EQ(out, expected);
}

// Only the Draw line depends on the seed, so it alone can set the third run apart; Add and the
// print give the same text in all three.
TEST_F(RunnerTest, SameInputsGiveTheSameBytesAndTheSeedMatters) {
    options.seconds = 1;
    const char* script = "at 0.2 call Probe RunnerProbe.Add 1\nat 0.5 call Probe RunnerProbe.Draw\nat 0.9 print Probe RunnerProbe.added\n";
    auto first = run(script);
    auto second = run(script);
    EXPECT_EQ(first, second);
    options.seed = 99;
    auto reseeded = run(script);
    EXPECT_NE(first, reseeded);
}

TEST_F(RunnerTest, ABadScriptStopsBeforeTheSceneRuns) {
    int code = 0;
    // The first line is good, yet the error is the only output: the whole script is parsed before
    // the scene is built, so no "criado" line appears.
    auto out = run("at 1 quit\nat 2 fly away\n", &code);
    EXPECT_EQ(code, 1);
    EXPECT_EQ(out, (std::vector<std::string>{"error: " + scriptName() + ":2: unknown command \"fly\""}));
}

TEST_F(RunnerTest, RunTimeFaultsOfTheScriptEndTheRunButGameErrorsDoNot) {
    struct Case {
        const char* line;
        const char* error;  // empty: the run goes on to the end
    };
    const Case cases[] = {
        {"frame 2 click Nobody", "no object at path \"Nobody\""},
        {"frame 2 click Probe", "the object \"Probe\" has no Button"},
        {"frame 2 pointer down Probe", "the object \"Probe\" has no component that takes pointer events"},
        {"frame 2 call Holder RunnerProbe.Add 1", "the object \"Holder\" has no RunnerProbe"},
        {"frame 2 call Probe RunnerProbe.Add \"many\"", "bad argument for RunnerProbe.Add: expected an integer, got the text \"many\""},
        {"frame 2 print Holder RunnerProbe.speed", "the object \"Holder\" has no RunnerProbe"},
        {"frame 2 print Probe RunnerProbe.characters.7", "RunnerProbe has no field \"characters.7\""},
        {"frame 2 call Probe RunnerProbe.Fail", ""},
    };
    options.frames = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        int code = -1;
        // The second line shows whether the run got past the first: after Fail, whose exception is
        // only logged, frame 3 still prints, while a fault of the script leaves its error as the
        // last line.
        auto out = run(std::string(c.line) + "\nframe 3 print Probe RunnerProbe.lateFrame\n", &code);
        ASSERT_FALSE(out.empty());
        if (*c.error) {
            EXPECT_EQ(code, 1);
            EXPECT_EQ(out.back(), "error: " + scriptName() + ":1: " + c.error);
        } else {
            EXPECT_EQ(code, 0);
            EXPECT_EQ(out[out.size() - 2], "error: falhou [Probe: RunnerProbe.Fail]");
            EXPECT_EQ(out.back(), "Probe RunnerProbe.lateFrame = 3");
        }
    }
}

// The scale set in frame 10 leaves that frame's own delta whole: ten frames of 1/60 s make the
// 0.167 of the summary. Frames are still counted while time stands still, so the quit at frame 30
// is reached.
TEST_F(RunnerTest, QuitTimeScaleAndSummary) {
    options.seconds = 100;
    options.summary = true;
    auto out = run(
        "frame 10 timescale 0\n"
        "at 1 print Probe RunnerProbe.lateFrame\n"  // game time stops at 10 frames: never due
        "frame 30 quit\n");
    EXPECT_EQ(out, (std::vector<std::string>{"info: criado Probe", "summary: frames=30 time=0.167"}));
}

// Lengths and deltas that cannot be counted in frames are refused before anything runs.
TEST_F(RunnerTest, BadOptionsAndABrokenSceneGiveOneErrorLine) {
    // NaN compares false with every number, so a check that only looks for values below or above
    // the range would let it pass; it needs its own cases beside inf.
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        std::function<void(RunOptions&)> set;
        const char* error;
    };
    const Case cases[] = {
        {[](RunOptions& o) { o.seconds = 1, o.frames = 5; }, "give --seconds or --frames, not both"},
        {[](RunOptions& o) { o.seconds = 1e300; }, "--seconds must be from 0 to 1000000, got 1e+300"},
        {[=](RunOptions& o) { o.seconds = inf; }, "--seconds must be from 0 to 1000000, got inf"},
        {[=](RunOptions& o) { o.seconds = nan; }, "--seconds must be from 0 to 1000000, got nan"},
        {[](RunOptions& o) { o.seconds = -1; }, "--seconds must be from 0 to 1000000, got -1"},
        {[](RunOptions& o) { o.frames = -1; }, "--frames must be from 0 to 100000000, got -1"},
        {[](RunOptions& o) { o.frames = int64_t{1} << 40; }, "--frames must be from 0 to 100000000, got 1099511627776"},
        {[](RunOptions& o) { o.dt = 0; }, "--dt must be from 0.0001 to 1 seconds, got 0"},
        {[](RunOptions& o) { o.dt = 1e-300; }, "--dt must be from 0.0001 to 1 seconds, got 1e-300"},
        {[](RunOptions& o) { o.dt = 1e300; }, "--dt must be from 0.0001 to 1 seconds, got 1e+300"},
        {[=](RunOptions& o) { o.dt = nan; }, "--dt must be from 0.0001 to 1 seconds, got nan"},
        {[](RunOptions& o) { o.fixedDt = 0; }, "--fixed-dt must be from 0.0001 to 1 seconds, got 0"},
        {[](RunOptions& o) { o.fixedDt = 2; }, "--fixed-dt must be from 0.0001 to 1 seconds, got 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        // run reads the fixture's options, so each case changes them in place and puts them back;
        // a leftover bad value would spoil the next case.
        RunOptions base = options;
        c.set(options);
        int code = 0;
        EXPECT_EQ(run("", &code), (std::vector<std::string>{std::string("error: ") + c.error}));
        EXPECT_EQ(code, 1);
        options = base;
    }

    // Headless, nothing is drawn: a screenshot line is refused before the scene runs.
    int code = 0;
    EXPECT_EQ(run("at 0.5 screenshot shot.png\n", &code),
              (std::vector<std::string>{"error: " + scriptName() + ":1: screenshot needs the desktop player: a headless run draws no picture"}));
    EXPECT_EQ(code, 1);

    // Overwrites the scene that options.scene already names. The error spells the way to the value
    // inside the file, with list places counted from 0, and no "criado" line comes before it.
    write("scene.json", R"({"objects": [{"name": "P", "components": [{"type": "RunnerProbe", "speed": "fast"}]}]})");
    auto out = run("", &code);
    EXPECT_EQ(code, 1);
    EXPECT_EQ(out, (std::vector<std::string>{"error: " + options.scene.string() +
                                             ": objects/0/components/0/speed: expected a number, got the text \"fast\""}));
}

// Every orderly end of a run raises onQuit once, after the last frame's prints, and writes
// the preferences that changed; a scene load writes them too.
TEST_F(RunnerTest, EveryOrderlyEndRaisesOnQuitOnceAndWritesThePreferences) {
    write("end.json", R"({"objects": [{"name": "End", "components": [{"type": "EndProbe"}]}]})");
    options.scene = data.path() / "end.json";
    struct Case {
        const char* name;
        std::function<void(RunOptions&)> length;
        const char* lastLine;
    };
    // Where a quit ends the run, the 100 frames are only a cap, and a print stands in the same
    // frame after the quit: onQuit must still be the last line.
    const Case cases[] = {
        {"--frames", [](RunOptions& o) { o.frames = 5; }, ""},
        {"--seconds", [](RunOptions& o) { o.seconds = 0.1; }, ""},
        {"the script's end", [](RunOptions& o) { o.defaultSeconds = 0; }, "frame 6 print End active\n"},
        {"a quit line", [](RunOptions& o) { o.frames = 100; }, "frame 6 quit\nframe 6 print End active\n"},
        {"the game's quit", [](RunOptions& o) { o.frames = 100; }, "frame 6 call End EndProbe.Leave\nframe 6 print End active\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(data.path() / "preferences.json");
        RunOptions base = options;
        c.length(options);
        int code = -1;
        auto out = run(std::string("frame 2 call End EndProbe.Remember 7\n") + c.lastLine, &code);
        options = base;
        EXPECT_EQ(code, 0);
        ASSERT_GE(out.size(), 2u);
        EXPECT_EQ(out.front(), "info: preferences on disk: no");
        EXPECT_EQ(out.back(), "info: onQuit");
        EXPECT_EQ(std::count(out.begin(), out.end(), "info: onQuit"), 1);
        // Without the reload, a 7 still held in memory could pass the check even if nothing had
        // been written.
        Preferences::reload();
        EXPECT_EQ(Preferences::getInt("Lembrado"), 7);
    }

    // A scene load writes them: the scene loaded next finds them on disk.
    std::filesystem::remove(data.path() / "preferences.json");
    // Remember in frame 2 and Restart in frame 3 build the scene twice in one run: the second
    // onCreated finds the file, and onQuit comes once, at the end of the run and not at the change
    // of scene.
    options.frames = 5;
    auto out = run("frame 2 call End EndProbe.Remember 8\nframe 3 call End EndProbe.Restart\n");
    EXPECT_EQ(out, (std::vector<std::string>{"info: preferences on disk: no", "info: preferences on disk: yes", "info: onQuit"}));

    // A run without a change writes nothing: an unreadable file stays as it was for its owner to see.
    std::ofstream(data.path() / "preferences.json") << "{broken";
    out = run("frame 2 print End active\n");
    EXPECT_EQ(files::readText(data.path() / "preferences.json"), "{broken");
}
