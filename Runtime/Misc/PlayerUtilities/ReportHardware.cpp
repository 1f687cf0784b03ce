#include "Runtime/Misc/PlayerUtilities/ReportHardware.h"
#include "Runtime/Misc/PlayerUtilities/WWWHardwareReportTransport.h"

#include "Runtime/File/GlobalPreferences.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Screen/ScreenManager.h"
#include "Runtime/Misc/MiscCore/BuildSettings.h"
#include "Runtime/Misc/MiscCore/CPUInfo.h"
#include "Runtime/Misc/MiscCore/PlayerSettings.h"
#include "Runtime/Misc/MiscCore/ReproductionLog.h"
#include "Runtime/Misc/MiscCore/SystemInfo.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PlatformServices.h"
#include "Runtime/Utilities/Word.h"

#include <cstdio>
#include <cstring>

HardwareInfoReporter s_HardwareInfoReport;

namespace
{
const char* const kStatsDoneKey = "StandaloneStatsDone";
const char* const kFormContentType = "application/x-www-form-urlencoded";

HardwareReportTransport* gTransport = &GetWWWHardwareReportTransport();

HardwareReportSettings& Settings()
{
    static HardwareReportSettings settings;
    return settings;
}

bool IsValidHost(const std::string& host)
{
    for (char c : host)
    {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                        c == '-' || c == ':';
        if (!ok)
            return false;
    }
    return true;
}

// Bits of the form's "flags": the build, the processor's instruction sets and
// two device features.
int CollectFlags()
{
    int flags = (1 << 6) | (1 << 7);
    const BuildSettings* build = GetBuildSettingsPtr();
    if (build && build->isDebugBuild)
        flags |= 1 << 0; // a development build
    if (sizeof(void*) == 8)
        flags |= 1 << 1; // a 64-bit player
    const struct
    {
        bool supported;
        int bit;
    } features[] = {
        {CPUInfo::m_IsSSE41Supported, 8}, {CPUInfo::m_IsSSE42Supported, 9},
        {CPUInfo::m_IsAVXSupported, 10},  {CPUInfo::m_IsSSE3Supported, 12},
        {CPUInfo::m_IsSupplementalSSE3Supported, 13}, {CPUInfo::m_IsAVX2Supported, 14},
        {CPUInfo::m_IsAVX512Supported, 15}, {CPUInfo::m_IsFP16CSupported, 16},
        {CPUInfo::m_IsFMASupported, 17}, {gGraphicsCaps.hasNativeDepthTexture, 24},
        {gGraphicsCaps.hasNativeShadowMap, 25},
    };
    for (const auto& feature : features)
        if (feature.supported)
            flags |= 1 << feature.bit;
    return flags;
}

void AppendField(std::string& body, const char* key, const std::string& value)
{
    body += key;
    body += EscapeFieldString(value);
}

void AppendField(std::string& body, const char* key, int value)
{
    body += key;
    body += std::to_string(value);
}
} // namespace

void SetHardwareReportTransport(HardwareReportTransport* transport) { gTransport = transport; }

bool SetHardwareReportSettings(const HardwareReportSettings& settings)
{
    if (!IsValidHost(settings.host))
    {
        ErrorString(("The hardware report host '" + settings.host + "' is not a host name; ignored").c_str());
        return false;
    }
    Settings() = settings;
    return true;
}

const HardwareReportSettings& GetHardwareReportSettings() { return Settings(); }

std::string EscapeFieldString(const std::string& value)
{
    static const char kReserved[] = "@&;:<>=?\"'/\\!#%+";
    static const char kHex[] = "0123456789abcdef";
    std::string escaped;
    escaped.reserve(value.size());
    for (unsigned char c : value)
    {
        if (c == ' ')
            escaped += '+';
        else if (c < 32 || c > 126 || std::strchr(kReserved, c))
        {
            escaped += '%';
            escaped += kHex[c >> 4];
            escaped += kHex[c & 15];
        }
        else
            escaped += char(c);
    }
    return escaped;
}

