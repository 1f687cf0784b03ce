// The level's lightmap settings: defaults, stored form, the texture table,
// the append limit and the forward dual-lightmap rule; light probe groups.

#include "Runtime/Camera/LightProbeGroup.h"
#include "Runtime/Camera/LightmapSettings.h"

#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Graphics/Transform/Tests/SceneTestSupport.h"
#include "Runtime/Misc/Tests/StreamedObjectBytes.h"
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Tests/Support/LogMessageCapture.h"
#include "Tools/GfxDeviceRecorder/RecordingGfxDevice.h"

#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

namespace
{
// Lightmap settings and light probe groups are produced against a recording graphics device, so no
// real one is needed. Make creates each object and notes its instance ID, and TearDown destroys
// them by that list. Most tests put recognisable sets in through the setters, then read them back
// through getters, the texture table, the streamed bytes or the type tree. The device has to be in
// place before the first Make and stay until the last object is gone.
class LightmapSettingsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        StartSceneForTests();
        SetGfxDevice(&device);
        SetRealGfxDevice(&device);
        settings = Make<LightmapSettings>();
    }
    void TearDown() override
    {
        // Objects go in reverse order of creation, and before the device is unset, because
        // textures may still need it to release their IDs. The lookup skips an object that a test
        // has already destroyed.
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            if (Object* object = Object::IDToPointer(*it))
                DestroySingleObject(object);
        SetGfxDevice(nullptr);
        SetRealGfxDevice(nullptr);
    }

    template<class T> T* Make()
    {
        T* object = static_cast<T*>(Object::Produce(T::GetClassIDStatic(), 0, kMemBaseObject, kCreateObjectDefault));
        made.push_back(object->GetInstanceID());
        return object;
    }

    // Sets of one texture each (no indirect map), distinguishable by instance ID.
    static std::vector<LightmapData> Sets(int count, int firstID = 1000)
    {
        // Sets(2) yields the IDs 1000 and 1002. No objects exist behind these IDs; they serve only
        // to tell sets apart.
        std::vector<LightmapData> sets(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            sets[size_t(i)].m_Lightmap.SetInstanceID(firstID + 2 * i);
        return sets;
    }

    RecordingGfxDevice device;
    LightmapSettings* settings = nullptr;
    // Instance IDs rather than pointers, so an object that is already gone can be detected.
    std::vector<int> made;
};
} // namespace

TEST_F(LightmapSettingsTest, ADefaultManagerIsInDualModeWithoutLightmapsOrProbes)
{
    EXPECT_EQ(kDualLightmapsMode, settings->GetLightmapsMode());
    EXPECT_TRUE(settings->GetLightmaps().empty());
    EXPECT_EQ(0, settings->GetLightmapTexturesCount());
    EXPECT_EQ(0, settings->GetLightProbesInstanceID());
    EXPECT_EQ(nullptr, settings->GetLightProbes());
    EXPECT_EQ(0, settings->GetBakedColorSpace());
    EXPECT_FALSE(settings->GetUseDualLightmapsInForward());
}

