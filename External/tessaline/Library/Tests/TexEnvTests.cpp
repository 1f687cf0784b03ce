/*
 * Checks how a TexEnv picks the texture it draws with, builds its matrix and mode bits, and stays
 * registered with the texture it is bound to. Tests bind TestTexture objects with distinctive ids,
 * then read the ids, user counts or prepared TexEnvData back. The fixture tests run between
 * library start and clean-up, while the TexEnvTearDown tests control lifetimes themselves.
 * Built-in values and default textures are shared, so tests that change them put them back before
 * returning. The last test is separate and decodes combiner descriptors from a table.
 */
#include "External/tessaline/Library/PropertySheet.h"
#include "External/tessaline/Library/ShaderPropertyLookup.h"
#include "External/tessaline/Library/TexEnv.h"
#include "External/tessaline/Library/TextureCombiner.h"
#include "External/tessaline/Library/Tests/TessalineFixture.h"
#include "External/tessaline/Library/Tests/TestTexture.h"
#include "Runtime/GfxDevice/BuiltinParams/BuiltinShaderParamValues.h"

using namespace Tessaline;

// TEST_F takes the fixture class name as suite name, so the alias gives these tests their own
// suite while keeping the fixture's set-up and tear-down.
typedef TessalineTest TexEnvTest;

TEST_F(TexEnvTest, LibraryDefaultsOnePerDimension)
{
    // The array is indexed by dimension, so entry and index must agree for both the current and
    // the declared dimension, the "none" and "any" slots included.
    for (int dim = 0; dim < kTexDimCount; ++dim)
    {
        const TexEnv& texEnv = g_DefaultTexEnvs[dim];
        EXPECT_EQ(dim, texEnv.GetTexDim());
        EXPECT_EQ(dim, texEnv.GetDeclaredDim());
        EXPECT_EQ(0, texEnv.GetTextureID().m_ID);
        EXPECT_TRUE(texEnv.IsIdentityMatrix());
        EXPECT_EQ(-1, texEnv.GetTextureName().index);
        EXPECT_EQ(-1, texEnv.GetMatrixName().index);
    }
}

TEST_F(TexEnvTest, ScaleAndOffsetNearIdentitySnap)
{
    TexEnv texEnv;
    // The difference from 1 is about 5e-7, below the 1e-6 tolerance, so exactly 1 is stored and
    // the identity flag survives.
    texEnv.SetTextureScale(1.0000005f, 1.0f);
    EXPECT_EQ(1.0f, texEnv.GetScaleX());
    EXPECT_TRUE(texEnv.IsIdentityMatrix());

    texEnv.SetTextureScale(2.0f, 1.0f);
    EXPECT_FALSE(texEnv.IsIdentityMatrix());
    // Elements 0 and 5 hold the scale on the diagonal; 12 and 13, checked further down, hold the
    // translation.
    EXPECT_EQ(2.0f, texEnv.GetMatrix().m_Data[0]);
    EXPECT_EQ(1.0f, texEnv.GetMatrix().m_Data[5]);

    TexEnv offset;
    offset.SetTextureOffset(0.5f, 0.0f);
    EXPECT_EQ(0.5f, offset.GetMatrix().m_Data[12]);
    EXPECT_FALSE(offset.IsIdentityMatrix());

    TexEnv indexed;
    // Indices 0 and 1 are the scale, 2 and 3 the offset, so index 3 is offset y and lands in
    // matrix element 13.
    indexed.SetTextureScaleAndOffsetIndexed(3, 0.25f);
    EXPECT_EQ(0.25f, indexed.GetOffsetY());
    EXPECT_EQ(0.25f, indexed.GetMatrix().m_Data[13]);
    EXPECT_FALSE(indexed.IsIdentityMatrix());
}

TEST_F(TexEnvTest, UnassignedTextureFallsBackToItsDefaultName)
{
    TestTexture bump(31, kTexDim2D);
    TexEnv& builtinBump = GetBuiltinParamValues().GetWritableTexEnvParam(kShaderTexEnvBump);
    builtinBump.InitFromTexture(&bump, nullptr, -1);

    TexEnv property("bump", kTexDim2D, kTexGenDisabled, nullptr);
    // The fall-back is looked up during this call, so the built-in entry has to hold its texture
    // beforehand. The assigned id stays 0 while the id to draw with becomes 31.
    property.SetTextureInfo(TextureID(), kTexDim2D, nullptr, nullptr);
    EXPECT_EQ(0, property.GetAssignedTextureID().m_ID);
    EXPECT_EQ(31, property.GetTextureID().m_ID);

    // A default named after a global texture.
    TestTexture global(32, kTexDim2D);
    // This name is not a built-in one, so the lookup goes to the global sheet, which must have the
    // texture before SetTextureInfo runs.
    g_GlobalProperties->SetTexture(Name("_GlobalDefault"), &global);
    TexEnv fromGlobal("_GlobalDefault", kTexDim2D, kTexGenDisabled, nullptr);
    fromGlobal.SetTextureInfo(TextureID(), kTexDim2D, nullptr, nullptr);
    EXPECT_EQ(32, fromGlobal.GetTextureID().m_ID);

    // Clears id 31 from the shared entry. Passing no texture does not unregister it; that happens
    // when bump is destroyed.
    builtinBump.InitFromTexture(nullptr, nullptr, -1);
}

