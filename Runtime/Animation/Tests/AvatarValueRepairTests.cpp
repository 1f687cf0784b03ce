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
    const struct
    {
        float stored, read;
    } rows[] = {
        {std::numeric_limits<float>::quiet_NaN(), 1.0f}, {inf, 1.0f}, {-inf, 1.0f}, {3e38f, 1e6f}, {-3e38f, -1e6f},
    };
    Avatar& avatar = Humanoid(false);
    kinemar::human::Human& human = *const_cast<kinemar::animation::AvatarConstant&>(*avatar.GetAsset()).m_Human;
    const float sound = human.m_Scale;
    for (const auto& row : rows)
    {
        human.m_Scale = row.stored;
        const Bytes bytes = WriteAvatar(avatar);
        for (bool swap : {false, true})
        {
            LogMessageCapture log;
            Avatar& read = NewAvatar("Scaled");
            ReadAvatar(read, swap ? WriteAvatar(avatar, true) : bytes, swap);
            ASSERT_TRUE(read.IsHuman()) << row.stored;
            EXPECT_EQ(read.GetHumanScale(), row.read) << row.stored;
            const std::vector<std::string> warnings = log.MessagesOfType(kLogTypeWarning);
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
