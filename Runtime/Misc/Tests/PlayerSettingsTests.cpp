#include "Runtime/Misc/MiscCore/PlayerSettings.h"
#include "Runtime/Misc/Tests/StreamedObjectBytes.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Utilities/PlayerSettingsQueries.h"
#include <cstdint>
#include <string>
#include <vector>

namespace
{
typedef std::vector<std::uint8_t> Bytes;

class Player : public testing::Test
{
protected:
    void SetUp() override
    {
        StartObjectModelForTests();
        settings = Make();
        SetManagerPtrInContext(ManagerContext::kPlayerSettings, settings);
    }
    void TearDown() override { DestroyAllObjectsForTests(); }

    static PlayerSettings* Make()
    {
        return static_cast<PlayerSettings*>(Object::Produce(ClassID(PlayerSettings), 0, kMemBaseObject, kCreateObjectDefault));
    }
    static Bytes Write(PlayerSettings& from) { return WriteStreamedObject(from); }
    static void Read(PlayerSettings& into, const Bytes& bytes) { ReadStreamedObject(into, bytes); }

    PlayerSettings* settings = nullptr;
};
} // namespace

TEST_F(Player, StoredFieldsAreDeclaredInOrderWithTheirAlignment)
{
    TypeTree tree;
    ProxyTransfer proxy(tree, 0, settings, int(sizeof(PlayerSettings)));
    settings->VirtualRedirectTransfer(proxy);
    EXPECT_STREQ("PlayerSettings", tree.m_Type.c_str());
    EXPECT_EQ(3, tree.m_Version);
    ASSERT_EQ(61u, tree.m_Children.size());
    std::vector<const TypeTree*> fields;
    for (const TypeTree& child : tree.m_Children)
        fields.push_back(&child);
    auto field = [&](const char* name) -> const TypeTree& {
        for (const TypeTree* child : fields)
            if (child->m_Name == name)
                return *child;
        ADD_FAILURE() << name;
        return tree;
    };
    EXPECT_STREQ("AndroidProfiler", fields.front()->m_Name.c_str());
    EXPECT_NE(0u, fields.front()->m_MetaFlag & kAlignBytesFlag);
    EXPECT_STREQ("metroEnableLowLatencyPresentationAPI", fields.back()->m_Name.c_str());
    EXPECT_NE(0u, fields.back()->m_MetaFlag & kAlignBytesFlag);
    EXPECT_STREQ("PPtr<Texture2D>", field("defaultCursor").m_Type.c_str());
    EXPECT_STREQ("Vector2f", field("cursorHotspot").m_Type.c_str());
    EXPECT_NE(0u, field("cursorHotspot").m_MetaFlag & 0x200000);
    EXPECT_STREQ("bool", field("Override IPod Music").m_Type.c_str());
    EXPECT_STREQ("bool", field("Prepare IOS For Recording").m_Type.c_str());
    EXPECT_STREQ("unsigned int", field("xboxSpeechDB").m_Type.c_str());
    EXPECT_NE(0u, field("m_Stereoscopic3D").m_MetaFlag & kAlignBytesFlag);
    EXPECT_NE(0u, field("d3d11ForceExclusiveMode").m_MetaFlag & kAlignBytesFlag);
    const TypeTree& ratios = field("m_SupportedAspectRatios");
    EXPECT_STREQ("AspectRatios", ratios.m_Type.c_str());
    const char* ratioNames[] = {"4:3", "5:4", "16:10", "16:9", "Others"};
    ASSERT_EQ(5u, ratios.m_Children.size());
    int index = 0;
    for (const TypeTree& flag : ratios.m_Children)
        EXPECT_STREQ(ratioNames[index++], flag.m_Name.c_str());
}

TEST_F(Player, StoredRecordRoundTripsAndOutOfRangeValuesAreClamped)
{
    settings->companyName = "Firm";
    settings->productName = "Game";
    settings->runInBackground = true;
    settings->xboxSpeechDB = 7;
    settings->m_SupportedAspectRatios.enabled[AspectRatios::k5by4] = false;
    const Bytes stored = Write(*settings);
    EXPECT_EQ(0u, stored.size() % 4);

    PlayerSettings* copy = Make();
    Read(*copy, stored);
    EXPECT_EQ(stored, Write(*copy));
    EXPECT_EQ("Firm", copy->companyName);
    EXPECT_TRUE(copy->runInBackground);
    EXPECT_FALSE(copy->m_SupportedAspectRatios.enabled[AspectRatios::k5by4]);
    EXPECT_EQ("com.Company.ProductName", copy->iPhoneBundleIdentifier);

    const struct { int path, colorSpace, expectedPath, expectedColorSpace; } cases[] = {
        {7, 5, 2, 1}, {-1, -3, 0, 0}, {2, 1, 2, 1}};
    for (const auto& c : cases)
    {
        settings->m_RenderingPath = c.path;
        settings->m_ActiveColorSpace = c.colorSpace;
        Read(*copy, Write(*settings));
        EXPECT_EQ(c.expectedPath, copy->GetRenderingPathRuntime()) << c.path;
        EXPECT_EQ(c.expectedColorSpace, copy->m_ActiveColorSpace) << c.colorSpace;
    }
}

