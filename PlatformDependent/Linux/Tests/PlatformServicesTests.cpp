#include "PlatformDependent/Linux/PlatformServices.h"

#include "Runtime/File/ApplicationFolders.h"
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
std::string Hex(const unsigned char* bytes, size_t count)
{
    std::string text;
    char digits[3];
    for (size_t i = 0; i < count; ++i)
    {
        std::snprintf(digits, sizeof(digits), "%02x", bytes[i]);
        text += digits;
    }
    return text;
}
} // namespace

TEST(PlatformServices, DigestsMatchTheKnownValues)
{
    const unsigned char abc[] = {'a', 'b', 'c'};
    unsigned char md5[16], sha1[20];
    ASSERT_TRUE(ComputeMD5Hash(abc, 3, md5));
    ASSERT_TRUE(ComputeSHA1Hash(abc, 3, sha1));
    EXPECT_EQ("900150983cd24fb0d6963f7d28e17f72", Hex(md5, 16));
    EXPECT_EQ("a9993e364706816aba3e25717850c26c9cd0d89d", Hex(sha1, 20));
    ASSERT_TRUE(ComputeMD5Hash(abc, 0, md5));
    EXPECT_EQ("d41d8cd98f00b204e9800998ecf8427e", Hex(md5, 16));
}

TEST(PlatformServices, ProxyComesFromTheEnvironmentOfTheURLsScheme)
{
    struct Case { const char* http; const char* https; const char* url; bool found; const char* proxy; const char* auth; };
    const Case cases[] = {
        {"http://proxy.local:3128/", nullptr, "http://example.com/a", true, "proxy.local:3128", ""},
        {"http://bob@proxy.local:8080", nullptr, "http://example.com", true, "proxy.local:8080", "bob:"},
        {nullptr, "https://bob:secret@secure:443", "https://example.com", true, "secure:443", "bob:secret"},
        {"http://proxy.local:3128", nullptr, "https://example.com", false, "", ""},
        {"proxy.local", nullptr, "http://example.com", false, "", ""},
        {"http://proxy.local:99999", nullptr, "http://example.com", false, "", ""},
        {"http://proxy.local:3128", nullptr, "ftp://example.com", false, "", ""},
    };
    for (const Case& c : cases)
    {
        for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY"})
            unsetenv(name);
        if (c.http)
            setenv("http_proxy", c.http, 1);
        if (c.https)
            setenv("https_proxy", c.https, 1);
        std::string proxy = "old", auth = "old";
        EXPECT_EQ(c.found, GetProxyForURL(c.url, proxy, auth)) << c.url << " " << (c.http ? c.http : "");
        EXPECT_EQ(c.proxy, proxy);
        EXPECT_EQ(c.auth, auth);
    }
    unsetenv("http_proxy");
    unsetenv("https_proxy");
}

TEST(PlatformServices, OnlyHttpAndHttpsURLsAreOpened)
{
    const struct { const char* url; bool openable; } cases[] = {
        {"http://example.com", true}, {"HTTPS://example.com/a?b=c", true},
        {"file:///etc/passwd", false}, {"javascript:alert(1)", false}, {"mailto:a@b", false},
        {"http://", false}, {"https:///path", false}, {"http://exa mple.com", false},
        {"http://example.com\n--help", false}, {"-http://example.com", false}, {"", false}};
    for (const auto& c : cases)
        EXPECT_EQ(c.openable, IsOpenableURL(c.url)) << c.url;
    EXPECT_FALSE(OpenURL("file:///etc/passwd"));
}

TEST(PlatformServices, PluginsAreFoundOnlyInsideThePluginFolder)
{
    for (const char* bad : {"", "../evil", "sub/name", "..", "a..b"})
    {
        EXPECT_FALSE(IsSafePluginName(bad)) << bad;
        EXPECT_STREQ("", FindPluginExecutable(bad)) << bad;
    }
    EXPECT_STREQ("", FindPluginExecutable("libm")); // never handed to the library search
    const std::string folder = GetPluginFolder(false);
    const bool made = mkdir(folder.c_str(), 0755) == 0;
    const std::string library = folder + "/testplugin.so";
    std::FILE* file = std::fopen(library.c_str(), "w");
    ASSERT_NE(nullptr, file);
    std::fclose(file);
    EXPECT_EQ(library, FindPluginExecutable("testplugin"));
    unlink(library.c_str());
    if (made)
        rmdir(folder.c_str());
}

TEST(PlatformServices, AnEngineFileReachesXdgOpenAsItsOneArgument)
{
    // A stand-in xdg-open first on the path records its arguments, one a line.
    char folderTemplate[] = "/tmp/xdgopenXXXXXX";
    ASSERT_NE(nullptr, mkdtemp(folderTemplate));
    const std::string folder = folderTemplate;
    const std::string record = folder + "/args";
    const std::string program = folder + "/xdg-open";
    std::FILE* script = std::fopen(program.c_str(), "w");
    ASSERT_NE(nullptr, script);
    std::fprintf(script, "#!/bin/sh\nfor a in \"$@\"; do printf '%%s\\n' \"$a\" >> '%s'; done\n", record.c_str());
    std::fclose(script);
    chmod(program.c_str(), 0755);
    const char* oldPath = std::getenv("PATH");
    const std::string savedPath = oldPath != nullptr ? oldPath : "";
    setenv("PATH", (folder + ":" + savedPath).c_str(), 1);

    const std::string logPath = folder + "/my log; echo hacked $(id).txt";
    EXPECT_TRUE(OpenEngineFile(logPath));
    EXPECT_FALSE(OpenEngineFile("")) << "no path, nothing to open";
    std::string seen;
    for (int wait = 0; wait < 200 && seen.empty(); ++wait)
    {
        usleep(10000);
        if (std::FILE* in = std::fopen(record.c_str(), "r"))
        {
            char line[512];
            while (std::fgets(line, sizeof(line), in))
                seen += line;
            std::fclose(in);
        }
    }
    setenv("PATH", savedPath.c_str(), 1);
    EXPECT_EQ(logPath + "\n", seen) << "one argument, untouched by any shell";
    unlink(record.c_str());
    unlink(program.c_str());
    rmdir(folder.c_str());
}