TEST_F(LightmapSettingsTest, StoredFormRoundTripsAndDeclaresItsFieldsInOrder)
{
    settings->SetLightProbesInstanceID(42);
    std::vector<LightmapData> sets = Sets(2);
    sets[1].m_IndirectLightmap.SetInstanceID(77);
    sets[1].m_ThirdLightmap.SetInstanceID(99); // never stored
    settings->SetLightmaps(sets);
    settings->SetLightmapsMode(kDirectionalLightmapsMode);
    settings->SetBakedColorSpace(1);
    // In directional mode the getter reports false whatever is stored, so here the flag shows up
    // only in the byte count and the type tree.
    settings->SetUseDualLightmapsInForward(true);

    // The sum is 13 ints and the padded flag, 52 + 4 = 56 bytes. Each set counts two references,
    // not three, because the third lightmap isn't written.
    const std::vector<std::uint8_t> bytes = WriteStreamedObject(*settings);
    // Probes (2 ints), count, two sets (4 ints each), mode, colour space, the flag aligned to four.
    EXPECT_EQ(size_t(4 * (2 + 1 + 8 + 2) + 4), bytes.size());

    // A fresh object starts in dual mode with no sets, so the values checked below can only come
    // from the bytes.
    LightmapSettings* read = Make<LightmapSettings>();
    ReadStreamedObject(*read, bytes);
    EXPECT_EQ(42, read->GetLightProbesInstanceID());
    ASSERT_EQ(2u, read->GetLightmaps().size());
    EXPECT_EQ(1002, read->GetLightmaps()[1].m_Lightmap.GetInstanceID());
    EXPECT_EQ(77, read->GetLightmaps()[1].m_IndirectLightmap.GetInstanceID());
    // The source held 99 here; reading leaves the default 0.
    EXPECT_EQ(0, read->GetLightmaps()[1].m_ThirdLightmap.GetInstanceID());
    EXPECT_EQ(kDirectionalLightmapsMode, read->GetLightmapsMode());
    EXPECT_EQ(1, read->GetBakedColorSpace());

    // The proxy records names and types instead of data, which pins the field order that stored
    // levels depend on.
    TypeTree tree;
    ProxyTransfer proxy(tree, 0, settings, int(sizeof(LightmapSettings)));
    settings->VirtualRedirectTransfer(proxy);
    EXPECT_STREQ("LightmapSettings", tree.m_Type.c_str());
    const char* expected[][2] = {{"m_LightProbes", "PPtr<LightProbes>"}, {"m_Lightmaps", "vector"},
                                 {"m_LightmapsMode", "int"}, {"m_BakedColorSpace", "int"},
                                 {"m_UseDualLightmapsInForward", "bool"}};
    ASSERT_EQ(5u, tree.m_Children.size());
    int index = 0;
    for (const TypeTree& child : tree.m_Children)
    {
        EXPECT_STREQ(expected[index][0], child.m_Name.c_str());
        EXPECT_STREQ(expected[index][1], child.m_Type.c_str());
        ++index;
    }
    // The second child is m_Lightmaps: the vector node holds an Array node, whose last child
    // describes one element.
    const TypeTree& array = std::next(tree.m_Children.begin())->m_Children.front();
    EXPECT_STREQ("Array", array.m_Type.c_str());
    const TypeTree& element = array.m_Children.back();
    EXPECT_STREQ("data", element.m_Name.c_str());
    EXPECT_STREQ("LightmapData", element.m_Type.c_str());
    ASSERT_EQ(2u, element.m_Children.size());
    EXPECT_STREQ("m_Lightmap", element.m_Children.front().m_Name.c_str());
    EXPECT_STREQ("PPtr<Texture2D>", element.m_Children.front().m_Type.c_str());
    EXPECT_STREQ("m_IndirectLightmap", element.m_Children.back().m_Name.c_str());
}

TEST_F(LightmapSettingsTest, TheTextureTableHoldsDeviceIDsAndZeroForMissingTextures)
{
    Texture2D* lightmap = Make<Texture2D>();
    Texture2D* indirect = Make<Texture2D>();
    // Zero marks a missing texture in the table, so the comparisons below mean something only if a
    // real texture has another ID.
    ASSERT_NE(0, lightmap->GetTextureID().m_ID);
    std::vector<LightmapData> sets(2);
    sets[0].m_Lightmap = PPtr<Texture2D>(lightmap);
    sets[0].m_IndirectLightmap = PPtr<Texture2D>(indirect);
    // An ID that no object answers to has to give zero in the table, just like an unset reference.
    sets[1].m_Lightmap.SetInstanceID(123456); // gone
    settings->SetLightmaps(sets);

    // The count is in sets, while the table holds three entries per set: set s, texture k is at 3
    // * s + k. Two sets fill entries 0 to 5, and entry 3 is the lightmap that is gone.
    ASSERT_EQ(2, settings->GetLightmapTexturesCount());
    const TextureID* table = settings->GetLightmapTextures();
    EXPECT_EQ(lightmap->GetTextureID(), table[0]);
    EXPECT_EQ(indirect->GetTextureID(), table[1]);
    EXPECT_EQ(0, table[2].m_ID) << "the third texture is never set";
    for (int i = 3; i < 6; ++i)
        EXPECT_EQ(0, table[i].m_ID) << i;

    settings->ClearLightmaps();
    EXPECT_EQ(0, settings->GetLightmapTexturesCount());
}

