// SPDX-License-Identifier: MIT
// repeat blocks: unrolled in the order they run, each copy with its own
// line and pass, and every copy checked like a line of its own.
#include "Script.h"

#include <gtest/gtest.h>

namespace {

// Parses a script that is expected to be valid and returns its commands with the repeat blocks
// already unrolled. A failed parse is recorded with the parser's error, but the test goes on with
// whatever commands there are. The tests then check the line and pass of the copies, the largest
// sizes accepted, and an error that shows up only in a later pass.
std::vector<ScriptCommand> Parsed(const std::string& text)
{
    std::vector<ScriptCommand> commands;
    std::string error;
    EXPECT_TRUE(Script::Parse(text, "t.vbs", commands, error)) << error;
    return commands;
}

TEST(ScriptRepeat, NestedBlocksRunInOrderWithTheirPasses)
{
    std::vector<ScriptCommand> commands = Parsed("echo start\n"
                                                 "repeat 2\n"
                                                 "  echo outer\n"
                                                 "  repeat 3   # inner\n"
                                                 "    echo inner\n"
                                                 "  end\n"
                                                 "end\n"
                                                 "echo done\n");
    std::vector<std::string> seen;
    // A command outside any block has an empty pass, so its entry ends in a space, as in "1 ".
    for (const ScriptCommand& command : commands)
        seen.push_back(std::to_string(command.line) + " " + command.pass);
    EXPECT_EQ((std::vector<std::string> { "1 ", "3 1/2", "5 1/2 1/3", "5 1/2 2/3", "5 1/2 3/3", "3 2/2", "5 2/2 1/3",
                  "5 2/2 2/3", "5 2/2 3/3", "8 " }),
        seen);
    // One start line and two outer passes of 1 + 3 commands make nine, so index 8 is the last
    // inner copy and index 9 the closing echo.
    EXPECT_EQ("t.vbs:5 (pass 2/2 3/3)", Script::Where(commands[8], "t.vbs"));
    EXPECT_EQ("t.vbs:8", Script::Where(commands[9], "t.vbs"));
}

TEST(ScriptRepeat, AnElementMadeAndDestroyedInEachPassIsFine)
{
    std::vector<ScriptCommand> commands = Parsed("repeat 3\nnew a url=sim://c\nplay a -> 0\ndestroy a\nend\n");
    // Three commands in three passes; the repeat and end lines yield no commands themselves.
    ASSERT_EQ(9u, commands.size());
    EXPECT_EQ(Verb::Destroy, commands[8].verb);
    EXPECT_EQ("3/3", commands[8].pass);
}

TEST(ScriptRepeat, TheBoundsThemselvesAreAccepted)
{
    std::string deepest;
    for (int level = 0; level < Script::MAX_NESTING; ++level)
        deepest += "repeat 1\n";
    deepest += "echo x\n";
    for (int level = 0; level < Script::MAX_NESTING; ++level)
        deepest += "end\n";
    EXPECT_EQ(1u, Parsed(deepest).size());
    // 10 times 10000 copies of one echo land exactly on the limit.
    EXPECT_EQ(Script::MAX_COMMANDS, Parsed("repeat 10\nrepeat 10000\necho x\nend\nend\n").size());
    EXPECT_EQ(Script::MAX_MS, Parsed("wait 86400000\n")[0].numbers[0]);
}

// A failed parse leaves nothing half-made behind.
TEST(ScriptRepeat, AnErrorInALaterPassLeavesNoCommands)
{
    std::vector<ScriptCommand> commands;
    std::string error;
    // The first copy is valid; the second fails because 'a' was never destroyed.
    EXPECT_FALSE(Script::Parse("repeat 2\nnew a url=sim://c\nend\n", "t.vbs", commands, error));
    EXPECT_EQ("t.vbs:2: element 'a' exists already (in pass 2/2)", error);
    EXPECT_TRUE(commands.empty());
}

} // namespace
