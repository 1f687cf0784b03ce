/*
 * Checks how a game's data folder, cache folder and shared preferences file are chosen from the
 * environment, the player settings and what already exists on disk. The fixture points HOME and
 * TMPDIR at temporary folders, unsets the XDG variables and registers queries that read two
 * file-level strings. Tests then create folders or change variables step by step, so the order of
 * the steps matters: an expectation rests on the state that the steps before it left.
 */
#include "Runtime/File/ApplicationFolders.h"
#include "Runtime/File/CreateDirectoryRecursive.h"
#include "Runtime/File/File.h"
#include "Runtime/File/GlobalPreferences.h"
#include "Runtime/Utilities/PlayerSettingsQueries.h"
#include "Runtime/Utilities/Tests/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace
{
// The registered queries read these when called, so a test changes the names by assigning here
// after SetUp.
std::string gCompany, gProduct;

// A fake home with its XDG folders unset, and player settings naming the game.
class ApplicationFoldersTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Only variables that are set get saved; one that is set but empty counts as set and is
        // restored as empty.
        for (const char* v : {"HOME", "TMPDIR", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME"})
            if (const char* value = getenv(v))
                saved.emplace_back(v, value);
        setenv("HOME", home.Path().c_str(), 1);
        setenv("TMPDIR", tmp.Path().c_str(), 1);
        for (const char* v : {"XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME"})
            unsetenv(v);
        gCompany = "Acme";
        gProduct = "My Game";
        PlayerSettingsQueries q;
        q.exists = [] { return true; };
        q.companyName = [] { return gCompany; };
        q.productName = [] { return gProduct; };
        SetPlayerSettingsQueries(q);
    }
    void TearDown() override
    {
        SetPlayerSettingsQueries(PlayerSettingsQueries());
        // Unset all first: a variable that had no value before the test is not in `saved` and
        // would otherwise keep the test's value.
        for (const char* v : {"HOME", "TMPDIR", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME"})
            unsetenv(v);
        for (const auto& [name, value] : saved)
            setenv(name.c_str(), value.c_str(), 1);
    }

    std::vector<std::pair<std::string, std::string>> saved;
    TempFolder home, tmp;
};
} // namespace

TEST(ApplicationFolders, LegalPathNames)
{
    struct Case { const char* name; const char* broken; const char* correct; };
    // The broken form keeps the offending character and replaces the one after it: in "a/b" the
    // slash stays and 'b' becomes '_'. The last dot of "Big, Inc." has nothing after it, so
    // nothing changes there. Bytes are judged singly, so the two-byte letter in the last case
    // gives two underscores in the correct form.
    const Case cases[] = {
        {"Acme", "Acme", "Acme"},
        {"My Game", "My Game", "My Game"},
        {"a/b", "a/_", "a_b"},
        {"A.B C", "A._ C", "A_B C"},
        {"Big, Inc.", "Big,_Inc.", "Big_ Inc_"},
        {"Caf\xC3\xA9 Games", "Caf\xC3_" "_Games", "Caf__ Games"},
    };
    for (const Case& c : cases)
    {
        std::string broken = c.name, correct = c.name;
        ConvertToLegalPathNameBroken(broken);
        ConvertToLegalPathNameCorrectly(correct);
        EXPECT_EQ(c.broken, broken) << c.name;
        EXPECT_EQ(c.correct, correct) << c.name;
    }
}

TEST_F(ApplicationFoldersTest, PersistentDataPathPrefersExistingFolders)
{
    const std::string data = home / ".local/share";
    const std::string caches = home / ".cache";
    const std::string id = GetApplicationIdentifier();
    ASSERT_FALSE(id.empty());

    // A fresh machine: the identifier folder, created on request.
    EXPECT_EQ(data + "/" + id, GetPersistentDataPathApplicationSpecific());
    EXPECT_TRUE(IsDirectoryCreated(data + "/" + id));

    // Once the company/product folder exists it is preferred to the identifier folder made above.
    ASSERT_TRUE(CreateDirectoryRecursive(data + "/Acme/My Game"));
    EXPECT_EQ(data + "/Acme/My Game", GetPersistentDataPathApplicationSpecific());

    // The older cache location wins when it exists.
    ASSERT_TRUE(CreateDirectoryRecursive(caches + "/Acme/My Game"));
    EXPECT_EQ(caches + "/Acme/My Game", GetPersistentDataPathApplicationSpecific());

    // Neither new base holds a company/product folder, so the choice falls back to the identifier
    // folder, now under the new data base.
    setenv("XDG_DATA_HOME", (home / "xdg").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home / "xdgcache").c_str(), 1);
    EXPECT_EQ(home / "xdg/" + id, GetPersistentDataPathApplicationSpecific());

    // XDG_CACHE_HOME is still set here, but with neither XDG_DATA_HOME nor HOME there is no data
    // base, and the result is empty.
    unsetenv("XDG_DATA_HOME");
    unsetenv("HOME");
    EXPECT_EQ("", GetPersistentDataPathApplicationSpecific());
}

// With both names empty a company/product path would shrink to the base folder itself; the
// identifier folder is expected instead.
TEST_F(ApplicationFoldersTest, NoCompanyOrProductNeverNamesTheBaseFolder)
{
    gCompany.clear();
    gProduct.clear();
    EXPECT_EQ(home / ".local/share/" + GetApplicationIdentifier(), GetPersistentDataPathApplicationSpecific());
}

TEST_F(ApplicationFoldersTest, TemporaryCachePath)
{
    const std::string id = GetApplicationIdentifier();
    // The identifier folder is the answer until a company/product folder exists under TMPDIR.
    EXPECT_EQ(tmp / id, GetTemporaryCachePathApplicationSpecific());
    ASSERT_TRUE(CreateDirectoryRecursive(tmp / "Acme/My Game"));
    EXPECT_EQ(tmp / "Acme/My Game", GetTemporaryCachePathApplicationSpecific());
}

TEST_F(ApplicationFoldersTest, ApplicationPaths)
{
    EXPECT_EQ(GetApplicationPath() + "/Contents", GetAppDataPath());
    EXPECT_EQ("Acme/My Game", GetApplicationSpecificDataPathAppendix(true));
    EXPECT_EQ(GetApplicationIdentifier(), GetApplicationSpecificDataPathAppendix(false));
    EXPECT_TRUE(IsFileCreated(GetApplicationPath() + "/" + GetApplicationIdentifier()));
}

TEST_F(ApplicationFoldersTest, GlobalPreferences)
{
    EXPECT_EQ("", GetGlobalPreference("Missing"));
    EXPECT_TRUE(GetGlobalBoolPreference("StandaloneStatsDone", true));
    EXPECT_TRUE(SetGlobalBoolPreference("StandaloneStatsDone", false));
    EXPECT_FALSE(GetGlobalBoolPreference("StandaloneStatsDone", true));
    // Matching is exact: "YES" is neither "yes" nor "no", so the default of false comes back.
    EXPECT_TRUE(SetGlobalPreference("Odd", "YES"));
    EXPECT_FALSE(GetGlobalBoolPreference("Odd", false));
    EXPECT_TRUE(SetGlobalPreference("Text", "two\nlines\\\tand tab"));
    EXPECT_EQ("two\nlines\\\tand tab", GetGlobalPreference("Text"));
    EXPECT_EQ(home / ".config/com.tovix.players/GlobalPreferences", GetGlobalPreferencesPath());
    EXPECT_TRUE(IsFileCreated(GetGlobalPreferencesPath()));
    EXPECT_FALSE(IsFileCreated(GetGlobalPreferencesPath() + ".tmp"));

    // Lines of kinds this player does not read are another player's: a set keeps them.
    {
        // The first line has the typed form with a type other than 's'; the second has no tabs and
        // is kept as plain text.
        std::ofstream file(GetGlobalPreferencesPath(), std::ios::app);
        file << "b\tFromANewerPlayer\t1\n" << "a line of no form\n";
    }
    EXPECT_TRUE(SetGlobalBoolPreference("StandaloneStatsDone", true));
    std::string text;
    ASSERT_TRUE(ReadStringFromFile(&text, GetGlobalPreferencesPath()));
    EXPECT_NE(std::string::npos, text.find("b\tFromANewerPlayer\t1\n")) << text;
    EXPECT_NE(std::string::npos, text.find("a line of no form\n")) << text;
    EXPECT_TRUE(GetGlobalBoolPreference("StandaloneStatsDone", false));
    // The set dropped the old "no" line instead of adding a second line for the same key.
    EXPECT_EQ(std::string::npos, text.find("StandaloneStatsDone\tno")) << text;
}
