#include "PlatformDependent/Linux/PlayerPrefs.h"

#include "Runtime/File/CreateDirectoryRecursive.h"
#include "Runtime/File/File.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include <functional>
#include <vector>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace
{
class Prefs : public testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/playerprefsXXXXXX";
        folder = mkdtemp(pattern);
        other = folder + "/other";
        setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
        PlayerPrefs::DeleteAll();
    }
    void TearDown() override
    {
        PlayerPrefs::DeleteAll();
        unsetenv("XDG_CONFIG_HOME");
        std::string command = "rm -rf '" + folder + "'";
        (void)std::system(command.c_str());
    }
    // Points the store at another folder and back, so that it reads the file again.
    void Reread()
    {
        setenv("XDG_CONFIG_HOME", other.c_str(), 1);
        EXPECT_FALSE(PlayerPrefs::HasKey("anything"));
        setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    }

    std::string folder;
    std::string other;
};
} // namespace

TEST_F(Prefs, ValuesAreTypedAndAtSignsReadAsUnderscores)
{
    EXPECT_TRUE(PlayerPrefs::SetInt("score@level", 12));
    EXPECT_EQ(12, PlayerPrefs::GetInt("score_level", -1));
    EXPECT_EQ("score_level", PlayerPrefs::GetPreferencesKey("score@level"));

    PlayerPrefs::SetFloat("volume", 0.75f);
    EXPECT_EQ(-1, PlayerPrefs::GetInt("volume", -1));
    EXPECT_EQ(0.75f, PlayerPrefs::GetFloat("volume", 0.0f));

    PlayerPrefs::SetInt("lives", 3);
    EXPECT_EQ("none", PlayerPrefs::GetString("lives", "none"));
    EXPECT_EQ(0.5f, PlayerPrefs::GetFloat("lives", 0.5f));
    EXPECT_TRUE(PlayerPrefs::HasKey("lives"));

    PlayerPrefs::DeleteKey("lives");
    EXPECT_FALSE(PlayerPrefs::HasKey("lives"));
    EXPECT_EQ(7, PlayerPrefs::GetInt("missing", 7));
}

TEST_F(Prefs, RegisteredDefaultsAnswerUntilAValueIsStoredAndSurviveDeleteAll)
{
    PlayerPrefs::RegisterDefaultInt("Screenmanager Resolution Width", 1024);
    EXPECT_TRUE(PlayerPrefs::HasKey("Screenmanager Resolution Width"));
    EXPECT_EQ(1024, PlayerPrefs::GetInt("Screenmanager Resolution Width", 0));
    PlayerPrefs::SetInt("Screenmanager Resolution Width", 800);
    PlayerPrefs::SetInt("TovixGraphicsQuality", 2);
    EXPECT_EQ(800, PlayerPrefs::GetInt("Screenmanager Resolution Width", 0));
    PlayerPrefs::DeleteAll();
    EXPECT_FALSE(PlayerPrefs::HasKey("TovixGraphicsQuality"));
    EXPECT_EQ(1024, PlayerPrefs::GetInt("Screenmanager Resolution Width", 0));
}

TEST_F(Prefs, SyncWritesEveryTypeAndTheFileIsReadBack)
{
    PlayerPrefs::SetInt("count", -42);
    PlayerPrefs::SetFloat("ratio", 1.0f / 3.0f);
    PlayerPrefs::SetString("name", "two\nlines\\and\ttab");
    ASSERT_TRUE(PlayerPrefs::Sync());
    EXPECT_EQ(folder + "/" , PlayerPrefs::GetPlayerPrefsPath().substr(0, folder.size() + 1));
    EXPECT_FALSE(IsFileCreated(PlayerPrefs::GetPlayerPrefsPath() + ".tmp"));

    Reread();
    EXPECT_EQ(-42, PlayerPrefs::GetInt("count", 0));
    EXPECT_EQ(1.0f / 3.0f, PlayerPrefs::GetFloat("ratio", 0.0f));
    EXPECT_EQ("two\nlines\\and\ttab", PlayerPrefs::GetString("name", ""));
}