// A sheet unbinds with no dimension: the fall-back's dimension comes with its
// texture, or the device would be handed a texture it cannot bind and the
// stage would keep the one bound before.
TEST_F(TexEnvTest, AnUnassignedTextureDrawsItsFallBackWithTheFallBacksDimension)
{
    TestTexture white(41, kTexDim2D);
    TestTexture cube(42, kTexDimCUBE);
    TexEnv& builtinWhite = GetBuiltinParamValues().GetWritableTexEnvParam(kShaderTexEnvWhite);
    builtinWhite.InitFromTexture(&white, nullptr, -1);
    g_GlobalProperties->SetTexture(Name("_GlobalCube"), &cube);
    struct Case
    {
        const char* defaultName;
        TextureDimension declared;
        int textureID;
        TextureDimension prepared;
    } const cases[] = {
        {"white", kTexDim2D, 41, kTexDim2D},
        {"_GlobalCube", kTexDimCUBE, 42, kTexDimCUBE},
        // No fall-back at all: the library's default texture of the declared dimension.
        {"_NoSuchTexture", kTexDim2D, 55, kTexDim2D},
    };
    // Used by the last case alone: its name resolves to nothing, the id stays invalid, and
    // PrepareData takes 55 and turns the missing dimension into 2D.
    builtintex::SetDefaultTexture(kTexDim2D, TextureID(55));
    for (const Case& c : cases)
    {
        TexEnv property(c.defaultName, c.declared, kTexGenDisabled, nullptr);
        // Passes no dimension on purpose, so the dimension found in the prepared data must have
        // come from the fall-back or the default.
        property.SetTextureInfo(TextureID(), kTexDimNone, nullptr, nullptr);
        TexEnvData data;
        property.PrepareData(17, FastPropertyName(), nullptr, &data);
        EXPECT_EQ(c.textureID, data.textureID.m_ID) << c.defaultName;
        // The mask drops the texgen and identity bits, which share the same word.
        EXPECT_EQ(uint32_t(c.prepared), data.modes & kTexEnvDimensionMask) << c.defaultName;
    }
    builtintex::SetDefaultTexture(kTexDim2D, TextureID());
    builtinWhite.InitFromTexture(nullptr, nullptr, -1);
}

TEST_F(TexEnvTest, InitFromTextureWritesTexelSizes)
{
    // Width and height differ, so swapped axes would show, and both are powers of two, so their
    // reciprocals are exact in float.
    TestTexture texture(40, kTexDim2D, 256, 128);
    Vector4f texelSize;
    TexEnv& white = GetBuiltinParamValues().GetWritableTexEnvParam(kShaderTexEnvWhite);
    // InitFromTexture writes through to the shared built-in vector. The later call with a null
    // texture returns before writing a size, so the old value has to be restored by hand.
    const Vector4f saved = GetBuiltinParamValues().GetVectorParam(kShaderVecWhiteTexelSize);
    white.InitFromTexture(&texture, &texelSize, kShaderVecWhiteTexelSize);
    const Vector4f expected(1.0f / 256, 1.0f / 128, 256, 128);
    EXPECT_EQ(expected, texelSize);
    EXPECT_EQ(expected, GetBuiltinParamValues().GetVectorParam(kShaderVecWhiteTexelSize));
    EXPECT_EQ(40, white.GetTextureID().m_ID);
    EXPECT_EQ(kTexDim2D, white.GetTexDim());

    white.InitFromTexture(nullptr, nullptr, -1);
    EXPECT_EQ(0, white.GetTextureID().m_ID);
    EXPECT_EQ(kTexDimNone, white.GetTexDim());
    GetBuiltinParamValues().SetVectorParam(kShaderVecWhiteTexelSize, saved);
}

TEST_F(TexEnvTest, PrepareDataUsesDefaultTextureAnd2D)
{
    // A default-constructed TexEnv declares "any" dimension, and the default texture is looked up
    // by the declared dimension, so this is the slot that matters.
    builtintex::SetDefaultTexture(kTexDimAny, TextureID(55));
    TexEnv texEnv;
    TexEnvData data;
    texEnv.PrepareData(17, FastPropertyName(), nullptr, &data);
    EXPECT_EQ(55, data.textureID.m_ID);
    EXPECT_EQ(17, data.nameID);
    EXPECT_EQ(uint32_t(kTexDim2D) | kTexEnvIdentityMatrixBit, data.modes);
    // PrepareData is not const: the dimension it settles on is stored in the TexEnv.
    EXPECT_EQ(kTexDim2D, texEnv.GetTexDim()); // kept
    EXPECT_EQ(Matrix4x4f::identity.m_Data[10], data.matrix.m_Data[10]);
    builtintex::SetDefaultTexture(kTexDimAny, TextureID());
}