HardwareReportFacts CollectHardwareReportFacts()
{
    HardwareReportFacts facts;
    facts.os = systeminfo::GetOperatingSystem();
    facts.cpu = systeminfo::GetProcessorType();
    facts.gfxName = gGraphicsCaps.rendererName;
    facts.gfxVendor = gGraphicsCaps.vendorName;
    facts.gfxVersion = gGraphicsCaps.versionSummary;
    facts.gfxDriver = gGraphicsCaps.driverText;
    facts.cpuCount = systeminfo::GetProcessorCount();
    facts.ramMB = systeminfo::GetPhysicalMemoryMB();
    facts.vramMB = int(gGraphicsCaps.videoMemoryMB);
    if (ScreenManager* screen = GetScreenManagerPtr())
    {
        const ScreenManager::Resolution mode = screen->GetCurrentResolution();
        facts.screenWidth = mode.width;
        facts.screenHeight = mode.height;
    }
    facts.platform = int(systeminfo::GetRuntimePlatform());
    facts.flags = CollectFlags();
    if (const PlayerSettings* player = GetPlayerSettingsPtr())
        facts.appId = player->companyName + "." + player->productName;
    else
        facts.appId = ".";
    facts.engineVersion = kEngineVersionString;
    const BuildSettings* build = GetBuildSettingsPtr();
    facts.build = build ? build->m_Version : std::string("0.0.0");
    return facts;
}

std::string ComputeHardwareReportHash(const HardwareReportFacts& facts, const std::string& hashPrefix)
{
    const std::string input = hashPrefix + facts.os + facts.cpu + facts.gfxName + facts.gfxVendor + facts.gfxVersion;
    unsigned char digest[16] = {};
    ComputeMD5Hash(reinterpret_cast<const unsigned char*>(input.data()), input.size(), digest);
    return BytesToHexString(digest, sizeof(digest));
}

std::string BuildHardwareReportBody(const HardwareReportFacts& facts, const std::string& hashPrefix)
{
    char screen[48];
    std::snprintf(screen, sizeof(screen), "%i x %i", facts.screenWidth, facts.screenHeight);
    std::string body;
    AppendField(body, "os=", facts.os);
    AppendField(body, "&cpu=", facts.cpu);
    AppendField(body, "&gfxname=", facts.gfxName);
    AppendField(body, "&gfxvendor=", facts.gfxVendor);
    AppendField(body, "&gfxversion=", facts.gfxVersion);
    AppendField(body, "&gfxdriver=", facts.gfxDriver);
    AppendField(body, "&cpucount=", facts.cpuCount);
    AppendField(body, "&ram=", facts.ramMB);
    AppendField(body, "&vram=", facts.vramMB);
    AppendField(body, "&screen=", std::string(screen));
    AppendField(body, "&platform=", facts.platform);
    AppendField(body, "&flags=", facts.flags);
    body += "&hash=" + ComputeHardwareReportHash(facts, hashPrefix);
    AppendField(body, "&appId=", facts.appId);
    // The build text comes from the game's content: escaped like the rest,
    // so it cannot add fields of its own.
    AppendField(body, "&tovix=", facts.engineVersion);
    AppendField(body, "&build=", facts.build);
    return body;
}

void HardwareInfoReporter::ReportHardwareInfo()
{
    const HardwareReportSettings& settings = Settings();
    if (settings.host.empty() || !gTransport)
        return; // nowhere to send it, or nothing to send it with
    if (RunningReproduction() || !IsHumanControllingUs() || GetGlobalBoolPreference(kStatsDoneKey, false))
        return;
    // Marked before sending: a failed post is not retried.
    SetGlobalBoolPreference(kStatsDoneKey, true);

    const std::string body = BuildHardwareReportBody(CollectHardwareReportFacts(), settings.hashPrefix);
    if (m_Download)
        gTransport->Release(m_Download);
    m_Download = gTransport->Post("http://" + settings.host + "/HWStats.cgi", body, kFormContentType);
}

void HardwareInfoReporter::Shutdown()
{
    if (m_Download && gTransport)
        gTransport->Release(m_Download);
    m_Download = nullptr;
}
