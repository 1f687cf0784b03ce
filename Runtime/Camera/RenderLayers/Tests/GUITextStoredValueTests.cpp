// Stored GUI text layout values that would place the text nowhere: repaired
// to their defaults by the load pass.

#include "Runtime/Camera/RenderLayers/Tests/GUITestSupport.h"

#include "Runtime/Graphics/Transform/Tests/StoredFormTestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// The bytes of a text "abc": offset x at 24, y at 28, line spacing at 32,
// tab size at 36.
struct Case
{
    const char* name;
    size_t at;
    float value;
    Vector2f offset;
    float lineSpacing, tabSize;
};
} // namespace

TEST(GUITextStoredValues, NonFiniteLayoutValuesTakeTheirDefaults)
{
    const float nan = std::nanf("");
    const Case cases[] = {
        {"offset x NaN", 24, nan, Vector2f(0, 2), 1.5f, 8},
        {"offset x -inf", 24, -INFINITY, Vector2f(0, 2), 1.5f, 8},
        {"offset y +inf", 28, INFINITY, Vector2f(-3, 0), 1.5f, 8},
        {"line spacing NaN", 32, nan, Vector2f(-3, 2), 1.0f, 8},
        {"tab size +inf", 36, INFINITY, Vector2f(-3, 2), 1.5f, 4},
        {"tab size 3e38 is kept", 36, 3e38f, Vector2f(-3, 2), 1.5f, 3e38f},
    };
    GUIScene scene;
    GUIText& text = scene.NewGUIText("abc", 0.5f, 0.5f);
    text.SetPixelOffset(Vector2f(-3, 2));
    text.SetLineSpacing(1.5f);
    text.SetTabSize(8);
    const Bytes good = WriteStored(text);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Bytes bytes = good;
        std::memcpy(&bytes[c.at], &c.value, 4);
        GUIText& read = scene.NewGUIText("", 0, 0);
        // Its own game object stays its owner.
        const Bytes own = WriteStored(read);
        std::copy(own.begin(), own.begin() + 8, bytes.begin());
        ReadStored<false>(read, bytes);
        read.CheckConsistency();
        EXPECT_EQ(c.offset, read.GetPixelOffset());
        EXPECT_EQ(c.lineSpacing, read.GetLineSpacing());
        EXPECT_EQ(c.tabSize, read.GetTabSize());
    }
}
