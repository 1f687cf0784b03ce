/*
 * Exercises PropertySheet on its own: storing and reading floats, vectors, value blocks, textures
 * and compute buffers, then blending, copying and memory counts. A texture property brings two
 * derived vectors, named with "_ST" and "_TexelSize", and many checks follow how these change with
 * the placement set on the sheet and the UV scale of the texture. Others compare addresses,
 * because properties keep pointers to their vectors. Textures also count the entries that use
 * them, which the copy and release checks rely on.
 */
#include "External/tessaline/Library/PropertySheet.h"
#include "External/tessaline/Library/ShaderPropertyLookup.h"
#include "External/tessaline/Library/TexEnv.h"
#include "External/tessaline/Library/Tests/CaptureLog.h"
#include "External/tessaline/Library/Tests/TessalineFixture.h"
#include "External/tessaline/Library/Tests/TestTexture.h"
#include "Runtime/GfxDevice/BuiltinParams/BuiltinShaderParamValues.h"
#include "Runtime/Math/Vector2.h"

using namespace Tessaline;

// TEST_F needs a class with the name of the suite; the alias reuses the fixture, as nothing has to
// be added to it.
typedef TessalineTest PropertySheetTest;

TEST_F(PropertySheetTest, AbsentNamesGiveSharedDefaults)
{
    PropertySheet sheet;
    const FastPropertyName name = Name("_Missing");
    // Absent floats, vectors and buffers give the address of a shared default, so callers can
    // dereference without a check. Value blocks and textures give null instead and need one.
    EXPECT_EQ(&PropertySheet::defaultFloat, sheet.GetFloat(name));
    EXPECT_EQ(0.0f, *sheet.GetFloat(name));
    EXPECT_EQ(&PropertySheet::defaultColor, sheet.GetVector(name));
    EXPECT_EQ(&PropertySheet::defaultBuffer, sheet.GetComputeBuffer(name));
    // An arbitrary start value, to show that a failed look-up leaves the count untouched.
    int count = 123;
    EXPECT_EQ(nullptr, sheet.GetValueProp(name, &count));
    EXPECT_EQ(123, count);
    EXPECT_EQ(nullptr, sheet.GetTexEnv(name));
    EXPECT_FALSE(sheet.HasProperty(name));
}

TEST_F(PropertySheetTest, SetAndOverwriteValues)
{
    PropertySheet sheet;
    const FastPropertyName name = Name("_Value");
    sheet.SetFloat(name, 1);
    sheet.SetFloat(name, 2);
    EXPECT_EQ(2.0f, *sheet.GetFloat(name));
    sheet.SetVector(name, 1, 2, 3, 4);
    const float xyzw[4] = {5, 6, 7, 8};
    sheet.SetVector(name, xyzw);
    EXPECT_EQ(Vector4f(5, 6, 7, 8), *sheet.GetVector(name));

    const FastPropertyName indexed = Name("_Indexed");
    // The name is new, so the vector starts from zeros and only component 2 is set. The second
    // call below keeps that 9.
    sheet.SetVectorIndexed(indexed, 2, 9);
    EXPECT_EQ(Vector4f(0, 0, 9, 0), *sheet.GetVector(indexed));
    sheet.SetVectorIndexed(indexed, 0, 1);
    EXPECT_EQ(Vector4f(1, 0, 9, 0), *sheet.GetVector(indexed));
}

TEST_F(PropertySheetTest, ValuePropReusesItsSlotForAlternatingCounts)
{
    PropertySheet sheet;
    const FastPropertyName name = Name("_Matrix");
    float sixteen[16], four[4] = {1, 2, 3, 4};
    for (int i = 0; i < 16; ++i)
        sixteen[i] = float(10 + i);

    sheet.SetValueProp(name, 16, sixteen);
    int count = 0;
    const float* first = sheet.GetValueProp(name, &count);
    EXPECT_EQ(16, count);
    // Positions are compared as offsets from the start of the buffer, because the buffer may be
    // reallocated and old pointers would then mean nothing.
    const ptrdiff_t offset = first - sheet.GetValueBuffer().data();

    // The shorter block goes into the place of the longer one, which keeps its room for 16 floats.
    sheet.SetValueProp(name, 4, four);
    const float* second = sheet.GetValueProp(name, &count);
    EXPECT_EQ(4, count);
    EXPECT_EQ(offset, second - sheet.GetValueBuffer().data());
    EXPECT_EQ(3.0f, second[2]);

    // Counts that alternate must not grow the buffer.
    for (int round = 0; round < 100; ++round)
    {
        sheet.SetValueProp(name, 16, sixteen);
        sheet.SetValueProp(name, 4, four);
    }
    sheet.SetValueProp(name, 16, sixteen);
    const float* last = sheet.GetValueProp(name, &count);
    EXPECT_EQ(16, count);
    EXPECT_EQ(25.0f, last[15]);
    // Still the 16 floats of the first call after more than 200 alternating ones. If the slot
    // forgot its room when it held 4, each return to 16 would take new space.
    EXPECT_EQ(16u, sheet.GetValueBuffer().size());
}

