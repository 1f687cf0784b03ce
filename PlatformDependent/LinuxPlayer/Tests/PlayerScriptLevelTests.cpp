// Games whose levels the data writer wrote, run by the real player: the
// script fields the level stores reach the script, and the script's log
// lines and errors point at the script.
#include "PlatformDependent/LinuxPlayer/Tests/BatchPlayerGame.h"

#include <gtest/gtest.h>

namespace
{
// The line of the script source that holds the text, from 1; 0 when none does.
int LineOf(const std::string& source, const std::string& text)
{
    std::ifstream file(source);
    int number = 0;
    for (std::string line; std::getline(file, line);)
    {
        ++number;
        if (line.find(text) != std::string::npos)
            return number;
    }
    return 0;
}

// The location the log gives the first entry whose text holds `message`.
std::string LocationOf(const std::string& log, const std::string& message)
{
    const size_t entry = log.find(message);
    const size_t open = entry == std::string::npos ? entry : log.find("(Filename: ", entry);
    const size_t close = open == std::string::npos ? open : log.find(')', open);
    return close == std::string::npos ? std::string() : log.substr(open + 11, close - open - 11);
}
} // namespace

// A reference, a list of structs, a colour and a nested class: the writer
// stores them all and the script reads them back in the player.
TEST(PlayerScriptLevels, EveryStoredFieldOfAScriptReachesItInThePlayer)
{
    TempFolder app;
    ASSERT_FALSE(app.Path().empty());
    const BatchPlayerRun run = RunBatchPlayerGame(
        app, PLAYER_SCRIPTS_DIR,
        {{"Assets/First.scene", {{"Ground", -1}, {"Holder", -1, {{"StoredFields", {{"target", 0}}, {"SetStoredValues"}}}}}}});
    ASSERT_TRUE(run.written);
    EXPECT_EQ(0, run.status) << run.log;
    EXPECT_NE(std::string::npos,
              run.log.find("stored fields: target=Ground steps=1:1,2,3;2:4,5,6; tint=0.25,0.5,0.75,1 inner=stored/7"))
        << run.log;
}

TEST(PlayerScriptLevels, LogLinesAndErrorsOfAScriptNameItsFileAndLine)
{
    TempFolder app;
    ASSERT_FALSE(app.Path().empty());
    const BatchPlayerRun run =
        RunBatchPlayerGame(app, PLAYER_SCRIPTS_DIR, {{"Assets/First.scene", {{"Logger", -1, {{"LogLocations", {}}}}}}});
    ASSERT_TRUE(run.written);
    EXPECT_EQ(0, run.status) << run.log;
    const std::string source = std::string(PLAYER_SCRIPT_SOURCES_DIR) + "/LogLocations.cs";
    const struct
    {
        const char* logged;
        const char* marker; // the text of the call's line in the source
    } cases[] = {
        {"location of a log line", "location of a log line"},
        {"location of a warning", "location of a warning"},
        {"location of an error", "location of an error"},
        {"TovixException: Failed to create texture because of invalid parameters.", "location of a raised error"},
    };
    for (const auto& c : cases)
    {
        const int line = LineOf(source, c.marker);
        ASSERT_GT(line, 0) << c.marker;
        EXPECT_EQ("Assets/Scripts/LogLocations.cs Line: " + std::to_string(line), LocationOf(run.log, c.logged))
            << c.logged << "\n" << run.log;
    }
}
