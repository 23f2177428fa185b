/*
 * Feeds script text to parseScript and checks the commands it yields or the error it throws. A
 * line is a time, "at SECONDS" or "frame N", and then a command; component types, fields and
 * operations are looked up in the registry during parsing, so a small component is registered here
 * for scripts to name. No scene is built and no command is carried out: the tests look only at the
 * parsed lines and at the frame deltas DeltaSchedule takes from them.
 */
#include <optional>

#include <gtest/gtest.h>

#include "app/cli/Script.h"
#include "engine/core/Registry.h"

using namespace zav;
using namespace zav::cli;

namespace {

// Never placed in a scene: the parser needs only its registered names, so that "value" and "Set"
// are found while "valeu" and "Fly" are refused.
struct ScriptTarget : Component {
    int value = 0;
    void Set(int v) { value = v; }
};
ZAV_COMPONENT(ScriptTarget) {
    t.field("value", &ScriptTarget::value);
    t.op("Set", &ScriptTarget::Set);
}

// Parses a text of one line. The fatal ASSERT form cannot be used in a function that returns a
// value, so a wrong count is only recorded, and an empty command is returned rather than indexing
// an empty list.
ScriptCommand only(std::string_view line) {
    Script s = parseScript(line, "t.txt");
    EXPECT_EQ(s.lines.size(), 1u);
    return s.lines.empty() ? ScriptCommand{} : s.lines[0].command;
}

}  // namespace

TEST(ScriptTest, EveryCommandParses) {
    Script s = parseScript(
        "# a comment\n"
        "\n"
        "at 0.5 key down LeftShift   # trailing comment\n"
        "frame 12 key up W\n"
        "at 1 axis Horizontal -0.25\n"
        "at 1 click \"Canvas/Shop Panel/Buy\"\n"
        "at 1 pointer down Canvas/Gas\n"
        "at 1 pointer up Canvas/Gas\n"
        "at 1 touch moved 10 20 3 -4\n"
        "at 1 mouse 5 -2\n"
        "at 2 print Wallet ScriptTarget.value\n"
        "at 2 print Wallet active\n"
        "at 3 timescale 0\n"
        "at 4 quit\n"
        "at 4 screenshot \"shots/a b.png\"\n"
        "frame 7 delta 0.0213\n",
        "t.txt");
    // Sixteen lines of text, less the comment and the blank one, give 14. The count is fatal
    // because the checks below index up to 13.
    ASSERT_EQ(s.lines.size(), 14u);
    EXPECT_EQ(s.lines[0].line, 3);
    EXPECT_EQ(s.lines[0].seconds, 0.5);
    EXPECT_EQ(s.lines[0].command.kind, CommandKind::KeyDown);
    EXPECT_EQ(s.lines[0].command.name, "LeftShift");
    EXPECT_TRUE(s.lines[1].byFrame);
    EXPECT_EQ(s.lines[1].frame, 12);
    EXPECT_EQ(s.lines[2].command.value, -0.25f);
    EXPECT_EQ(s.lines[3].command.path, "Canvas/Shop Panel/Buy");
    EXPECT_EQ(s.lines[5].command.kind, CommandKind::PointerUp);
    EXPECT_EQ(s.lines[6].command.phase, TouchPhase::Moved);
    EXPECT_EQ(s.lines[6].command.delta, Vec2(3, -4));
    EXPECT_EQ(s.lines[7].command.position, Vec2(5, -2));
    EXPECT_EQ(s.lines[8].command.member, "value");
    EXPECT_EQ(s.lines[9].command.kind, CommandKind::PrintActive);
    EXPECT_EQ(s.lines[10].command.value, 0.0f);
    EXPECT_EQ(s.lines[11].command.kind, CommandKind::Quit);
    EXPECT_EQ(s.lines[12].command.kind, CommandKind::Screenshot);
    EXPECT_EQ(s.lines[12].command.path, "shots/a b.png");
    // Lines keep the order of the text, not of their times: this one is for frame 7 and still
    // comes after frame 12.
    EXPECT_EQ(s.lines[13].command.kind, CommandKind::Delta);
    EXPECT_EQ(s.lines[13].command.value, 0.0213f);
}

// A frame's delta holds from its line's frame until the next line's; the last line of a frame wins.
TEST(ScriptTest, DeltaLinesHoldUntilTheNext) {
    // The lines are out of order on purpose: frame 3 sets 0.02 for frames 3 and 4, then frame 5
    // takes 0.04, the later of its two lines. Frames 1 and 2 come before any delta line and get
    // none.
    DeltaSchedule d(parseScript("frame 5 delta 0.05\nframe 3 delta 0.02\nframe 5 delta 0.04\nat 1 quit\n", "t.txt"));
    std::vector<std::optional<float>> seen;
    for (int64_t f = 1; f <= 6; ++f) seen.push_back(d.deltaOf(f));
    EXPECT_EQ(seen, (std::vector<std::optional<float>>{std::nullopt, std::nullopt, 0.02f, 0.02f, 0.04f, 0.04f}));
}