TEST_F(PropertySheetTest, ValuePropGrowsAndKeepsOtherBlocks)
{
    PropertySheet sheet;
    const FastPropertyName a = Name("_BlockA"), b = Name("_BlockB");
    const float small[2] = {1, 2};
    float big[20];
    for (int i = 0; i < 20; ++i)
        big[i] = float(100 + i);
    sheet.SetValueProp(a, 2, small);
    sheet.SetValueProp(b, 2, small);
    // Room for 2 floats with b right behind it, so a has to move to the end. The value 2 read from
    // b afterwards shows that the move left its block intact.
    sheet.SetValueProp(a, 20, big); // no longer fits where it was
    int count = 0;
    const float* va = sheet.GetValueProp(a, &count);
    EXPECT_EQ(20, count);
    EXPECT_EQ(119.0f, va[19]);
    const float* vb = sheet.GetValueProp(b, &count);
    EXPECT_EQ(2, count);
    EXPECT_EQ(2.0f, vb[1]);

    // The last block grows in place.
    sheet.SetValueProp(a, 20, big);
    // After its move a is the last block, so going from 20 to 24 floats needs just 4 more and no
    // second move.
    const size_t size = sheet.GetValueBuffer().size();
    float bigger[24] = {};
    sheet.SetValueProp(a, 24, bigger);
    EXPECT_EQ(size + 4, sheet.GetValueBuffer().size());
    // Size and capacity are equal, so growth takes exactly what is needed and leaves no spare
    // room.
    EXPECT_EQ(sheet.GetValueBuffer().size(), sheet.GetValueBuffer().capacity());
}

TEST_F(PropertySheetTest, ColorTagsAndHasProperty)
{
    PropertySheet sheet;
    const FastPropertyName color = Name("_Color");
    sheet.SetColorTag(color);
    EXPECT_TRUE(sheet.GetColorTag(color));
    EXPECT_FALSE(sheet.HasProperty(color)); // a tag alone is no property
    sheet.SetVector(color, 1, 1, 1, 1);
    EXPECT_TRUE(sheet.HasProperty(color));

    // One name for each kind of value, so HasProperty has to look into all five. The null texture
    // counts too: setting it creates the property without binding anything.
    const FastPropertyName kinds[] = {Name("_F"), Name("_V"), Name("_B"), Name("_T"), Name("_C")};
    sheet.SetFloat(kinds[0], 1);
    sheet.SetVector(kinds[1], 1, 2, 3, 4);
    const float one = 1;
    sheet.SetValueProp(kinds[2], 1, &one);
    sheet.SetTexture(kinds[3], nullptr);
    sheet.SetComputeBuffer(kinds[4], 3);
    for (const FastPropertyName& name : kinds)
        EXPECT_TRUE(sheet.HasProperty(name)) << name.GetName();
}

TEST_F(PropertySheetTest, NewTexturePropertyGetsPlacementAndTexelSizeVectors)
{
    PropertySheet sheet;
    const FastPropertyName mainTex = Name("_MainTex");
    const PropertySheet::TextureProperty& property = sheet.GetOrCreateTextureProperty(mainTex);
    ASSERT_NE(nullptr, property.texEnv);
    EXPECT_EQ(&sheet, property.texEnv->GetOwner());
    // The dimension in use is none until a texture is bound, while the declared dimension is any,
    // since no declaration has fixed one.
    EXPECT_EQ(kTexDimNone, property.texEnv->GetTexDim());
    EXPECT_EQ(kTexDimAny, property.texEnv->GetDeclaredDim());
    // Scale 1, 1 and offset 0, 0, in the order scale x, scale y, offset x, offset y.
    EXPECT_EQ(Vector4f(1, 1, 0, 0), *sheet.GetVector(Name("_MainTex_ST")));
    EXPECT_EQ(Vector4f(1, 1, 1, 1), *sheet.GetVector(Name("_MainTex_TexelSize")));
    // The property points straight at the vector in the sheet, so a change through either is seen
    // by both, and the vector must stay where it is.
    EXPECT_EQ(sheet.GetVector(Name("_MainTex_ST")), property.scaleOffset);
}

