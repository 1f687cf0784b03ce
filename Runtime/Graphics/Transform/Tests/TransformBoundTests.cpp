// A stored position or scale too large for the matrices is brought within
// the transform's bound when it is loaded, with a warning naming the game
// object; what a scene really holds is kept.

#include "Runtime/Graphics/Transform/Tests/SceneTestSupport.h"
#include "Runtime/Graphics/Transform/TransformValueLimits.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/LogAssert.h"

#include <gtest/gtest.h>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
// The list is shared by the handler, which can carry no state of its own, and the test, which
// clears it before each check so that one case's lines never count for the next.
std::vector<std::string>& Warnings()
{
    static std::vector<std::string> lines;
    return lines;
}

bool RecordWarning(LogType type, const char* format, va_list args)
{
    // The arguments must be formatted here, as a va_list is good only during the call. Text beyond
    // 1023 characters is cut.
    char text[1024];
    std::vsnprintf(text, sizeof(text), format, args);
    if (type == kLogTypeWarning)
        Warnings().push_back(text);
    return false;
}

bool IsFiniteMatrix(const Matrix4x4f& m)
{
    // isfinite turns down NaN as well as infinity: an overflowed product is infinite, and infinity
    // times 0 or minus infinity then gives NaN.
    for (int i = 0; i < 16; ++i)
        if (!std::isfinite(m.m_Data[i]))
            return false;
    return true;
}
} // namespace

TEST(TransformBound, HugePositionsAndScalesAreBoundedWithAWarningAndTheMatricesStayFinite)
{
    const float big = kMaxTransformComponent;
    struct Case
    {
        const char* name;
        Vector3f position, scale;
        Vector3f expectedPosition, expectedScale;
        bool warned;
    };
    // Each component is bounded on its own and keeps its sign: (1, -3e38, 2) becomes (1, -big, 2).
    // The bound itself still counts as within, so it brings no warning.
    const Case cases[] = {
        {"a far but real position", Vector3f(5e8f, -2e8f, 5e7f), Vector3f(1, 1, 1), Vector3f(5e8f, -2e8f, 5e7f), Vector3f(1, 1, 1), false},
        {"at the bound", Vector3f(big, -big, 0), Vector3f(1, 1, 1), Vector3f(big, -big, 0), Vector3f(1, 1, 1), false},
        {"3e38 position", Vector3f(3e38f, 0, 0), Vector3f(1, 1, 1), Vector3f(big, 0, 0), Vector3f(1, 1, 1), true},
        {"-3e38 position", Vector3f(1, -3e38f, 2), Vector3f(1, 1, 1), Vector3f(1, -big, 2), Vector3f(1, 1, 1), true},
        {"3e38 scale", Vector3f(0, 0, 0), Vector3f(2, 3e38f, 2), Vector3f(0, 0, 0), Vector3f(2, big, 2), true},
        {"-3e38 scale keeps its sign", Vector3f(0, 0, 0), Vector3f(-3e38f, 1, 1), Vector3f(0, 0, 0), Vector3f(-big, 1, 1), true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Under a squashed, turned parent: a child's huge position through
        // the parent's inverse scale is what overflowed.
        Tovix::GameObject& parent = NewGameObject("Squashed");
        // The inverse of 0.0024 is about 417, so 3e38 times it passes the float maximum of about
        // 3.4e38, while 1e9 times it is only about 4.2e11. The rotation is 45 degrees about y,
        // which mixes x and z.
        parent.GetTransform().SetLocalScale(Vector3f(0.0024f, 2.857f, 2.857f));
        parent.GetTransform().SetLocalRotation(Quaternionf(0.0f, 0.38268343f, 0.0f, 0.92387953f));
        Tovix::GameObject& go = NewGameObject("Far Away", &parent.GetTransform());
        Transform& t = go.GetTransform();
        t.SetLocalPosition(c.position);
        t.SetLocalScale(c.scale);

        Warnings().clear();
        // The handler is installed only around the check, so messages from building or destroying
        // the scene are not recorded.
        SetLogEntryHandler(&RecordWarning);
        t.CheckConsistency();
        SetLogEntryHandler(nullptr);

        EXPECT_EQ(c.expectedPosition, t.GetLocalPosition());
        EXPECT_EQ(c.expectedScale, t.GetLocalScale());
        if (c.warned)
        {
            // One warning is expected per transform. The assertion stops the test here if there is
            // none, before element 0 is read.
            ASSERT_EQ(1u, Warnings().size());
            EXPECT_NE(std::string::npos, Warnings()[0].find("game object 'Far Away' has a position or scale beyond 1e+09"))
                << Warnings()[0];
        }
        else
            EXPECT_TRUE(Warnings().empty()) << Warnings()[0];
        t.SetLocalPosition(t.GetLocalPosition()); // the caches follow the repaired values
        EXPECT_TRUE(IsFiniteMatrix(t.GetWorldToLocalMatrix()));
        EXPECT_TRUE(IsFiniteMatrix(t.GetLocalToWorldMatrix()));
        DestroyHierarchy(parent);
    }
}
