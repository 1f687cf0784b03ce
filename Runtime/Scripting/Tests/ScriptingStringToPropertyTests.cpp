#include <gtest/gtest.h>
#include <string>
#include "External/tessaline/Library/FastPropertyName.h"
#include "Runtime/Misc/Strings/ScriptingStringToProperty.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"

namespace
{
int InternDirectly(const std::string& utf8)
{
    Tessaline::FastPropertyName name;
    name.Init(utf8.c_str());
    return name.index;
}

// Short ASCII names convert on the stack, the others through UTF-8: both
// paths must intern the same text.
TEST(ScriptingStringToProperty, EitherPathGivesTheIndexOfTheText)
{
    const std::string cases[] = {
        "_MainTex", "", std::string(255, 'a'), std::string(256, 'b'), "_Farbe\xC3\xA4", "_Glow\xF0\x9F\x98\x80",
    };
    for (const std::string& text : cases)
    {
        const int index = ScriptingStringToProperty(scripting_string_new(text.c_str()));
        EXPECT_EQ(InternDirectly(text), index) << text.substr(0, 20);
        EXPECT_NE(-1, index);
    }
    EXPECT_EQ(-1, ScriptingStringToProperty(nullptr));
}
} // namespace