TEST_F(PropertySheetTest, BuiltinDerivedVectorsAreTheDeviceValues)
{
    // "bump" + "_TexelSize" is a built-in vector: the sheet writes the device's value.
    PropertySheet sheet;
    const PropertySheet::TextureProperty& property = sheet.GetOrCreateTextureProperty(Name("bump"));
    int index = -1;
    ASSERT_TRUE(IsVectorBuiltinParam("bump_TexelSize", &index));
    // The same address as the device's vector: for a built-in name, a texel size written through
    // the property lands in the device values and not in the sheet.
    EXPECT_EQ(&GetBuiltinParamValues().GetWritableVectorParam(index), property.texelSize);
}

TEST_F(PropertySheetTest, SetTextureFillsVectorsAndRegisters)
{
    PropertySheet sheet;
    TestTexture texture(5, kTexDim2D, 128, 64);
    texture.SetUVScale(0.5f, 1.0f);
    const FastPropertyName name = Name("_MainTex");
    // Scale and offset are set before any texture exists; they stay with the property and apply
    // once one is bound.
    sheet.SetTextureScale(name, 2, 3);
    sheet.SetTextureOffset(name, 0.25f, 0.5f);

    TexEnv* texEnv = sheet.SetTexture(name, &texture);
    ASSERT_NE(nullptr, texEnv);
    EXPECT_EQ(5, texEnv->GetTextureID().m_ID);
    EXPECT_EQ(&texture, texEnv->GetTexture());
    EXPECT_EQ(1u, texture.GetTexEnvUserCount());
    // One over width, one over height, width, height: 1/128, 1/64, 128, 64.
    EXPECT_EQ(Vector4f(1.0f / 128, 1.0f / 64, 128, 64), *sheet.GetVector(Name("_MainTex_TexelSize")));
    // Scale times UV scale, with the offset unchanged: 2 * 0.5 = 1 and 3 * 1 = 3.
    EXPECT_EQ(Vector4f(1.0f, 3.0f, 0.25f, 0.5f), *sheet.GetVector(Name("_MainTex_ST")));

    // A UV-scale change of the texture reaches "_ST" in place.
    texture.SetUVScale(1.0f, 0.5f);
    // Recomputed from the stored scale with no call on the sheet: 2 * 1 = 2 and 3 * 0.5 = 1.5.
    // This works because the bound entry is registered with the texture.
    EXPECT_EQ(Vector4f(2.0f, 1.5f, 0.25f, 0.5f), *sheet.GetVector(Name("_MainTex_ST")));

    // Unbinding: texel size back to ones, "_ST" is the placement.
    sheet.SetTexture(name, nullptr);
    // The entry returned earlier survives unbinding and just has its id cleared to 0.
    EXPECT_EQ(0, texEnv->GetTextureID().m_ID);
    EXPECT_EQ(Vector4f(1, 1, 1, 1), *sheet.GetVector(Name("_MainTex_TexelSize")));
    EXPECT_EQ(Vector4f(2.0f, 3.0f, 0.25f, 0.5f), *sheet.GetVector(Name("_MainTex_ST")));
}

TEST_F(PropertySheetTest, SetTextureWithPlacementAndIndexedPlacement)
{
    PropertySheet sheet;
    TestTexture texture(6, kTexDim2D);
    texture.SetUVScale(0.5f, 0.25f);
    const FastPropertyName name = Name("_Detail");
    sheet.SetTextureWithPlacement(name, &texture, Vector2f(2, 4), Vector2f(0.5f, 0.75f));
    const Vector4f* st = sheet.GetVector(Name("_Detail_ST"));
    // 2 * 0.5 and 4 * 0.25 both give 1; the offsets are taken as they are.
    EXPECT_EQ(Vector4f(1.0f, 1.0f, 0.5f, 0.75f), *st);

    // Index 0 is scale x and index 3 is offset y, the same order as in the vector. The pointer st
    // is kept across these calls, so the vector must be updated in place.
    sheet.SetTextureScaleAndOffsetIndexed(name, 0, 4);
    sheet.SetTextureScaleAndOffsetIndexed(name, 3, 0.125f);
    EXPECT_EQ(Vector4f(2.0f, 1.0f, 0.5f, 0.125f), *st);
    // The entry keeps the scale as it was set, 4, while "_ST" holds the product 4 * 0.5 = 2.
    EXPECT_EQ(4.0f, sheet.GetTexEnv(name)->GetScaleX());
}

