// The script manager's load of the data folder's assemblies, each variant in
// a fresh process (a runtime loads an assembly once).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include "Runtime/File/File.h"
#include "Runtime/Scripting/Tests/ChildProcessOutput.h"

namespace
{
// Runs the startup host in a child process through a shell and returns its output as text. `names`
// is a comma-separated list in which an empty item still takes up an index, and it is quoted for
// the shell. `extra` is appended as it stands, so it has to begin with a space. MONO_ARGUMENTS is
// removed from the child's environment so that a value set by the caller can't change the run.
std::string RunReload(const std::string& dataFolder, const std::string& names, const char* extra = "")
{
    return RunAndCollectOutput(std::string("env -u MONO_ARGUMENTS ") + TOVIX_TEST_STARTUP_HOST + " --reload " +
                               dataFolder + " '" + names + "'" + extra);
}

int Occurrences(const std::string& text, const std::string& part)
{
    int count = 0;
    // The search resumes one character after the last match, so overlapping matches count too:
    // "aa" occurs twice in "aaa".
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// A data folder whose Managed folder holds the engine assembly and the test
// scripts under the game's script assembly name.
class ScriptManagerLoad : public testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
        // pointer to a literal.
        char folderTemplate[] = "/tmp/tovix-scripts-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(folderTemplate));
        root = folderTemplate;
        managed = root + "/Managed";
        mkdir(managed.c_str(), 0700);
        const std::string from = TOVIX_TEST_DATA_DIR "/Managed/";
        Copy(from + "TovixEngine.dll", "TovixEngine.dll");
        Copy(from + "TovixEngine.dll.mdb", "TovixEngine.dll.mdb");
        Copy(from + "ScriptingTests.dll", "Assembly-CSharp.dll");
    }
    void TearDown() override { std::system(("rm -rf " + root).c_str()); }

    // An ASSERT in here returns from Copy only: the test is marked as failed, but the caller goes
    // on with its next statement.
    void Copy(const std::string& from, const std::string& name)
    {
        std::string bytes;
        ASSERT_TRUE(ReadStringFromFile(&bytes, from));
        ASSERT_TRUE(WriteBytesToFile(bytes.data(), int(bytes.size()), managed + "/" + name));
    }

    std::string root;
    std::string managed;
};

TEST_F(ScriptManagerLoad, PresentAssembliesLoadAndMissingOnesAreNeverTried)
{
    const std::string output = RunReload(root, "TovixEngine.dll,,Assembly-CSharp.dll,Missing.dll");
    // The mask has one digit per name in list order: engine 1, empty name 0, game assembly 1,
    // missing file 0. The empty name keeps its place, which is why the game's image is number 2
    // below.
    EXPECT_NE(std::string::npos, output.find("mask 1010\n")) << output;
    EXPECT_EQ(2, Occurrences(output, " into Tovix Child Domain\n")) << output;
    EXPECT_NE(std::string::npos, output.find("Loading " + managed + "/Assembly-CSharp.dll into Tovix Child Domain"));
    EXPECT_EQ(std::string::npos, output.find("Missing.dll")) << output;
    EXPECT_NE(std::string::npos, output.find("reload result 0\n")) << output;
    EXPECT_NE(std::string::npos, output.find("image 2: loaded\n")) << output;
    EXPECT_EQ(std::string::npos, output.find("Unable to find")) << "the project's engine assembly has every row";
    EXPECT_EQ(std::string::npos, output.find("Object::FindAllDerivedObjects")) << output;
}

TEST_F(ScriptManagerLoad, AScriptAssetThatExistsBeforeTheLoadIsReportedAtItsEnd)
{
    const std::string output = RunReload(root, "TovixEngine.dll,,Assembly-CSharp.dll", " --script-before-reload");
    EXPECT_NE(std::string::npos, output.find("Object::FindAllDerivedObjects (ClassID(MonoScript), NULL) != 0")) << output;
    EXPECT_EQ(std::string::npos, output.find("Object::FindAllDerivedObjects (ClassID(DazuRavodorud), NULL) != 0"));
    EXPECT_NE(std::string::npos, output.find("reload result 0\n")) << output;
}

TEST_F(ScriptManagerLoad, CorruptScriptAssemblyFailsAloneWithItsPath)
{
    // 15 is the length of the text without its terminating zero. The write replaces the valid copy
    // that SetUp made.
    ASSERT_TRUE(WriteBytesToFile("not an assembly", 15, managed + "/Assembly-CSharp.dll"));
    const std::string output = RunReload(root, "TovixEngine.dll,,Assembly-CSharp.dll,Missing.dll");
    EXPECT_NE(std::string::npos, output.find("Failed loading assembly Managed/Assembly-CSharp.dll\n")) << output;
    EXPECT_NE(std::string::npos, output.find("Loading script assembly \"Managed/Assembly-CSharp.dll\" failed!"));
    // The results seen in these tests rank the failure: 0 for a finished load, 1 when a script
    // assembly failed, 2 when the engine assembly did.
    EXPECT_NE(std::string::npos, output.find("reload result 1\n")) << output;
    EXPECT_NE(std::string::npos, output.find("image 0: loaded\n")) << output;
}

TEST_F(ScriptManagerLoad, MissingEngineAssemblyStopsTheLoadAndClearsTheTables)
{
    std::remove((managed + "/TovixEngine.dll").c_str());
    const std::string output = RunReload(root, "TovixEngine.dll,,Assembly-CSharp.dll");
    EXPECT_NE(std::string::npos, output.find("Loading script assembly \"Managed/TovixEngine.dll\" failed!")) << output;
    EXPECT_NE(std::string::npos, output.find("reload result 2\n")) << output;
    EXPECT_EQ(0, Occurrences(output, " into Tovix Child Domain")) << "no script assembly after the engine's failed";
    EXPECT_NE(std::string::npos, output.find("class table: empty\n")) << output;
}

// A stored name that leaves the Managed folder is refused before anything is read.
TEST_F(ScriptManagerLoad, NamesOutsideTheManagedFolderAreRefused)
{
    // Copy puts the name after the Managed path, so the file lands in the root folder. It is a
    // readable assembly, so its refusal can't come from a missing or broken file.
    Copy(managed + "/Assembly-CSharp.dll", "../Outside.dll");
    const std::string output = RunReload(root, "TovixEngine.dll,,../Outside.dll,Assembly-CSharp.dll");
    EXPECT_NE(std::string::npos, output.find("Loading script assembly \"Managed/../Outside.dll\" failed!")) << output;
    // The refused name does not end the load: the game's assembly stands after it in the list and
    // is still loaded.
    EXPECT_EQ(2, Occurrences(output, " into Tovix Child Domain")) << "the engine's and the game's";
    EXPECT_EQ(std::string::npos, output.find("Outside.dll into")) << output;
    EXPECT_NE(std::string::npos, output.find("reload result 1\n")) << output;
}

TEST(ScriptManagerReducedEngine, AMissingRequiredClassIsReportedAlone)
{
    const std::string output = RunReload(TOVIX_TEST_REDUCED_DATA_DIR, "TovixEngine.dll");
    // Counting the general text first shows that the class named below is the single one reported;
    // result 0 shows that the load still finishes.
    EXPECT_EQ(1, Occurrences(output, "Unable to find")) << output;
    EXPECT_NE(std::string::npos, output.find("Unable to find type [TovixEngine.dll]TovixEngine.WaitForSeconds")) << output;
    EXPECT_NE(std::string::npos, output.find("reload result 0\n")) << output;
}
} // namespace