TEST_F(Player, ResolutionsAreOfferedByAspectRatio)
{
    struct Case { int width, height; int cleared; bool expected; };
    const Case cases[] = {
        {1280, 1024, AspectRatios::k5by4, false}, // 5:4 cleared, "Others" set: refused
        {1280, 960, -1, true},
        {1366, 768, -1, true},                     // close enough to 16:9
        {1366, 768, AspectRatios::k16by9, false},  // refused even with "Others" set
        {1024, 600, -1, true},                     // matches none: "Others"
        {1024, 600, AspectRatios::kOthers, false},
        {800, 0, -1, true},
        {800, 0, AspectRatios::kOthers, false},
    };
    for (const Case& c : cases)
    {
        AspectRatios ratios;
        if (c.cleared >= 0)
            ratios.enabled[c.cleared] = false;
        settings->m_SupportedAspectRatios = ratios;
        EXPECT_EQ(c.expected, settings->DoesSupportResolution(c.width, c.height)) << c.width << "x" << c.height;
    }
}

TEST_F(Player, AutoRotationKeepsOneOrientation)
{
    for (int orientation = 1; orientation < 4; ++orientation)
        settings->SetAutoRotationAllowed(orientation, false);
    {
        LogCapture log;
        settings->SetAutoRotationAllowed(0, false);
        EXPECT_NE(std::string::npos, log.Stop().find("all orientations are disabled for auto-rotation. Enabling Portrait"));
        EXPECT_TRUE(settings->GetAutoRotationAllowed(0));
    }
    settings->defaultScreenOrientation = 0;
    settings->SetAutoRotationAllowed(0, false);
    EXPECT_FALSE(settings->GetAutoRotationAllowed(0));

    LogCapture log;
    settings->SetAutoRotationAllowed(4, true);
    EXPECT_FALSE(settings->GetAutoRotationAllowed(-1));
    const std::string text = log.Stop();
    EXPECT_NE(std::string::npos, text.find("orientation out of range, ignoring"));
    EXPECT_NE(std::string::npos, text.find("orientation out of range"));
}

TEST_F(Player, QueriesAnswerFromTheManagerInTheContext)
{
    settings->usePlayerLog = false; // keeps the log channel on standard output
    settings->companyName = "Firm";
    settings->productName = "Game";
    InstallPlayerSettingsQueries();
    EXPECT_TRUE(PlayerSettingsExist());
    EXPECT_FALSE(PlayerSettingsUsePlayerLog());
    EXPECT_EQ("Firm", PlayerSettingsCompanyName());
    EXPECT_EQ("Game", PlayerSettingsProductName());

    // The renderer's colour space follows the validated setting, and is
    // unknown once the settings are gone.
    const bool hadSRGB = gGraphicsCaps.hasSRGBReadWrite;
    for (const bool sRGB : {true, false})
    {
        gGraphicsCaps.hasSRGBReadWrite = sRGB;
        settings->m_ActiveColorSpace = kLinearColorSpace;
        EXPECT_EQ(settings->GetValidatedColorSpace(), int(GetActiveColorSpace())) << sRGB;
        EXPECT_EQ(sRGB ? kLinearColorSpace : kGammaColorSpace, GetActiveColorSpace()) << sRGB;
    }
    gGraphicsCaps.hasSRGBReadWrite = hadSRGB;
    SetManagerPtrInContext(ManagerContext::kPlayerSettings, nullptr);
    EXPECT_EQ(kUninitializedColorSpace, GetActiveColorSpace());
    SetManagerPtrInContext(ManagerContext::kPlayerSettings, settings);
    SetPlayerSettingsQueries(PlayerSettingsQueries());
    SetActiveColorSpaceQuery(nullptr);
}