TEST_F(PropertySheetTest, SetRectTextureIDBindsRaw2D)
{
    PropertySheet sheet;
    const FastPropertyName name = Name("_Rect");
    // Binds a bare id with no texture object behind it, so size, texel size and UV scale have to
    // be passed in. With the default scale of 1, the UV scale of 0.5 goes into "_ST" unchanged.
    sheet.SetRectTextureID(name, TextureID(9), 320, 240, 1.0f / 320, 1.0f / 240, 0.5f, 0.5f);
    const TexEnv* texEnv = sheet.GetTexEnv(name);
    EXPECT_EQ(9, texEnv->GetTextureID().m_ID);
    EXPECT_EQ(kTexDim2D, texEnv->GetTexDim());
    EXPECT_EQ(Vector4f(1.0f / 320, 1.0f / 240, 320, 240), *sheet.GetVector(Name("_Rect_TexelSize")));
    EXPECT_EQ(Vector4f(0.5f, 0.5f, 0, 0), *sheet.GetVector(Name("_Rect_ST")));

    // An empty id unbinds: the texel size goes back to ones, although zeros are passed for it.
    sheet.SetRectTextureID(name, TextureID(), 0, 0, 0, 0, 1, 1);
    EXPECT_EQ(0, texEnv->GetTextureID().m_ID);
    EXPECT_EQ(Vector4f(1, 1, 1, 1), *sheet.GetVector(Name("_Rect_TexelSize")));
}

TEST_F(PropertySheetTest, DimensionMismatchIsLoggedTwiceAndStillBinds)
{
    // The lambda reports back through its printed output alone, so the binding is shown by
    // printing a marker that the test looks for in the log. It also starts the library itself.
    const std::string log = CaptureStdoutInChild([] {
        InitTessaline();
        PropertySheet sheet;
        const FastPropertyName name = Name("_Declared2D");
        sheet.AddTextureProperty(name, new TexEnv("", kTexDim2D, kTexGenDisabled, nullptr));
        TestTexture cube(3, kTexDimCUBE);
        TexEnv* texEnv = sheet.SetTexture(name, &cube);
        if (texEnv->GetTextureID().m_ID == 3)
            std::printf("BOUND\n");
        // The cube is declared after the sheet and so destroyed before it; unbinding first keeps
        // the sheet from holding a dead texture.
        sheet.SetTexture(name, nullptr);
    });
    // The two messages differ in the property name, and neither contains the other, so both
    // searches are needed to prove both lines.
    EXPECT_NE(std::string::npos, log.find("Error assigning cubemap texture to 2D texture property: Dimensions must match"));
    EXPECT_NE(std::string::npos, log.find("Error assigning cubemap texture to 2D texture property '_Declared2D': Dimensions must match"));
    EXPECT_NE(std::string::npos, log.find("BOUND"));
}

TEST_F(PropertySheetTest, LerpPropertiesFloatsAndVectorsOnly)
{
    PropertySheet a, b, result;
    const FastPropertyName f = Name("_LerpF"), v = Name("_LerpV"), onlyA = Name("_OnlyA"), onlyB = Name("_OnlyB");
    a.SetFloat(f, 2);
    b.SetFloat(f, 4);
    a.SetVector(v, 0, 10, 20, 30);
    b.SetVector(v, 10, 20, 30, 40);
    a.SetFloat(onlyA, 8);
    b.SetFloat(onlyB, 1);
    const float one = 1;
    a.SetValueProp(Name("_LerpBlock"), 1, &one);

    result.LerpProperties(a, b, 0.25f);
    // A quarter of the way from 2 to 4; each vector component likewise moves by 0.25 * 10 = 2.5.
    EXPECT_EQ(2.5f, *result.GetFloat(f));
    EXPECT_EQ(Vector4f(2.5f, 12.5f, 22.5f, 32.5f), *result.GetVector(v));
    // 8 blended a quarter of the way towards 0 is 6.
    EXPECT_EQ(6.0f, *result.GetFloat(onlyA)); // absent from b counts as 0
    // The names come from the first sheet, so one that only the second holds is dropped, and value
    // blocks are not carried over at all.
    EXPECT_FALSE(result.HasProperty(onlyB));
    EXPECT_FALSE(result.HasProperty(Name("_LerpBlock")));

    PropertySheet copyAtZero;
    copyAtZero.LerpProperties(a, b, 0.0f);
    EXPECT_EQ(2.0f, *copyAtZero.GetFloat(f));
    EXPECT_EQ(8.0f, *copyAtZero.GetFloat(onlyA));

    // In place: a sheet blended towards another.
    a.LerpProperties(a, b, 1.0f);
    EXPECT_EQ(4.0f, *a.GetFloat(f));
}

