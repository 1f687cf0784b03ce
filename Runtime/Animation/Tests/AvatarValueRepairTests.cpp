// Stored human values the humanoid passes cannot use, repaired as the avatar
// is read.
#include "Runtime/Animation/Tests/AvatarTestSupport.h"
#include "Tests/Support/LogMessageCapture.h"

#include <gtest/gtest.h>

#include <limits>

using namespace AvatarTest;

namespace
{
class AvatarValueRepair : public AvatarFixture
{
};
} // namespace

TEST_F(AvatarValueRepair, AHumanScaleThatIsNotFiniteOrHugeIsRepairedWithAWarning)
{
    const float inf = std::numeric_limits<float>::infinity();
    // Values that are not finite fall back to a scale of 1, while finite ones are clamped to a
    // magnitude of 1e6 with their sign kept: 3e38 reads as 1e6 and -3e38 as -1e6.
    const struct
    {
        float stored, read;
    } rows[] = {
        {std::numeric_limits<float>::quiet_NaN(), 1.0f}, {inf, 1.0f}, {-inf, 1.0f}, {3e38f, 1e6f}, {-3e38f, -1e6f},
    };
    Avatar& avatar = Humanoid(false);
    // The cast removes const so that the test can plant a value in the avatar itself, which
    // WriteAvatar then stores.
    kinemar::human::Human& human = *const_cast<kinemar::animation::AvatarConstant&>(*avatar.GetAsset()).m_Human;
    const float sound = human.m_Scale;
    for (const auto& row : rows)
    {
        human.m_Scale = row.stored;
        const Bytes bytes = WriteAvatar(avatar);
        // The swap flag goes to writer and reader alike, so the repair is checked in both stored
        // forms. The unswapped bytes are written once, before the loop.
        for (bool swap : {false, true})
        {
            // A capture per read keeps the count below to this read's own warnings.
            LogMessageCapture log;
            Avatar& read = NewAvatar("Scaled");
            ReadAvatar(read, swap ? WriteAvatar(avatar, true) : bytes, swap);
            ASSERT_TRUE(read.IsHuman()) << row.stored;
            EXPECT_EQ(read.GetHumanScale(), row.read) << row.stored;
            const std::vector<std::string> warnings = log.MessagesOfType(kLogTypeWarning);
            // This has to stop the test on a mismatch, since the next line indexes the first
            // warning.
            ASSERT_EQ(warnings.size(), 1u) << row.stored;
            EXPECT_NE(warnings[0].find("human scale"), std::string::npos) << warnings[0];
        }
    }

    // The setup pose's scale reads back as it was, without a word.
    human.m_Scale = sound;
    const Bytes bytes = WriteAvatar(avatar);
    LogMessageCapture quiet;
    Avatar& read = NewAvatar("Sound");
    ReadAvatar(read, bytes);
    EXPECT_EQ(read.GetHumanScale(), sound);
    EXPECT_TRUE(quiet.Empty()) << quiet.Last();
}

// The twist, stretch and feet-spacing settings: the IK stretches a limb by
// 1 + stretch and moves the feet by the spacing times the human scale, so a
// stored NaN or 3e38 made every humanoid pose on the avatar NaN.
TEST_F(AvatarValueRepair, HumanSettingsThatAreNotFiniteOrHugeAreRepairedWithAWarning)
{
    Avatar& avatar = Humanoid(false);
    kinemar::human::Human& human = *const_cast<kinemar::animation::AvatarConstant&>(*avatar.GetAsset()).m_Human;
    struct Setting
    {
        // A pointer to member lets one loop plant, read back and restore each setting.
        float kinemar::human::Human::*field;
        float fallback;
    } const settings[] = {
        {&kinemar::human::Human::m_ArmTwist, 0.5f},    {&kinemar::human::Human::m_ForeArmTwist, 0.5f},
        {&kinemar::human::Human::m_UpperLegTwist, 0.5f}, {&kinemar::human::Human::m_LegTwist, 0.5f},
        {&kinemar::human::Human::m_ArmStretch, 0.05f}, {&kinemar::human::Human::m_LegStretch, 0.05f},
        {&kinemar::human::Human::m_FeetSpacing, 0.0f},
    };
    for (const Setting& setting : settings)
    {
        const float sound = human.*setting.field;
        // NaN and negative infinity take the setting's own fallback, 3e38 is clamped to 1e6, and
        // 0.25 must come through untouched.
        for (const auto& [stored, read] : {std::pair<float, float>{std::numeric_limits<float>::quiet_NaN(), setting.fallback},
                                          {-std::numeric_limits<float>::infinity(), setting.fallback},
                                          {3e38f, 1e6f},
                                          {0.25f, 0.25f}})
        {
            human.*setting.field = stored;
            LogMessageCapture log;
            Avatar& copy = NewAvatar("Tuned");
            ReadAvatar(copy, WriteAvatar(avatar));
            ASSERT_TRUE(copy.IsHuman());
            EXPECT_EQ(read, copy.GetHuman()->*setting.field) << stored;
            // NaN equals nothing, so its row expects one warning like the other repaired rows;
            // only 0.25, read as stored, expects none.
            EXPECT_EQ(stored == read ? 0u : 1u, log.MessagesOfType(kLogTypeWarning).size()) << stored;
        }
        // With the built value back, the next setting is tested with no planted value left in the
        // others.
        human.*setting.field = sound;
    }
}
