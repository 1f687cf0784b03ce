#pragma once
// Fonts made from code with the object model started (which also starts
// FreeType), the test fonts' files, and the stored forms of old font layouts.

#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/File/File.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Tests/Support/LogMessageCapture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

const char* const kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kDejaVuSansBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

inline std::vector<char> ReadFontFile(const char* path)
{
    std::string bytes;
    EXPECT_TRUE(ReadStringFromFile(&bytes, path)) << path;
    return std::vector<char>(bytes.begin(), bytes.end());
}

class FontTest : public testing::Test
{
protected:
    void SetUp() override { StartObjectModelForTests(); }
    void TearDown() override
    {
        for (Object* object : made)
            DestroySingleObject(object);
        made.clear();
    }
    template<class T = Font> T* Make()
    {
        T* object = static_cast<T*>(Object::Produce(T::GetClassIDStatic(), 0, kMemBaseObject, kCreateObjectDefault));
        object->Reset();
        made.push_back(object);
        return object;
    }
    // A dynamic font over a file's bytes, awoken as after loading (without a texture).
    Font* MakeDynamic(const char* path, const std::vector<std::string>& names, int fontSize = 16)
    {
        Font* font = Make();
        font->SetConvertCase(kDynamicFont);
        font->SetFontSize(fontSize);
        font->SetFontData(ReadFontFile(path));
        font->SetFontNames(names);
        font->AwakeFromLoad(kDidLoadFromDisk);
        return font;
    }

    std::vector<Object*> made;
};