// Every entry comes back under its own key after a write and a fresh read,
// whatever separators or line breaks its key and value hold.
TEST_F(Prefs, KeysAndStringsWithTabsAndLineBreaksSurviveSyncAndReload)
{
    const struct { const char* key; const char* value; } cases[] = {
        {"tab\tin key", "plain"},         {"plain", "tab\tin value"},
        {"cr\rin key", "cr\rin value"},   {"lf\nin key", "lf\nin value"},
        {"back\\slash", "trailing\\"}, {"\\t", "\\r\\n"},
        {"a\tb", "c"},                    {"a", "b\tc"},
    };
    for (const auto& c : cases)
        PlayerPrefs::SetString(c.key, c.value);
    PlayerPrefs::SetInt("tab\tcount", 5);
    ASSERT_TRUE(PlayerPrefs::Sync());

    Reread();
    for (const auto& c : cases)
        EXPECT_EQ(c.value, PlayerPrefs::GetString(c.key, "missing")) << c.key;
    EXPECT_EQ(5, PlayerPrefs::GetInt("tab\tcount", 0));
    EXPECT_FALSE(PlayerPrefs::HasKey("tab"));
}

TEST_F(Prefs, BrokenLinesOfTheFileAreSkippedAndWrittenBackAsTheyWere)
{
    PlayerPrefs::SetInt("kept", 1);
    ASSERT_TRUE(PlayerPrefs::Sync());
    {
        std::ofstream file(PlayerPrefs::GetPlayerPrefsPath(), std::ios::app);
        file << "i\tnotanumber\t12x\n" << "i\toverflow\t99999999999\n" << "q\tunknown\t1\n"
             << "no tabs here\n" << "f\tfloaty\t2.5\n" << "s\ttruncated";
    }
    Reread();
    EXPECT_EQ(1, PlayerPrefs::GetInt("kept", 0));
    EXPECT_FALSE(PlayerPrefs::HasKey("notanumber"));
    EXPECT_FALSE(PlayerPrefs::HasKey("overflow"));
    EXPECT_FALSE(PlayerPrefs::HasKey("unknown"));
    EXPECT_EQ(2.5f, PlayerPrefs::GetFloat("floaty", 0.0f));

    // Kept unless the player sets the key itself.
    PlayerPrefs::SetInt("overflow", 3);
    ASSERT_TRUE(PlayerPrefs::Sync());
    std::string text;
    ASSERT_TRUE(ReadStringFromFile(&text, PlayerPrefs::GetPlayerPrefsPath()));
    for (const char* line : {"i\tnotanumber\t12x\n", "q\tunknown\t1\n", "no tabs here\n", "s\ttruncated\n",
                             "i\toverflow\t3\n", "i\tkept\t1\n", "f\tfloaty\t2.5\n"})
        EXPECT_NE(std::string::npos, text.find(line)) << line << "\n" << text;
    EXPECT_EQ(std::string::npos, text.find("99999999999")) << text;
}

// Another player saved meanwhile: this one's save applies its own changes to
// what is in the file now.
TEST_F(Prefs, ASaveKeepsWhatAnotherPlayerSavedMeanwhile)
{
    PlayerPrefs::SetInt("gone later", 1);
    PlayerPrefs::SetInt("shared", 1);
    ASSERT_TRUE(PlayerPrefs::Sync());
    Reread();
    PlayerPrefs::SetInt("mine", 2);
    PlayerPrefs::DeleteKey("gone later");
    {
        std::ofstream file(PlayerPrefs::GetPlayerPrefsPath(), std::ios::trunc);
        file << "i\tgone later\t1\n" << "i\tshared\t5\n" << "i\ttheirs\t3\n";
    }
    ASSERT_TRUE(PlayerPrefs::Sync());
    Reread();
    EXPECT_EQ(2, PlayerPrefs::GetInt("mine", 0));
    EXPECT_EQ(3, PlayerPrefs::GetInt("theirs", 0));
    EXPECT_EQ(5, PlayerPrefs::GetInt("shared", 0)) << "this player did not change it";
    EXPECT_FALSE(PlayerPrefs::HasKey("gone later"));
    // Everything this player deleted goes, theirs too.
    PlayerPrefs::DeleteAll();
    PlayerPrefs::SetInt("after", 1);
    ASSERT_TRUE(PlayerPrefs::Sync());
    Reread();
    EXPECT_FALSE(PlayerPrefs::HasKey("theirs"));
    EXPECT_EQ(1, PlayerPrefs::GetInt("after", 0));
}