TEST(ScriptTest, CallArgumentIsJsonElseText) {
    EXPECT_EQ(only("at 1 call W ScriptTarget.Set 50").arg, nlohmann::json(50));
    // The list is accepted though Set takes an int: parsing does not check the argument against
    // the operation's parameter.
    EXPECT_EQ(only("at 1 call W ScriptTarget.Set [1, 2]").arg, nlohmann::json::parse("[1, 2]"));
    EXPECT_EQ(only("at 1 call W ScriptTarget.Set Olá mundo").arg, nlohmann::json("Olá mundo"));
    // Inside quotes the # is text, not the start of a comment.
    EXPECT_EQ(only("at 1 call W ScriptTarget.Set \"a # b\"").arg, nlohmann::json("a # b"));
    EXPECT_TRUE(only("at 1 call W ScriptTarget.Set").arg.is_null());
    EXPECT_EQ(only("at 1 call W SceneObject.setActive false").arg, nlohmann::json(false));
}

TEST(ScriptTest, BadLinesNameFileAndLine) {
    struct Case {
        const char* line;
        const char* message;
    };
    // A number out of range is quoted as the script wrote it. 1e300 and -1e40 fit a double but not
    // a float, and the long row of nines does not fit 64 bits, so the range has to be judged
    // before the value is narrowed.
    const Case cases[] = {
        {"at 1 jump", "unknown command \"jump\""},
        {"after 1 quit", "a line starts with \"at SECONDS\" or \"frame N\", got \"after\""},
        {"at soon quit", "the time after \"at\" must be a number, got \"soon\""},
        {"at -1 quit", "the time after \"at\" must be from 0 to 1000000 seconds, got -1"},
        {"at 1e300 quit", "the time after \"at\" must be from 0 to 1000000 seconds, got 1e300"},
        {"at inf quit", "the time after \"at\" must be a number, got \"inf\""},
        {"at nan quit", "the time after \"at\" must be a number, got \"nan\""},
        {"frame 100000001 quit", "the frame after \"frame\" must be from 1 to 100000000, got 100000001"},
        {"frame 99999999999999999999 quit", "the frame after \"frame\" must be from 1 to 100000000, got 99999999999999999999"},
        {"frame 1 delta 0", "the frame delta must be from 0.0001 to 1 seconds, got 0"},
        {"frame 1 delta 1e-300", "the frame delta must be from 0.0001 to 1 seconds, got 1e-300"},
        {"frame 1 delta 5", "the frame delta must be from 0.0001 to 1 seconds, got 5"},
        {"at 1 delta 0.02", "a delta line is timed by frame: frame N delta SECONDS"},
        {"at 1 screenshot", "usage: screenshot FILE"},
        {"at 1 timescale 1e30", "the time scale must be from 0 to 100, got 1e30"},
        {"at 1 axis Vertical 1e300", "an axis value lies between -1 and 1, got 1e300"},
        {"at 1 mouse 1e300 0", "DX must be from -1000000 to 1000000 pixels, got 1e300"},
        {"at 1 touch began 5 -1e40", "Y must be from -1000000 to 1000000 pixels, got -1e40"},
        {"at 1", "a command is missing after the time"},
        {"frame 0 quit", "frames are counted from 1, got 0"},
        {"frame 1.5 quit", "the frame after \"frame\" must be a whole number, got \"1.5\""},
        {"at 1 key press W", "expected key down or key up, got \"key press\""},
        {"at 1 key down", "usage: key down|up NAME"},
        {"at 1 axis Vertical 2", "an axis value lies between -1 and 1, got 2"},
        {"at 1 axis Vertical nan", "the axis value must be a number, got \"nan\""},
        {"at 1 touch began 1", "usage: touch began|moved|ended|cancelled X Y [DX DY]"},
        {"at 1 touch pressed 1 2", "a touch phase is began, moved, ended or cancelled, got \"pressed\""},
        {"at 1 click \"Canvas/Shop", "a quoted text is not closed"},
        {"at 1 call W Nope.Set 1", "unknown component type \"Nope\""},
        {"at 1 call W ScriptTarget.Fly", "ScriptTarget has no operation \"Fly\""},
        {"at 1 call W ScriptTarget", "expected TYPE.NAME, got \"ScriptTarget\" (usage: call PATH TYPE.OPERATION [ARG])"},
        {"at 1 call W SceneObject.explode", "SceneObject has no operation \"explode\" (setActive, destroy)"},
        {"at 1 call W SceneObject.setActive", "SceneObject.setActive needs true or false"},
        {"at 1 print W ScriptTarget.valeu", "ScriptTarget has no field \"valeu\""},
        {"at 1 print W", "usage: print PATH TYPE.FIELD, or print PATH active"},
        {"at 1 timescale -1", "the time scale must be from 0 to 100, got -1"},
        {"at 1 quit now", "usage: quit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Two good lines and a comment first: the number is the line in the file.
        std::string text = "# header\nat 0 quit\n\n" + std::string(c.line) + "\nat 9 quit\n";
        try {
            parseScript(text, "demo.txt");
            // Reached only when parseScript does not throw; the failure is recorded and the loop
            // goes on to the next case.
            ADD_FAILURE() << "accepted";
        } catch (const ScriptError& e) {
            EXPECT_EQ(std::string(e.what()), std::string("demo.txt:4: ") + c.message);
        }
    }
}
