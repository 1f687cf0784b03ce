#include "Runtime/Misc/PlayerUtilities/ReportHardware.h"

#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/File/GlobalPreferences.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/Tests/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{
TEST(HardwareReportForm, EscapingKeepsOnlyPlainCharacters)
{
    const struct
    {
        const char* value;
        const char* escaped;
    } cases[] = {
        {"Intel(R) Core(TM) i7", "Intel(R)+Core(TM)+i7"},
        {"Acme/Games", "Acme%2fGames"},
        {"@&;:<>=?\"'/\\!#%+", "%40%26%3b%3a%3c%3e%3d%3f%22%27%2f%5c%21%23%25%2b"},
        {"tab\there\nnl", "tab%09here%0anl"},
        {"caf\xC3\xA9 \x7F", "caf%c3%a9+%7f"},
        {"a-b_c.d~e*f,g[h]{i}|j$k^l`m", "a-b_c.d~e*f,g[h]{i}|j$k^l`m"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.escaped, EscapeFieldString(c.value)) << c.value;
}

HardwareReportFacts ExampleFacts()
{
    HardwareReportFacts facts;
    facts.os = "Linux 6.1.0";
    facts.cpu = "Intel(R) Core(TM) i7";
    facts.gfxName = "llvmpipe";
    facts.gfxVendor = "Mesa";
    facts.gfxVersion = "OpenGL 4.5 [4.5 (Compatibility Profile) Mesa 22.3.6]";
    facts.gfxDriver = "22.3.6";
    facts.cpuCount = 8;
    facts.ramMB = 16000;
    facts.vramMB = 2048;
    facts.screenWidth = 1920;
    facts.screenHeight = 1080;
    facts.platform = 1;
    facts.flags = 0xC3;
    facts.appId = "Acme/Games.Demo";
    facts.engineVersion = "4.6.0f1";
    facts.build = "1.0&os=evil";
    return facts;
}

TEST(HardwareReportForm, BodyInFieldOrderWithHashAndEscapedBuild)
{
    const std::string expected =
        "os=Linux+6.1.0&cpu=Intel(R)+Core(TM)+i7&gfxname=llvmpipe&gfxvendor=Mesa"
        "&gfxversion=OpenGL+4.5+[4.5+(Compatibility+Profile)+Mesa+22.3.6]&gfxdriver=22.3.6"
        "&cpucount=8&ram=16000&vram=2048&screen=1920+x+1080&platform=1&flags=195"
        "&hash=e25a5e65c1d2dc296a468cc84d52b06d&appId=Acme%2fGames.Demo&tovix=4.6.0f1&build=1.0%26os%3devil";
    EXPECT_EQ(expected, BuildHardwareReportBody(ExampleFacts(), "TovixHardwareStatistics-2014"));
    // The prefix is part of the hash input.
    EXPECT_NE(ComputeHardwareReportHash(ExampleFacts(), "TovixHardwareStatistics-2014"),
              ComputeHardwareReportHash(ExampleFacts(), "another prefix of 28 letters"));
}

TEST(HardwareReportForm, CollectedFactsCarryTheFixedBits)
{
    StartObjectModelForTests();
    const HardwareReportFacts facts = CollectHardwareReportFacts();
    EXPECT_EQ(1, facts.platform);
    EXPECT_EQ(0xC0, facts.flags & 0xC0);
    EXPECT_EQ(0, facts.flags & ~0x0303F7C3) << "only the known bits";
    EXPECT_EQ("0.0.0", facts.build); // no build settings loaded
    EXPECT_FALSE(facts.os.empty());
    EXPECT_GT(facts.cpuCount, 0);
}

class RecordingTransport : public HardwareReportTransport
{
public:
    WWW* Post(const std::string& url, const std::string& body, const std::string& contentType) override
    {
        posts.push_back(url + " " + contentType);
        bodies.push_back(body);
        return reinterpret_cast<WWW*>(uintptr_t(posts.size()));
    }
    void Release(WWW* download) override { released.push_back(int(uintptr_t(download))); }

    std::vector<std::string> posts, bodies;
    std::vector<int> released;
};

class HardwareReport : public testing::Test
{
protected:
    void SetUp() override
    {
        const char* previous = std::getenv("XDG_CONFIG_HOME");
        m_PreviousConfig = previous ? previous : "";
        m_HadConfig = previous != nullptr;
        setenv("XDG_CONFIG_HOME", m_Config.Path().c_str(), 1);
        SetHardwareReportTransport(&transport);
        HardwareReportSettings settings;
        settings.host = "stats.example.test:8080";
        ASSERT_TRUE(SetHardwareReportSettings(settings));
    }
    void TearDown() override
    {
        SetHardwareReportTransport(nullptr);
        SetHardwareReportSettings(HardwareReportSettings());
        if (m_HadConfig)
            setenv("XDG_CONFIG_HOME", m_PreviousConfig.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
    }

    RecordingTransport transport;
    TempFolder m_Config;
    std::string m_PreviousConfig;
    bool m_HadConfig = false;
};

TEST_F(HardwareReport, SentOncePerAccount)
{
    HardwareInfoReporter first;
    first.ReportHardwareInfo();
    ASSERT_EQ(1u, transport.posts.size());
    EXPECT_EQ("http://stats.example.test:8080/HWStats.cgi application/x-www-form-urlencoded", transport.posts[0]);
    EXPECT_EQ(0u, transport.bodies[0].find("os="));
    EXPECT_TRUE(GetGlobalBoolPreference("StandaloneStatsDone", false));
    EXPECT_TRUE(first.HasPendingPost());

    HardwareInfoReporter secondStart;
    secondStart.ReportHardwareInfo();
    EXPECT_EQ(1u, transport.posts.size());

    first.Shutdown();
    EXPECT_EQ(std::vector<int>({1}), transport.released);
    EXPECT_FALSE(first.HasPendingPost());
}

TEST_F(HardwareReport, NothingIsSentOrRememberedWithoutAHostOrInBatchMode)
{
    HardwareInfoReporter reporter;
    SetHardwareReportSettings(HardwareReportSettings());
    reporter.ReportHardwareInfo();

    HardwareReportSettings settings;
    settings.host = "stats.example.test";
    SetHardwareReportSettings(settings);
    static const char* batchArguments[] = {"player", "-batchmode"};
    SetupArgv(2, batchArguments);
    reporter.ReportHardwareInfo();
    static const char* plainArguments[] = {"player"};
    SetupArgv(1, plainArguments);

    EXPECT_TRUE(transport.posts.empty());
    EXPECT_FALSE(GetGlobalBoolPreference("StandaloneStatsDone", false));
}

TEST_F(HardwareReport, WithoutDownloadsNothingIsSentOrRemembered)
{
    SetHardwareReportTransport(nullptr);
    HardwareInfoReporter reporter;
    reporter.ReportHardwareInfo();
    EXPECT_FALSE(reporter.HasPendingPost());
    EXPECT_FALSE(GetGlobalBoolPreference("StandaloneStatsDone", false));
    reporter.Shutdown();
}

TEST_F(HardwareReport, HostsThatWouldChangeTheAddressAreRefused)
{
    StartObjectModelForTests();
    for (const char* host : {"evil.test/path?x=", "user@host", "host name", "a#b"})
    {
        HardwareReportSettings settings;
        settings.host = host;
        LogCapture log;
        EXPECT_FALSE(SetHardwareReportSettings(settings)) << host;
        EXPECT_NE(std::string::npos, log.Stop().find("is not a host name")) << host;
    }
    EXPECT_EQ("stats.example.test:8080", GetHardwareReportSettings().host);
}
} // namespace
