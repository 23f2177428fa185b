/*
 * Builds one list of script commands, writes them all into a single text with a frame number
 * before each, parses that text once and compares the result with the list, entry by entry. Parsed
 * line i must therefore match command i in kind, frame and every compared field.
 */
#include <gtest/gtest.h>

#include "app/desktop/Commands.h"

namespace zav::desktop {

using cli::CommandKind;
using cli::ScriptCommand;

// A recording is only as good as its reading back: every command the player can
// give, written and parsed again, is the same command.
TEST(Recording, EveryCommandReadsBackAsWritten) {
    // Fields a case does not set keep their defaults, so the comparison below also catches a value
    // that parsing puts in the wrong field.
    auto make = [](CommandKind k) {
        ScriptCommand c;
        c.kind = k;
        return c;
    };
    std::vector<ScriptCommand> all;
    ScriptCommand c = make(CommandKind::KeyDown);
    c.name = "LeftShift";
    all.push_back(c);
    c = make(CommandKind::KeyUp);
    c.name = "W";
    all.push_back(c);
    // A third printed with six digits, 0.333333, reads back as a different float, so the text must
    // carry enough digits.
    for (float v : {0.05f, 1.0f / 3.0f, -0.95000005f, 1e-7f, -1.0f}) {
        c = make(CommandKind::Axis);
        c.name = "Horizontal";
        c.value = v;
        all.push_back(c);
    }
    c = make(CommandKind::Click);
    // Spaces, quotes and a non-ASCII letter must all come back as part of one path.
    c.path = "Canvas/Loja Painel/Comprar \"já\"";
    all.push_back(c);
    c = make(CommandKind::PointerDown);
    c.path = "Canvas/Gas#1";
    all.push_back(c);
    c = make(CommandKind::PointerUp);
    c.path = "Canvas/Gas";
    all.push_back(c);
    c = make(CommandKind::Touch);
    c.phase = TouchPhase::Cancelled;
    c.position = {960.5f, 0.1f};
    c.delta = {-3, 12.25f};
    all.push_back(c);
    c = make(CommandKind::Mouse);
    c.position = {-4, 7};
    all.push_back(c);
    c = make(CommandKind::Call);
    c.path = "ManagerCoin";
    c.name = "ManagerCoin";
    c.member = "AdicionarZavAzer";
    c.arg = 50;
    all.push_back(c);
    c = make(CommandKind::TimeScale);
    c.value = 0;
    all.push_back(c);
    all.push_back(make(CommandKind::Quit));

    std::string text;
    // Frames count from 1: the first KeyDown is on frame 1, Quit on frame 15.
    for (size_t i = 0; i < all.size(); ++i) text += "frame " + std::to_string(i + 1) + " " + formatCommand(all[i]) + "\n";
    cli::Script s = cli::parseScript(text, "rec.txt");
    // Stops here on a mismatch, since the loop indexes both lists by i.
    ASSERT_EQ(s.lines.size(), all.size()) << text;
    for (size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(formatCommand(all[i]));
        const ScriptCommand& a = all[i];
        const ScriptCommand& b = s.lines[i].command;
        EXPECT_TRUE(s.lines[i].byFrame);
        EXPECT_EQ(s.lines[i].frame, static_cast<int64_t>(i + 1));
        EXPECT_EQ(b.kind, a.kind);
        EXPECT_EQ(b.name, a.name);
        EXPECT_EQ(b.path, a.path);
        EXPECT_EQ(b.member, a.member);
        EXPECT_EQ(b.arg, a.arg);
        EXPECT_EQ(b.value, a.value);  // exactly: the replay must see the same floats
        EXPECT_EQ(b.position, a.position);
        EXPECT_EQ(b.delta, a.delta);
        EXPECT_EQ(b.phase, a.phase);
    }
}

}  // namespace zav::desktop
