/*
 * Sets command lines and checks what the look-ups make of them: options and their values, batch
 * and automated mode, and the player's own option table. The Argv queries take no argument array
 * but answer from what SetupArgv was last given, so each case builds an Arguments object first and
 * keeps it alive while asking. The PlayerOptions functions are handed their arguments directly and
 * need no such step.
 */
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/PlayerOptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
typedef std::vector<std::string> Strings;

// Keeps the argument array alive for the test, as the player's main does.
class Arguments
{
public:
    explicit Arguments(Strings args) : m_Args(std::move(args))
    {
        // Walks the member, not the parameter, which has been moved from; the pointers stay valid
        // only while m_Args is unchanged.
        for (const std::string& a : m_Args)
            m_Pointers.push_back(a.c_str());
        SetupArgv((int)m_Pointers.size(), m_Pointers.data());
    }

private:
    Strings m_Args;
    std::vector<const char*> m_Pointers;
};
} // namespace

TEST(Argv, OptionValues)
{
    struct Case { Strings args; const char* option; bool present; Strings values; };
    // An option's values run up to the next argument that starts with a dash, so in the first row
    // "c" belongs to "-x". Letter case is ignored, and of a repeated option only the first
    // occurrence counts.
    const Case cases[] = {
        {{"program", "-LogFile", "a.txt", "b", "-x", "c"}, "logfile", true, {"a.txt", "b"}},
        {{"program", "-logfile", "-batchmode"}, "logfile", true, {}},
        {{"program", "-logfile", "a", "-logfile", "b"}, "logfile", true, {"a"}},
        {{"program", "-logfile", "-dashed"}, "logfile", true, {}},
        {{"program", "logfile", "a"}, "logfile", false, {}},
        {{"-program", "x"}, "program", true, {"x"}}, // the program path takes part too
    };
    for (const Case& c : cases)
    {
        Arguments args(c.args);
        // Tells an option given without values from one that is absent, as both yield an empty
        // list.
        EXPECT_EQ(c.present, HasARGV(c.option)) << c.args[1];
        EXPECT_EQ(c.values, GetValuesForARGV(c.option)) << c.args[1];
        EXPECT_EQ(c.values.empty() ? std::string() : c.values[0], GetFirstValueForARGV(c.option)) << c.args[1];
    }
}

TEST(Argv, BatchAndAutomatedModes)
{
    struct Case { Strings args; bool batch; bool human; };
    // Automated mode also means that no human is in control, but it is not batch mode.
    const Case cases[] = {
        {{"program"}, false, true},
        {{"program", "-logfile", "-BATCHMODE"}, true, false},
        {{"program", "-automated"}, false, false},
    };
    for (const Case& c : cases)
    {
        Arguments args(c.args);
        EXPECT_EQ(c.batch, IsBatchmode());
        EXPECT_EQ(c.human, IsHumanControllingUs());
    }
    Arguments none({"program", "a", "b"});
    EXPECT_EQ((Strings{"a", "b"}), GetAllArguments());
    SetIsBatchmode(false); // turns it on whatever the argument
    // Nothing in "program a b" asks for batch mode, so the answer comes from the call above.
    EXPECT_TRUE(IsBatchmode());
}

TEST(Argv, CheckBatchModeErrorStringExitsOnlyInBatchMode)
{
    Arguments interactive({"program"});
    CheckBatchModeErrorString(""); // nothing
    // The block runs in a child process, so neither the exit nor the batch arguments set there
    // reach this one.
    EXPECT_EXIT(
        {
            Arguments batch({"program", "-batchmode"});
            CheckBatchModeErrorString("it broke");
        },
        testing::ExitedWithCode(1), "");
}

TEST(PlayerOptions, ArgumentsThatAreNoOptionOfThePlayerAreNamedAndValuesAreNot)
{
    const struct
    {
        Strings arguments;
        Strings named;
    } cases[] = {
        {{"-batchmode", "-frobnicate", "--no-such-option"}, {"-frobnicate", "--no-such-option"}},
        // Matched as the look-ups match: case does not count; values are skipped.
        {{"-BatchMode", "-logfile", "a.txt", "-Replay", "session.log"}, {}},
        {{"-screen-width", "-5", "-screen-height", "abc"}, {"-screen-width", "-5", "-screen-height"}},
        {{"-host", "-port", "25001", "-"}, {"-host", "-port"}},
        {{"-h", "--help", "-HELP"}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ArgumentsThePlayerDoesNotRead(c.arguments), c.named) << c.arguments[0];
}

TEST(PlayerOptions, HelpIsAskedByItsThreeSpellingsAnywhereButTheProgramPath)
{
    const struct
    {
        std::vector<const char*> argv;
        bool asks;
    } cases[] = {
        {{"player", "-h"}, true},
        {{"player", "-batchmode", "--help"}, true},
        {{"player", "-Help"}, true},
        {{"-h", "-batchmode"}, false},
        {{"player", "-logfile", "help"}, false},
        {{"player", "-hh"}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AsksForPlayerHelp(int(c.argv.size()), c.argv.data()), c.asks) << c.argv.back();
    // One line per option of the table, each with its value.
    const std::string text = PlayerHelpText();
    // Driven by the table, so an option missing from the text fails here. The value is
    // dereferenced, so an option without one needs an empty string, not null.
    for (const PlayerOption& option : GetPlayerOptions())
        EXPECT_NE(text.find(std::string("  -") + option.name + (*option.value ? std::string(" ") + option.value : "")),
                  std::string::npos)
            << option.name;
    EXPECT_NE(text.find("A game's scripts may read options of their own"), std::string::npos);
}
