// The input block of the reproduction log, as the manager writes and reads it.

#include "Runtime/Input/Tests/InputTestSupport.h"

#include "Runtime/Graphics/Screen/ScreenManager.h"
#include <sstream>

namespace
{
// Keeps two axes, so the axis line of a block is just two pairs of value and raw value.
class InputLog : public InputFixture
{
protected:
    void SetUp() override
    {
        InputFixture::SetUp();
        input->GetAxes().resize(2);
    }
    // Not a pure read: writing also rounds the manager's axis values to what was stored.
    std::string Write()
    {
        std::ostringstream out;
        input->WriteLog(out);
        return out.str();
    }
    // Line `index` (0 = the tag) of a block.
    static std::string Line(const std::string& block, int index)
    {
        std::istringstream in(block);
        std::string line;
        for (int i = 0; i <= index; ++i)
            std::getline(in, line);
        return line;
    }
};
} // namespace

TEST_F(InputLog, TheManagerInstallsItselfForTheLog)
{
    EXPECT_EQ(static_cast<ReproductionInput*>(input), GetReproductionInput());
    DestroyAllObjectsForTests();
    EXPECT_EQ(nullptr, GetReproductionInput());
}

TEST_F(InputLog, ValuesAreStoredInThousandthsAndTheRecordingGoesOnWithThem)
{
    struct Case
    {
        // The value is written times 1000 as a whole number, then replaced by that number / 1000.
        // Halves are not symmetric: 0.0005 is stored as 1, but -0.0005 as 0.
        float value;
        const char* stored;
        float continued;
    } cases[] = {{0.0005f, "1", 0.001f},   {-0.0005f, "0", 0.0f},     {-0.001f, "-1", -0.001f},
                 {-0.0015f, "-2", -0.002f}, {1.0f, "1000", 1.0f},     {-1.0f, "-1000", -1.0f},
                 {0.12345f, "123", 0.123f}};
    for (const Case& c : cases)
    {
        input->GetAxes()[0].value = c.value;
        input->GetAxes()[0].rawValue = 0.0f;
        input->GetAxes()[1].value = 0.0f;
        EXPECT_EQ(std::string(c.stored) + " 0 0 0 ", Line(Write(), 1)) << c.value;
        EXPECT_EQ(c.continued, input->GetAxes()[0].value) << c.value;
    }
}

TEST_F(InputLog, AFrameWithNoInputAndAFullOne)
{
    EXPECT_EQ("Input\n0 0 0 0 \n0 \n0 \n0 \n0 0 0 0 0 0 0 0\n0\n1 ", Write());

    input->SetKeyState(StringToKey("a"), true);
    input->SetKeyState(569, true);
    // Pressed and released before the block is written, so 32 appears among the down and up edges
    // but not among the held keys.
    input->SetKeyState(StringToKey("space"), true);
    input->SetKeyState(StringToKey("space"), false);
    input->SetMouseDelta(1.5f, -2.0f);
    input->AddScrollDelta(0.0f, 3.0f);
    input->SetMousePosition(320.0f, 200.25f);
    input->AppendInputString("h\xc3\xa9");
    // Key lists start with their count and run in code order, not press order. Text is a count and
    // then signed bytes: 0xc3 is 195 - 256 = -61 and 0xa9 is 169 - 256 = -87. The axes stay 0
    // because no Frame() has run.
    EXPECT_EQ("Input\n0 0 0 0 \n2 97 569 \n3 32 97 569 \n1 32 \n1500 -2000 0 3000 320000 200250 0 0\n"
              "3 104 -61 -87\n1 ",
              Write());
}

TEST_F(InputLog, RecordReplayAndRecordAgainGiveTheSameBytes)
{
    input->GetAxes()[0].value = 0.12345f;
    input->GetAxes()[1].rawValue = -1.0f;
    input->SetKeyState(StringToKey("left ctrl"), true);
    input->SetKeyState(StringToKey("mouse 1"), true);
    input->SetMouseDelta(-3.21f, 0.5f);
    input->SetMousePosition(10.0f, 20.0f);
    input->AppendInputString("typed");
    const std::string recorded = Write();

    input->ResetInputAxes();
    input->InputEndFrame();
    input->SetKeyState(StringToKey("z"), true); // live input the replay overwrites
    std::istringstream in(recorded);
    input->ReadLog(in, 6);
    EXPECT_EQ(0.123f, input->GetAxes()[0].value);
    EXPECT_TRUE(input->GetKey(StringToKey("left ctrl")));
    EXPECT_FALSE(input->GetKey(StringToKey("z")));
    EXPECT_EQ("typed", input->GetInputString());
    // Works because the first write already rounded the axis values: 0.123 is stored as 123 again.
    EXPECT_EQ(recorded, Write());
}

TEST_F(InputLog, TheLastFieldOfNewerLogsAllowsCursorLock)
{
    ScreenManager screen;
    SetScreenManager(&screen);
    struct Case
    {
        // The field is read from version 5 on. A version 4 block ends before it, and the cursor
        // lock stays allowed.
        int version;
        const char* field;
        bool allowed;
    } cases[] = {{6, "0 ", false}, {5, "1 ", true}, {5, "0 ", false}, {4, "", true}};
    for (const Case& c : cases)
    {
        // Restores the permission that the previous case may have taken away.
        screen.SetAllowCursorLock(true);
        std::istringstream in(std::string("Input\n0 0 0 0 \n0 \n0 \n0 \n0 0 0 0 0 0 0 0\n0\n") + c.field);
        input->ReadLog(in, c.version);
        EXPECT_EQ(c.allowed, screen.GetAllowCursorLock()) << c.version << " " << c.field;
    }
    // `screen` is a local, so the global pointer must be cleared before it goes out of scope.
    SetScreenManager(nullptr);
}