// A save in the middle of a frame that never ends keeps the changes as they
// stood at the end of the last completed frame.
TEST_F(Prefs, TheLastCompletedFramesChangesAreWhatAnUnfinishedFrameSaves)
{
    PlayerPrefs::SetInt("before", 1);
    PlayerPrefs::NoteFrameCompleted();
    PlayerPrefs::SetInt("during", 1);
    PlayerPrefs::SetInt("before", 2);
    ASSERT_TRUE(PlayerPrefs::SyncAsOfLastCompletedFrame());
    Reread();
    EXPECT_EQ(1, PlayerPrefs::GetInt("before", 0));
    EXPECT_FALSE(PlayerPrefs::HasKey("during"));
}

namespace
{
std::vector<std::string> gLogged;

void CollectLogged(const std::string& condition, const std::string&, int) { gLogged.push_back(condition); }
} // namespace

// A save that cannot be written says where and why.
TEST_F(Prefs, AFailedSaveSaysWhereAndWhy)
{
    const std::string path = PlayerPrefs::GetPlayerPrefsPath();
    const std::string configFile = folder + "/a file";
    std::ofstream(configFile) << "x";
    const char* home = std::getenv("HOME");
    const std::string savedHome = home != nullptr ? home : "";
    const struct
    {
        const char* name;
        std::function<void()> prepare;
        std::string said;
    } cases[] = {
        {"no home and no config folder",
         [] {
             unsetenv("HOME");
             unsetenv("XDG_CONFIG_HOME");
         },
         "Failed to write the player preferences: there is no folder for them (neither HOME nor XDG_CONFIG_HOME is set)"},
        {"a file that is a folder", [&] { ASSERT_TRUE(CreateDirectoryRecursive(path)); },
         "Failed to write the player preferences to '" + path + "' (Is a directory)"},
        {"a config folder that is a file", [&] { setenv("XDG_CONFIG_HOME", configFile.c_str(), 1); },
         "' ('" + configFile + "' is not a folder)"},
    };
    RegisterLogCallback(CollectLogged, true);
    for (const auto& c : cases)
    {
        gLogged.clear();
        c.prepare();
        PlayerPrefs::SetInt("kept", 1);
        EXPECT_FALSE(PlayerPrefs::Sync()) << c.name;
        ASSERT_EQ(1u, gLogged.size()) << c.name;
        EXPECT_NE(gLogged[0].find(c.said), std::string::npos) << c.name << "\n" << gLogged[0];
        if (!savedHome.empty())
            setenv("HOME", savedHome.c_str(), 1);
        setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    }
    RegisterLogCallback(nullptr, false);
}

// A save's temporary left by a player killed while it saved goes with the next
// save; files that only look alike stay.
TEST_F(Prefs, ASaveRemovesTheTemporariesOfSavesThatNeverFinished)
{
    const std::string path = PlayerPrefs::GetPlayerPrefsPath();
    ASSERT_TRUE(CreateDirectoryRecursive(DeleteLastPathNameComponent(path)));
    const std::string folder = DeleteLastPathNameComponent(path);
    for (const char* name : {"PlayerPrefs.Ab12Cd", "PlayerPrefs.corrupt", "PlayerPrefs.Ab-2Cd", "Other.Ab12Cd"})
        std::ofstream(folder + "/" + name) << "i\tleft\t1\n";
    PlayerPrefs::SetInt("saved", 1);
    EXPECT_TRUE(PlayerPrefs::Sync());
    EXPECT_FALSE(IsFileCreated(folder + "/PlayerPrefs.Ab12Cd"));
    for (const char* name : {"PlayerPrefs.corrupt", "PlayerPrefs.Ab-2Cd", "Other.Ab12Cd"})
        EXPECT_TRUE(IsFileCreated(folder + "/" + name)) << name;
    EXPECT_TRUE(IsFileCreated(path));
}