TEST_F(LightmapSettingsTest, AppendingStopsAtTheLimitWithAnError)
{
    // The rows lie around the limit: 253 + 1 just fits, 250 + 10 has room for 4, and 254 + 1 has
    // room for none but still reports an error. Adding nothing is silent.
    const struct
    {
        int present;
        int added;
        int expectedSize;
        const char* error; // null: none
    } cases[] = {
        {0, 3, 3, nullptr},
        {253, 1, 254, nullptr},
        {250, 10, 254, "Can't append 10 lightmaps, since that would exceed the 254 lightmaps limit. Appending only 4 lightmaps."},
        {254, 1, 254, "Can't append 1 lightmaps, since that would exceed the 254 lightmaps limit. Appending only 0 lightmaps."},
        {3, 0, 3, nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.present << " + " << c.added);
        // Present IDs start at 1000 and added ones at 5000. Even 254 present sets end at 1506, so
        // the two ranges can't overlap.
        settings->SetLightmaps(Sets(c.present));
        LogMessageCapture log;
        settings->AppendLightmaps(Sets(c.added, 5000));
        ASSERT_EQ(size_t(c.expectedSize), settings->GetLightmaps().size());
        // The texture count has to follow the list after an append too, including one that was cut
        // short.
        EXPECT_EQ(c.expectedSize, settings->GetLightmapTexturesCount());
        const std::vector<std::string> errors = log.MessagesOfType(kLogTypeError);
        if (c.error == nullptr)
        {
            EXPECT_TRUE(errors.empty());
        }
        else
        {
            ASSERT_EQ(1u, errors.size());
            // Position 0 means the message starts with this text; the warning about the objects
            // concerned is looked for separately, since it comes later in the same message.
            EXPECT_EQ(0u, errors[0].find(c.error)) << errors[0];
            EXPECT_NE(std::string::npos, errors[0].find("Objects that use lightmaps past that limit won't get proper lightmaps."));
        }
        // The first added sets come first, right after the present ones.
        if (c.expectedSize > c.present)
        {
            // Rows that append nothing, 254 + 1 and 3 + 0, are left out because index c.present
            // would be past the end.
            EXPECT_EQ(5000, settings->GetLightmaps()[size_t(c.present)].m_Lightmap.GetInstanceID());
        }
        if (c.present > 0)
        {
            EXPECT_EQ(1000, settings->GetLightmaps()[0].m_Lightmap.GetInstanceID());
        }
    }
}

TEST_F(LightmapSettingsTest, DualLightmapsInForwardOnlyInDualMode)
{
    // The getter combines the stored flag with the mode: a stored true counts in dual mode and
    // reads as false in the other two, and dual mode alone doesn't turn it on.
    const struct
    {
        int mode;
        bool stored;
        bool expected;
    } cases[] = {{kSingleLightmapsMode, true, false},      {kDualLightmapsMode, true, true},
                 {kDirectionalLightmapsMode, true, false}, {kDualLightmapsMode, false, false}};
    for (const auto& c : cases)
    {
        settings->SetLightmapsMode(c.mode);
        settings->SetUseDualLightmapsInForward(c.stored);
        EXPECT_EQ(c.expected, settings->GetUseDualLightmapsInForward()) << c.mode << " " << c.stored;
    }
}

TEST_F(LightmapSettingsTest, ModeNamesGuardStoredModesOutsideTheTable)
{
    EXPECT_STREQ("Single Lightmaps", LightmapSettings::GetLightmapsModeName(0));
    EXPECT_STREQ("Directional Lightmaps", LightmapSettings::GetLightmapsModeName(2));
    // A stored mode can be an arbitrary int, so values below and far above the table have to give
    // a name instead of indexing it.
    EXPECT_STREQ("Unknown", LightmapSettings::GetLightmapsModeName(-1));
    EXPECT_STREQ("Unknown", LightmapSettings::GetLightmapsModeName(1 << 20));
}

TEST_F(LightmapSettingsTest, LightProbeGroupsStoreOnlyTheBehaviourFields)
{
    // Class 220 is checked by number because stored objects name their class by it.
    EXPECT_STREQ("LightProbeGroup", Object::ClassIDToString(220).c_str());
    EXPECT_EQ(ClassID(Behaviour), Object::GetSuperClassID(220));
    LightProbeGroup* group = Make<LightProbeGroup>();
    TypeTree tree;
    // The tree lists what a transfer visits, so a field the group added of its own would appear as
    // a third child.
    ProxyTransfer proxy(tree, 0, group, int(sizeof(LightProbeGroup)));
    group->VirtualRedirectTransfer(proxy);
    EXPECT_STREQ("LightProbeGroup", tree.m_Type.c_str());
    ASSERT_EQ(2u, tree.m_Children.size()); // the game object, the enabled flag
    EXPECT_STREQ("m_Enabled", tree.m_Children.back().m_Name.c_str());
}