TEST_F(TexEnvTest, PrepareMatrixScalesRowsByUVScale)
{
    TestTexture texture(41, kTexDim2D);
    // Set before the binding, so the test covers the copy taken by SetTextureInfo rather than a
    // later change notification.
    texture.SetUVScale(0.5f, 1.0f);
    TexEnv texEnv;
    texEnv.SetTexGen(kTexGenEyeLinear);
    texEnv.SetTextureInfo(texture.GetTextureID(), kTexDim2D, &texture, nullptr);

    TexEnvData data;
    texEnv.PrepareData(1, FastPropertyName(), nullptr, &data);
    // The stored matrix is still identity, so 1 * 0.5 gives 0.5 in the first row and the second
    // keeps 1. Scaling also clears the identity result.
    EXPECT_EQ(0.5f, data.matrix.m_Data[0]);
    EXPECT_EQ(1.0f, data.matrix.m_Data[5]);
    EXPECT_EQ(uint32_t(kTexDim2D) | (uint32_t(kTexGenEyeLinear) << kTexEnvTexGenShift), data.modes); // identity bit clear
}

TEST_F(TexEnvTest, PrepareMatrixReadsMatrixProperty)
{
    PropertySheet sheet;
    float m[16];
    // Each element equals its own index, so one spot check such as 15 at position 15 shows that
    // the values were copied in place.
    for (int i = 0; i < 16; ++i)
        m[i] = float(i);
    sheet.SetValueProp(Name("_TexMatrix"), 16, m);

    // The empty texture name leaves no fall-back. The matrix name clears the identity flag at
    // construction, before any value is known.
    TexEnv own("", kTexDim2D, kTexGenDisabled, "_TexMatrix");
    EXPECT_FALSE(own.IsIdentityMatrix());
    Matrix4x4f out;
    // Starts as true so that the false checked below must have been written by the call.
    bool identity = true;
    own.PrepareMatrix(FastPropertyName(), &sheet, out, identity);
    EXPECT_FALSE(identity);
    EXPECT_EQ(15.0f, out.m_Data[15]);

    // A name given by the caller wins over the TexEnv's matrix.
    TexEnv plain;
    plain.PrepareMatrix(Name("_TexMatrix"), &sheet, out, identity);
    EXPECT_EQ(7.0f, out.m_Data[7]);
    EXPECT_FALSE(identity);

    // With no name from either side the stored matrix is used. It is still identity, so the
    // earlier lookup by name left the TexEnv unchanged.
    plain.PrepareMatrix(FastPropertyName(), &sheet, out, identity);
    EXPECT_TRUE(identity);
}

TEST_F(TexEnvTest, OverrideTextureInfoUnregisters)
{
    TestTexture texture(42, kTexDim2D);
    TexEnv texEnv;
    texEnv.SetTextureInfo(texture.GetTextureID(), kTexDim2D, &texture, nullptr);
    EXPECT_EQ(1u, texture.GetTexEnvUserCount());
    // The override changes the id to draw with but not the assigned id, and it cuts the tie to the
    // texture, whose later changes no longer reach this TexEnv.
    texEnv.OverrideTextureInfo(TextureID(43), 0.5f, 0.5f);
    EXPECT_EQ(0u, texture.GetTexEnvUserCount());
    EXPECT_EQ(43, texEnv.GetTextureID().m_ID);
    EXPECT_EQ(42, texEnv.GetAssignedTextureID().m_ID);
    EXPECT_EQ(0.5f, texEnv.GetUVScaleX());
}

