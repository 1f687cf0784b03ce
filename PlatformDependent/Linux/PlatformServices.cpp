/*
 * Implements small host services with what the system offers: digests through OpenSSL, proxy
 * settings from the environment, opening URLs and files through xdg-open, and locating native
 * plug-ins in the application folder. Input is checked before it is used: a URL must pass
 * IsOpenableURL before a process is started, and a plug-in name must pass IsSafePluginName before
 * a path is built from it. Failures come back as false or an empty string, some with a logged
 * error.
 */
#include "PlatformDependent/Linux/PlatformServices.h"

#include "Runtime/File/ApplicationFolders.h"
#include "Runtime/File/File.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"

#include <cctype>
#include <cstdlib>
#include <openssl/evp.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

// posix_spawnp takes the environment explicitly; the child gets the player's own, with the display
// and session variables that xdg-open relies on.
extern char** environ;

namespace
{
// The output must have room for the digest of the given type, 16 bytes for MD5 and 20 for SHA-1;
// OpenSSL is not told its size.
bool Digest(const EVP_MD* type, const unsigned char* data, size_t length, unsigned char* output)
{
    unsigned int size = 0;
    return EVP_Digest(data, length, output, &size, type, nullptr) == 1;
}

// Only the text is lowered, so the prefix must be given in lower case.
bool StartsWithNoCase(const std::string& text, const char* prefix)
{
    for (size_t i = 0; prefix[i] != '\0'; ++i)
        if (i >= text.size() || std::tolower((unsigned char)text[i]) != prefix[i])
            return false;
    return true;
}

std::string Environment(const char* lower, const char* upper)
{
    const char* value = std::getenv(lower);
    // A variable set to nothing counts as unset, and the upper-case name is tried.
    if (value == nullptr || *value == '\0')
        value = std::getenv(upper);
    return value ? std::string(value) : std::string();
}
} // namespace

bool ComputeMD5Hash(const unsigned char* data, size_t length, unsigned char output[16])
{
    return Digest(EVP_md5(), data, length, output);
}

bool ComputeSHA1Hash(const unsigned char* data, size_t length, unsigned char output[20])
{
    return Digest(EVP_sha1(), data, length, output);
}

bool GetProxyForURL(const std::string& url, std::string& proxy, std::string& authentication)
{
    proxy.clear();
    authentication.clear();
    std::string setting;
    if (StartsWithNoCase(url, "https://"))
        setting = Environment("https_proxy", "HTTPS_PROXY");
    else if (StartsWithNoCase(url, "http://"))
        setting = Environment("http_proxy", "HTTP_PROXY");
    else
        return false;

    // [scheme://][user[:password]@]host:port[/...]
    const size_t schemeEnd = setting.find("://");
    std::string rest = schemeEnd == std::string::npos ? setting : setting.substr(schemeEnd + 3);
    rest = rest.substr(0, rest.find('/'));
    std::string user, password;
    bool hasPassword = false;
    // The last @ separates the credentials, so a password may contain one.
    const size_t at = rest.rfind('@');
    if (at != std::string::npos)
    {
        const std::string credentials = rest.substr(0, at);
        rest = rest.substr(at + 1);
        // The first colon ends the user name; further ones belong to the password.
        const size_t colon = credentials.find(':');
        user = credentials.substr(0, colon);
        if (colon != std::string::npos)
        {
            password = credentials.substr(colon + 1);
            hasPassword = true;
        }
    }
    // The last colon, so that a bracketed IPv6 host keeps its own. A setting without a port is
    // refused; no default is assumed.
    const size_t colon = rest.rfind(':');
    if (colon == std::string::npos || colon == 0)
        return false;
    const std::string host = rest.substr(0, colon);
    char* end = nullptr;
    const long port = std::strtol(rest.c_str() + colon + 1, &end, 10);
    // The port must be digits to the very end: "80a" stops the conversion early and is refused, as
    // is an empty port.
    if (end == rest.c_str() + colon + 1 || *end != '\0' || port <= 0 || port > 65535 || host.size() > 255)
        return false;
    proxy = host + ":" + std::to_string(port);
    // A user without a password still gets the colon, giving "joe:". An empty or overlong name
    // leaves the authentication empty, yet the proxy is still used.
    if (!user.empty() && user.size() <= 255)
        authentication = hasPassword ? user + ":" + password : user + ":";
    return true;
}