TEST_F(PropertySheetTest, CopyOwnsItsTexEnvsAndVectors)
{
    TestTexture texture(4, kTexDim2D, 16, 16);
    // Made with new and given up through Release, so the test can end the source while the copy
    // lives on.
    PropertySheet* source = new PropertySheet();
    const FastPropertyName name = Name("_CopyTex");
    source->SetFloat(Name("_CopyF"), 3);
    float block[16] = {};
    block[5] = 7;
    source->SetValueProp(Name("_CopyBlock"), 16, block);
    source->SetColorTag(Name("_CopyF"));
    source->SetComputeBuffer(Name("_CopyBuffer"), 12);
    source->SetTextureScale(name, 2, 2);
    source->SetTexture(name, &texture);

    PropertySheet* copy = new PropertySheet(*source);
    EXPECT_EQ(1, copy->GetRefCount());
    EXPECT_EQ(nullptr, copy->GetOwner());
    EXPECT_EQ(3.0f, *copy->GetFloat(Name("_CopyF")));
    EXPECT_TRUE(copy->GetColorTag(Name("_CopyF")));
    EXPECT_EQ(12u, *copy->GetComputeBuffer(Name("_CopyBuffer")));
    int count = 0;
    EXPECT_EQ(7.0f, copy->GetValueProp(Name("_CopyBlock"), &count)[5]);

    const PropertySheet::TextureProperty* copied = copy->GetTextureProperty(name);
    const PropertySheet::TextureProperty* original = source->GetTextureProperty(name);
    ASSERT_NE(nullptr, copied);
    // The copy has its own entry that names the copy as owner. Sharing the source's entry would
    // leave the copy with a dead pointer once the source is released.
    EXPECT_NE(original->texEnv, copied->texEnv);
    EXPECT_EQ(copy, copied->texEnv->GetOwner());
    // The pointer must be re-aimed at the copy's own vector; taken over as it was, it would still
    // lead into the source.
    EXPECT_EQ(copy->GetVector(Name("_CopyTex_ST")), copied->scaleOffset);
    EXPECT_EQ(*original->scaleOffset, *copied->scaleOffset);
    // Both entries are registered, which is why the UV scale change below reaches the copy as
    // well: 2 * 0.5 = 1.
    EXPECT_EQ(2u, texture.GetTexEnvUserCount());

    // The copy's "_ST" follows its texture like the source's.
    texture.SetUVScale(0.5f, 0.5f);
    EXPECT_EQ(Vector4f(1, 1, 0, 0), *copy->GetVector(Name("_CopyTex_ST")));

    // Drops the source's only reference; its entry leaves the texture's users and the copy's
    // stays.
    source->Release();
    EXPECT_EQ(1u, texture.GetTexEnvUserCount());
    copy->AddRef();
    // Balances the AddRef above, so one reference is left and the copy stays registered. The next
    // Release ends it and the user count falls to 0.
    copy->Release();
    EXPECT_EQ(1u, texture.GetTexEnvUserCount());
    copy->Release();
    EXPECT_EQ(0u, texture.GetTexEnvUserCount());
}

TEST_F(PropertySheetTest, OwnerDisplayListsGoStaleOnTextureChanges)
{
    PropertySheet sheet;
    bool dirty = false;
    sheet.SetOwner(nullptr, &dirty);
    TestTexture texture(8, kTexDim2D);
    sheet.SetTexture(Name("_Owned"), &texture);
    // Binding a texture does not raise the flag; a later change to the bound texture does.
    EXPECT_FALSE(dirty);
    texture.SetMipBias(-0.5f);
    EXPECT_TRUE(dirty);
    // The new bias has also reached the sheet's entry without the texture being set again.
    EXPECT_EQ(-0.5f, sheet.GetTexEnv(Name("_Owned"))->GetMipBias());
}

TEST_F(PropertySheetTest, MemoryUsageCountsEntriesAndValueBuffer)
{
    PropertySheet sheet;
    const int empty = sheet.GetMemoryUsage();
    // A new sheet counts as its own size alone, with nothing allocated yet.
    EXPECT_EQ(int(sizeof(PropertySheet)), empty);
    sheet.SetFloat(Name("_MemF"), 1);
    float block[16] = {};
    sheet.SetValueProp(Name("_MemBlock"), 16, block);
    // 8 bytes for the float entry, 12 for the block entry and 64 for the 16 floats of 4 bytes in
    // the value buffer.
    EXPECT_EQ(empty + 8 + 12 + 64, sheet.GetMemoryUsage());
}