TEST_F(TexEnvTest, UserListKeepsBackIndicesWhenUsersLeave)
{
    TestTexture texture(44, kTexDim2D);
    // Allocated on the heap so that the test decides the order in which the users leave; they take
    // slots 0, 1 and 2.
    TexEnv* a = new TexEnv();
    TexEnv* b = new TexEnv();
    TexEnv* c = new TexEnv();
    for (TexEnv* t : {a, b, c})
        t->SetTextureInfo(texture.GetTextureID(), kTexDim2D, &texture, nullptr);
    EXPECT_EQ(2u, c->GetUserIndex());
    delete a; // c moves into slot 0
    // The moved user must learn its new slot, since it hands that index back when it unregisters.
    // A stale 2 would point past the two remaining users.
    EXPECT_EQ(0u, c->GetUserIndex());
    EXPECT_EQ(2u, texture.GetTexEnvUserCount());

    // Re-binding to another texture moves the registration.
    TestTexture other(45, kTexDim2D);
    // The first texture drops from two users to one, leaving c, and b becomes the sole user of the
    // other.
    b->SetTextureInfo(other.GetTextureID(), kTexDim2D, &other, nullptr);
    EXPECT_EQ(1u, texture.GetTexEnvUserCount());
    EXPECT_EQ(1u, other.GetTexEnvUserCount());
    // Binding none keeps the registration.
    b->SetTextureInfo(TextureID(), kTexDimNone, nullptr, nullptr);
    EXPECT_EQ(&other, b->GetTexture());
    delete b;
    delete c;
    EXPECT_EQ(0u, texture.GetTexEnvUserCount());
    EXPECT_EQ(0u, other.GetTexEnvUserCount());
}

// Uses plain TEST because the fixture would clean up the library only after the local textures
// were gone, the opposite of the order wanted here.
TEST(TexEnvTearDown, EveryTexEnvUnregistersFromItsTexture)
{
    // Textures outlive the library: every sheet, copy and default TexEnv must
    // leave their user lists at tear-down (AddressSanitizer catches a stale one).
    TestTexture texture(50, kTexDim2D), cube(51, kTexDimCUBE);
    InitTessaline();
    {
        FastPropertyName main;
        main.Init("_TearMain");
        PropertySheet* sheet = new PropertySheet();
        sheet->SetTexture(main, &texture);
        PropertySheet* copy = new PropertySheet(*sheet);
        g_GlobalProperties->SetTexture(main, &cube);
        g_DefaultTexEnvs[kTexDim2D].SetTextureInfo(texture.GetTextureID(), kTexDim2D, &texture, nullptr);
        // The three users are the sheet, its copy and the default TexEnv. The copy registers on
        // its own, and the global sheet counts towards the cube instead.
        EXPECT_EQ(3u, texture.GetTexEnvUserCount());
        EXPECT_EQ(1u, cube.GetTexEnvUserCount());
        sheet->Release();
        copy->Release();
    }
    CleanupTessaline();
    EXPECT_EQ(0u, texture.GetTexEnvUserCount());
    EXPECT_EQ(0u, cube.GetTexEnvUserCount());
    texture.SetUVScale(2, 2); // would touch freed TexEnvs if any stayed
}

TEST(TexEnvTearDown, TextureDestroyedFirstDetachesItsUsers)
{
    TexEnv texEnv;
    {
        // The inner scope ends the texture's life first. Its users must then hold a null pointer,
        // or the TexEnv destructor would unregister from a dead object.
        TestTexture texture(52, kTexDim2D);
        texEnv.SetTextureInfo(texture.GetTextureID(), kTexDim2D, &texture, nullptr);
    }
    EXPECT_EQ(nullptr, texEnv.GetTexture());
}

TEST(TextureCombiner, DecodeDescriptors)
{
    struct Case
    {
        uint32_t descriptor;
        bool allowMulAddSigned;
        int operation, sources[3], operands[3], scale;
    };
    // Unused sources and operands are expected as 0. The two rows with the same descriptor differ
    // only in the flag: with signed multiply-add allowed it decodes to that operation, without it
    // to a lerp.
    const Case cases[] = {
        {0x01010000u, true, combiner::kOpReplace, {1, 0, 0}, {0, 0, 0}, 1},          // texture colour
        {0x01050004u, true, combiner::kOpReplace, {1, 0, 0}, {1, 1, 0}, 1},          // texture alpha
        {0x02010102u, true, combiner::kOpModulate, {1, 2, 0}, {0, 0, 0}, 2},         // texture * constant, x2
        {0x0101C803u | (1u << 11), true, combiner::kOpMulAddSigned, {1, 3, 0}, {0, 0, 3}, 1},
        {0x0101C803u | (1u << 11), false, combiner::kOpLerp, {1, 3, 0}, {0, 0, 3}, 1},
        {0x0101A002u, true, combiner::kOpMulAdd, {1, 2, 0}, {0, 0, 1}, 1},
        {0x0101E002u, true, combiner::kOpMulSub, {1, 2, 0}, {0, 0, 1}, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << std::hex << c.descriptor << " " << c.allowMulAddSigned);
        // Left uninitialised, so the decoder has to write every element, unused ones included, for
        // the comparisons to hold.
        int operation, sources[3], operands[3], scale;
        combiner::DecodeTextureCombinerDescriptor(c.descriptor, operation, sources, operands, scale, c.allowMulAddSigned);
        EXPECT_EQ(c.operation, operation);
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ(c.sources[i], sources[i]) << i;
            EXPECT_EQ(c.operands[i], operands[i]) << i;
        }
        EXPECT_EQ(c.scale, scale);
    }
}
