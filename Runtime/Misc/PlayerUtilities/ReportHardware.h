#pragma once
// The hardware report: once per user account, when the graphics device has
// just started, the player posts facts about the machine and the game as a
// form to the statistics endpoint. Fire and forget: nothing reads the answer,
// and a global preference remembers that the report was sent, so no player
// of this engine on the account sends it again.
//
// The endpoint's host and the text that opens the hash input are settings.
// With no host (the default) nothing is sent and nothing is remembered.
// Posts go through HardwareReportTransport: plain downloads unless a test
// installs another (WWWHardwareReportTransport.h). Main
// thread.

#include <string>

class WWW;

// What the report needs of the download system: a form post whose answer
// nobody reads, and the release of the download object it returns.
class HardwareReportTransport
{
public:
    virtual ~HardwareReportTransport() {}
    // Null when the post could not be started.
    virtual WWW* Post(const std::string& url, const std::string& body, const std::string& contentType) = 0;
    virtual void Release(WWW* download) = 0;
};
void SetHardwareReportTransport(HardwareReportTransport* transport);

struct HardwareReportSettings
{
    // Host (and optional port) of the statistics endpoint; empty: no report.
    std::string host;
    // The fixed 28-character text that opens the hash input.
    std::string hashPrefix = "TovixHardwareStatistics-2014";
};
// A host with characters other than letters, digits, '.', '-' and ':' is
// refused with an error and the previous settings stay.
bool SetHardwareReportSettings(const HardwareReportSettings& settings);
const HardwareReportSettings& GetHardwareReportSettings();

// The facts the form carries, in form order.
struct HardwareReportFacts
{
    std::string os, cpu, gfxName, gfxVendor, gfxVersion, gfxDriver;
    int cpuCount = 0;
    int ramMB = 0;
    int vramMB = 0;
    int screenWidth = 0, screenHeight = 0;
    int platform = 0;
    int flags = 0;
    std::string appId;
    std::string engineVersion;
    std::string build;
};
HardwareReportFacts CollectHardwareReportFacts();
// The form body, hash included.
std::string BuildHardwareReportBody(const HardwareReportFacts& facts, const std::string& hashPrefix);
// MD5 of prefix, os, cpu, gfxname, gfxvendor and gfxversion, 32 lower-case hex digits.
std::string ComputeHardwareReportHash(const HardwareReportFacts& facts, const std::string& hashPrefix);

// Form encoding of one value: a space becomes "+"; control bytes, bytes above
// 126 and the characters @&;:<>=?"'/\!#%+ become "%" and two lower-case hex
// digits.
std::string EscapeFieldString(const std::string& value);

class HardwareInfoReporter
{
public:
    void ReportHardwareInfo();
    // Releases the download object without waiting for it.
    void Shutdown();
    bool HasPendingPost() const { return m_Download != nullptr; }

private:
    WWW* m_Download = nullptr;
};

extern HardwareInfoReporter s_HardwareInfoReport;
