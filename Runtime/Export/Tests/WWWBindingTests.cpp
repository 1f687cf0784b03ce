// The download, cache and log-writer bindings as scripts see them, against
// a local web server (127.0.0.1 only).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "Runtime/Export/Tests/BindingTestSupport.h"
#include "Runtime/Misc/CachingManager.h"
#include "Runtime/Misc/MiscCore/PreloadManager.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/Tests/TempFolder.h"
#include "Tests/HttpServer/LocalHttpServer.h"
#include "Tests/Support/ConsoleLineCapture.h"

namespace
{
// Gives each test its own empty folder and a server that serves it.
class WWWBindings : public testing::Test
{
protected:
    void SetUp() override
    {
        // Proxy settings of the machine would otherwise send the requests away from the local
        // server.
        ClearProxyEnvironment();
        LocalHttpServer::Options options;
        options.root = m_Folder.Path();
        m_Server.reset(new LocalHttpServer(options));
        ASSERT_TRUE(m_Server->IsRunning());
    }
    MonoString* Url(const std::string& path) { return ManagedString(m_Server->Url(path).c_str()); }

    // Declared before the server so that it is destroyed after it: the server never outlives the
    // folder it serves.
    TempFolder m_Folder;
    std::unique_ptr<LocalHttpServer> m_Server;
};
} // namespace

TEST_F(WWWBindings, AnUnfinishedDownloadReadsAsEmptyWithTheNotCompletedError)
{
    CallProbe("StartDownload", {Url("/slow")});
    // Starts after the download does, so the message found comes from reading it.
    LogCollector log;
    EXPECT_EQ("False 0 0", CallProbeText("ReadUnfinishedDownload", {}));
    EXPECT_NE(std::string::npos, log.Text().find("has not completed the download yet"));
}

TEST_F(WWWBindings, ADisposedDownloadRaisesAndDisposingTwiceDoesNothing)
{
    EXPECT_EQ("WWW class has already been disposed.", CallProbeText("DisposeTwice", {Url("/slow")}));
}

TEST_F(WWWBindings, HeadersComeInPairsAndAZeroLengthPostIsRefused)
{
    const std::string echo = CallProbeText("EchoWithHeaders", {Url("/echo")});
    EXPECT_NE(std::string::npos, echo.find("X-First: one\r\n")) << echo;
    EXPECT_EQ("True 1 Error when creating request. POST request with a zero-sized post buffer is not supported.",
              CallProbeText("ZeroLengthPost", {Url("/echo")}));
}

TEST_F(WWWBindings, GetURLReadsFileUrlsAndAnswersEmptyForTheWeb)
{
    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is read.
    std::ofstream(m_Folder / "note.txt") << "from a file";
    const std::string file = "file://" + (m_Folder / "note.txt");
    EXPECT_EQ("[from a file]", CallProbeText("TextOfUrl", {ManagedString(file.c_str())}));
    LogCollector log;
    // The brackets make an empty text visible. A web download that is still running is not waited
    // for: it answers with nothing and logs an error.
    EXPECT_EQ("[]", CallProbeText("TextOfUrl", {Url("/slow")}));
    EXPECT_NE(std::string::npos, log.Text().find("has not completed the download yet"));
}

TEST_F(WWWBindings, TheCacheSettingsAndQueries)
{
    const char* previous = std::getenv("XDG_CACHE_HOME");
    // Copied, because setenv may invalidate the pointer from getenv. The pointer itself still
    // tells an unset variable from an empty one, and the restore below keeps that difference.
    const std::string saved = previous != nullptr ? previous : "";
    setenv("XDG_CACHE_HOME", m_Folder.Path().c_str(), 1);
    {
        LogCollector log;
        EXPECT_EQ("12960000 12960000", CallProbeText("ExpirationDelays", {}));
        // Both delays read back at the limit that the message names, yet exactly one message is
        // expected.
        EXPECT_EQ(1, log.Count()) << log.Text();
        EXPECT_NE(std::string::npos, log.Text().find("Cache expiration may not be higher then 12960000"));
    }
    EXPECT_EQ("False False False -1 True", CallProbeText("CacheQueries", {Url("/files/none.tovix3d")}));
    // Drops the caching state while the variable still points into the temporary folder, so that
    // later tests do not go on with it.
    CleanupCachingManager();
    if (previous != nullptr)
        setenv("XDG_CACHE_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_CACHE_HOME");
}

TEST_F(WWWBindings, TheLogWriterWritesTheTextAsGiven)
{
    ConsoleLineCapture console;
    // The text goes in without a line end and still has to reach the console.
    CallProbe("WriteToLog", {ManagedString("partial line")});
    EXPECT_TRUE(console.Contains("partial line"));
}