bool IsOpenableURL(const std::string& url)
{
    size_t hostStart;
    if (StartsWithNoCase(url, "http://"))
        hostStart = 7;
    else if (StartsWithNoCase(url, "https://"))
        hostStart = 8;
    else
        return false;
    if (hostStart >= url.size() || url[hostStart] == '/')
        return false;
    for (char c : url)
        if ((unsigned char)c <= 0x20 || c == 0x7f)
            return false; // control characters and blanks are not part of a URL
    return true;
}

namespace
{
// xdg-open with the one argument, never through a shell.
bool SpawnXdgOpen(const std::string& target)
{
    char program[] = "xdg-open";
    std::string argument = target;
    // argv wants writable strings, hence the local copies. They may go when this returns, because
    // the child has its own memory by then.
    char* argv[] = {program, argument.data(), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, program, nullptr, nullptr, argv, environ) != 0)
        return false;
    // Reaped in the background so that no zombie is left behind.
    std::thread([child] {
        int status = 0;
        waitpid(child, &status, 0);
    }).detach();
    return true;
}
} // namespace

bool OpenURL(const std::string& url)
{
    if (!IsOpenableURL(url))
    {
        ErrorString("Only http and https URLs can be opened");
        return false;
    }
    if (!SpawnXdgOpen(url))
    {
        ErrorString("Could not start xdg-open to open a URL");
        return false;
    }
    // True means that xdg-open was started, not that a browser showed the page; its exit status is
    // not looked at.
    return true;
}

bool OpenEngineFile(const std::string& path)
{
    if (path.empty())
        return false;
    if (!SpawnXdgOpen(path))
    {
        ErrorString("Could not start xdg-open to open a file");
        return false;
    }
    return true;
}

// The name must stay a single file name inside the plug-in folder, so separators and ".." are
// refused anywhere in it, even in "a..b". An embedded zero would cut the path short once it is
// passed on as a C string.
bool IsSafePluginName(const std::string& name)
{
    return !name.empty() && name.find('/') == std::string::npos && name.find("..") == std::string::npos &&
           name.find('\0') == std::string::npos;
}

std::string GetPluginFolder(bool contentsLayout)
{
    return AppendPathName(GetApplicationPath(), contentsLayout ? "Contents/Plugins" : "Plugins");
}

std::string GetApplicationNativeLibsPath()
{
    const std::string contents = GetPluginFolder(true);
    // The plain folder wins when both exist, and is also the answer when neither does, so the
    // result may name a folder that is not there.
    if (!IsDirectoryCreated(GetPluginFolder(false)) && IsDirectoryCreated(contents))
        return contents;
    return GetPluginFolder(false);
}

// Returns an empty string, not null, when nothing is found. The text lives in one static that the
// next call overwrites, so copy it before searching again, and do not call this from two threads
// at once.
const char* FindPluginExecutable(const std::string& name)
{
    static std::string found;
    found.clear();
    if (!IsSafePluginName(name))
    {
        ErrorString(("Refused the plug-in name " + name).c_str());
        return found.c_str();
    }
    // The plain layout is searched first, then "Contents/Plugins"; the first existing file wins.
    for (bool contents : {false, true})
    {
        const std::string candidate = AppendPathNameExtension(AppendPathName(GetPluginFolder(contents), name), "so");
        if (IsFileCreated(candidate))
        {
            found = candidate;
            break;
        }
    }
    return found.c_str();
}
