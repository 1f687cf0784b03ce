/*
 * Checks which place answers a property look-up: the device's built-in values, the local sheet,
 * the global sheet or a default. The fixture fills each place with distinct numbers, so the value
 * found shows where it came from, and the reported location is compared as well. Check runs one
 * row of the crossing table through the getter that its query selects. The remaining tests cover
 * shadowing, default texture names, compute buffers and texture info, using the same prepared
 * sheets.
 */
#include "External/tessaline/Library/PropertySheet.h"
#include "External/tessaline/Library/ShaderPropertyLookup.h"
#include "External/tessaline/Library/TexEnv.h"
#include "External/tessaline/Library/Tests/TessalineFixture.h"
#include "External/tessaline/Library/Tests/TestTexture.h"
#include "Runtime/GfxDevice/BuiltinParams/BuiltinShaderParamValues.h"

using namespace Tessaline;
using namespace Tessaline::shaderprops;

namespace
{
// Selects the getter that Check calls. The number in a kQValue name is the count of floats asked
// for, which can differ from the count that comes back.
enum Query
{
    kQFloat,
    kQVector,
    kQValue4,
    kQValue16,
    kQValue20,
    kQTex2D,
    kQTex3D,
    kQTexCube,
    kQTexAny
};

const int kLibraryDefault = -1; // expected texture: the library's default of the asked dimension

// Which of the last three columns count depends on the query: v alone for floats and vectors, v
// and count for value blocks, textureID for textures. Check ignores the others.
struct LookupCase
{
    const char* name; // null: no name
    Query query;
    PropertyLocation location;
    // Float: v[0]. Vector: v. Value block: count, then v[0] first and v[1]
    // last float. Texture: textureID (kLibraryDefault for the default).
    float v[4];
    int count;
    int textureID;
};

// One sheet of each place: the device's built-in values, a local sheet and
// the global sheet, holding distinct values.
class PropertyLookupTest : public TessalineTest
{
protected:
    // The three texture ids differ, so an id read back from a look-up is enough to tell which
    // place supplied the texture.
    PropertyLookupTest()
        : m_Local2D(11, kTexDim2D), m_GlobalCube(22, kTexDimCUBE), m_White(77, kTexDim2D)
    {
    }

    void SetUp() override
    {
        TessalineTest::SetUp();
        BuiltinShaderParamValues& builtins = GetBuiltinParamValues();
        // The built-in values are shared with other tests, so the ones overwritten here are kept
        // and put back in TearDown.
        m_SavedVector0 = builtins.GetVectorParam(0);
        m_SavedTime = builtins.GetVectorParam(kShaderVecTime);
        m_SavedMatrix0 = builtins.GetMatrixParam(0);
        // Slot 0 is set because float and vector look-ups of a built-in matrix or texture name
        // read built-in vector 0; the tovix_MatrixV and white rows expect 0.5 from here.
        builtins.SetVectorParam(0, Vector4f(0.5f, 0.25f, 0.125f, 1.0f));
        builtins.SetVectorParam(kShaderVecTime, Vector4f(1, 2, 3, 4));
        Matrix4x4f view;
        // Each element holds 100 plus its index, so the last float of a block also proves its
        // length: 103 ends a block of 4 and 115 a block of 16.
        for (int i = 0; i < 16; ++i)
            view.m_Data[i] = 100.0f + float(i);
        builtins.SetMatrixParam(0, view);
        // Gives "white" a texture with a known id and dimension, so its rows can expect 77 for 2D
        // and for any dimension, and the default for 3D and cube.
        builtins.GetWritableTexEnvParam(kShaderTexEnvWhite).InitFromTexture(&m_White, nullptr, -1);

        const FastPropertyName local = Name("_Loc");
        m_Local.SetFloat(local, 5);
        // One name holds a float, a vector, a block and a texture side by side; setting one kind
        // leaves the others alone, and the query decides which is read.
        m_Local.SetVector(local, 5, 6, 7, 8);
        float block16[16];
        for (int i = 0; i < 16; ++i)
            block16[i] = 500.0f + float(i);
        m_Local.SetValueProp(local, 16, block16);
        m_Local.SetTexture(local, &m_Local2D);

        const FastPropertyName global = Name("_Glob");
        g_GlobalProperties->SetFloat(global, 9);
        g_GlobalProperties->SetVector(global, 9, 10, 11, 12);
        // Only 4 floats on purpose: a request for 16 has to pass over this block, while a request
        // for 20 accepts it and reports a count of 4.
        const float block4[4] = {900, 901, 902, 903};
        g_GlobalProperties->SetValueProp(global, 4, block4);
        g_GlobalProperties->SetTexture(global, &m_GlobalCube);
    }

    void TearDown() override
    {
        BuiltinShaderParamValues& builtins = GetBuiltinParamValues();
        // m_White goes away with the fixture while the built-in slot lives on, so the slot must
        // let go of the texture first.
        builtins.GetWritableTexEnvParam(kShaderTexEnvWhite).InitFromTexture(nullptr, nullptr, -1);
        builtins.SetVectorParam(0, m_SavedVector0);
        builtins.SetVectorParam(kShaderVecTime, m_SavedTime);
        builtins.SetMatrixParam(0, m_SavedMatrix0);
        TessalineTest::TearDown();
    }

    void Check(const LookupCase& c)
    {
        // A null name in the row leaves this default-constructed, which is the "no name" case of
        // the look-ups.
        FastPropertyName name;
        if (c.name != nullptr)
            name.Init(c.name);
        // Starts from a cast -1 rather than a named place, so a getter that forgets to report one
        // shows up in the comparison at the end.
        PropertyLocation location = PropertyLocation(-1);
        switch (c.query)
        {
            case kQFloat:
            {
                const float* value = GetFloat(&m_Local, name, location);
                // A failed assert leaves Check only; the loop in the test goes on with the next
                // row.
                ASSERT_NE(nullptr, value);
                EXPECT_EQ(c.v[0], *value);
                break;
            }
            case kQVector:
            {
                const Vector4f* value = GetVector(&m_Local, name, location);
                ASSERT_NE(nullptr, value);
                EXPECT_EQ(Vector4f(c.v[0], c.v[1], c.v[2], c.v[3]), *value);
                break;
            }
            case kQValue4:
            case kQValue16:
            case kQValue20:
            {
                const int wanted = c.query == kQValue4 ? 4 : c.query == kQValue16 ? 16 : 20;
                int count = -1;
                const float* values = GetValueProp(&m_Local, name, wanted, &count, location);
                ASSERT_NE(nullptr, values);
                // An assert, because count is used as an index below: a wrong count must not lead
                // to a read outside the block.
                ASSERT_EQ(c.count, count);
                EXPECT_EQ(c.v[0], values[0]);
                // For tovix_MatrixV with 20 floats wanted, count comes back as 16 and the last
                // float is values[15], which is 115.
                EXPECT_EQ(c.v[1], values[count - 1]);
                break;
            }
            default:
            {
                // Queries not handled above are texture queries; one that is neither 2D, 3D nor
                // cube asks for any dimension.
                const TextureDimension dim = c.query == kQTex2D ? kTexDim2D : c.query == kQTex3D ? kTexDim3D
                                           : c.query == kQTexCube ? kTexDimCUBE : kTexDimAny;
                const TexEnv* texEnv = GetTexEnv(&m_Local, name, dim, location);
                ASSERT_NE(nullptr, texEnv);
                if (c.textureID == kLibraryDefault)
                {
                    // Compares addresses, so the result must be the library's own entry for the
                    // dimension asked for and not merely one with an equal id.
                    EXPECT_EQ(&g_DefaultTexEnvs[dim], texEnv);
                }
                else
                {
                    EXPECT_EQ(c.textureID, texEnv->GetTextureID().m_ID);
                }
                break;
            }
        }
        EXPECT_EQ(c.location, location);
    }

    PropertySheet m_Local;
    TestTexture m_Local2D, m_GlobalCube, m_White;
    Vector4f m_SavedVector0, m_SavedTime;
    Matrix4x4f m_SavedMatrix0;
};

// Each of these macros fills the last three columns of a row. The first four floats of an identity
// matrix are 1, 0, 0, 0, so first and last are 1 and 0; all sixteen begin and end with 1.
#define IDENTITY4 {1, 0}, 4, 0
#define IDENTITY16 {1, 1}, 16, 0
// Texture queries do not read v or count, so the zeros here have no meaning.
#define NOTEX {0}, 0, kLibraryDefault

// Each name is crossed with the queries to pin the order of places and the fallbacks. With no
// name, floats, vectors and blocks report kNoName but textures report kDefaultValue. A texture of
// the wrong dimension counts as not found: _Loc holds a 2D texture, so asking for a cube gives the
// default. When nothing is found, a request for 20 floats gets the 16 of the identity matrix.
const LookupCase kCrossing[] = {
    // no name
    {nullptr, kQFloat, kNoName, {0}, 0, 0},
    {nullptr, kQVector, kNoName, {0, 0, 0, 0}, 0, 0},
    {nullptr, kQValue4, kNoName, IDENTITY4},
    {nullptr, kQValue16, kNoName, IDENTITY16},
    {nullptr, kQValue20, kNoName, IDENTITY16},
    {nullptr, kQTex2D, kDefaultValue, NOTEX},
    {nullptr, kQTex3D, kDefaultValue, NOTEX},
    {nullptr, kQTexCube, kDefaultValue, NOTEX},
    {nullptr, kQTexAny, kDefaultValue, NOTEX},
    // built-in vector
    {"_Time", kQFloat, kBuiltinValue, {1}, 0, 0},
    {"_Time", kQVector, kBuiltinValue, {1, 2, 3, 4}, 0, 0},
    {"_Time", kQValue4, kDefaultValue, IDENTITY4},
    {"_Time", kQValue16, kDefaultValue, IDENTITY16},
    {"_Time", kQValue20, kDefaultValue, IDENTITY16},
    {"_Time", kQTex2D, kDefaultValue, NOTEX},
    {"_Time", kQTexAny, kDefaultValue, NOTEX},
    // built-in matrix: scalar and vector look-ups read built-in vector 0
    {"tovix_MatrixV", kQFloat, kBuiltinValue, {0.5f}, 0, 0},
    {"tovix_MatrixV", kQVector, kBuiltinValue, {0.5f, 0.25f, 0.125f, 1}, 0, 0},
    {"tovix_MatrixV", kQValue4, kBuiltinValue, {100, 103}, 4, 0},
    {"tovix_MatrixV", kQValue16, kBuiltinValue, {100, 115}, 16, 0},
    {"tovix_MatrixV", kQValue20, kBuiltinValue, {100, 115}, 16, 0},
    {"tovix_MatrixV", kQTex2D, kDefaultValue, NOTEX},
    // built-in texture
    {"white", kQFloat, kBuiltinValue, {0.5f}, 0, 0},
    {"white", kQVector, kBuiltinValue, {0.5f, 0.25f, 0.125f, 1}, 0, 0},
    {"white", kQValue16, kDefaultValue, IDENTITY16},
    {"white", kQTex2D, kBuiltinValue, {0}, 0, 77},
    {"white", kQTex3D, kDefaultValue, NOTEX},
    {"white", kQTexCube, kDefaultValue, NOTEX},
    {"white", kQTexAny, kBuiltinValue, {0}, 0, 77},
    // local sheet (16-float block, 2D texture)
    {"_Loc", kQFloat, kLocalSheet, {5}, 0, 0},
    {"_Loc", kQVector, kLocalSheet, {5, 6, 7, 8}, 0, 0},
    {"_Loc", kQValue4, kLocalSheet, {500, 503}, 4, 0},
    {"_Loc", kQValue16, kLocalSheet, {500, 515}, 16, 0},
    {"_Loc", kQValue20, kLocalSheet, {500, 515}, 16, 0},
    {"_Loc", kQTex2D, kLocalSheet, {0}, 0, 11},
    {"_Loc", kQTex3D, kDefaultValue, NOTEX},
    {"_Loc", kQTexCube, kDefaultValue, NOTEX},
    {"_Loc", kQTexAny, kLocalSheet, {0}, 0, 11},
    // global sheet (4-float block, cube map)
    {"_Glob", kQFloat, kGlobalSheet, {9}, 0, 0},
    {"_Glob", kQVector, kGlobalSheet, {9, 10, 11, 12}, 0, 0},
    {"_Glob", kQValue4, kGlobalSheet, {900, 903}, 4, 0},
    {"_Glob", kQValue16, kDefaultValue, IDENTITY16}, // too short for a matrix: skipped
    {"_Glob", kQValue20, kGlobalSheet, {900, 903}, 4, 0},
    {"_Glob", kQTex2D, kDefaultValue, NOTEX},
    {"_Glob", kQTex3D, kDefaultValue, NOTEX},
    {"_Glob", kQTexCube, kGlobalSheet, {0}, 0, 22},
    {"_Glob", kQTexAny, kGlobalSheet, {0}, 0, 22},
    // absent
    {"_Absent", kQFloat, kDefaultValue, {0}, 0, 0},
    {"_Absent", kQVector, kDefaultValue, {0, 0, 0, 0}, 0, 0},
    {"_Absent", kQValue4, kDefaultValue, IDENTITY4},
    {"_Absent", kQValue16, kDefaultValue, IDENTITY16},
    {"_Absent", kQValue20, kDefaultValue, IDENTITY16},
    {"_Absent", kQTex2D, kDefaultValue, NOTEX},
    {"_Absent", kQTex3D, kDefaultValue, NOTEX},
    {"_Absent", kQTexCube, kDefaultValue, NOTEX},
    {"_Absent", kQTexAny, kDefaultValue, NOTEX},
};
}

TEST_F(PropertyLookupTest, CrossingOfPlacesAndKinds)
{
    for (size_t i = 0; i < sizeof(kCrossing) / sizeof(kCrossing[0]); ++i)
    {
        const LookupCase& c = kCrossing[i];
        // Adds the row, name and query to failures inside Check, whose own line numbers are the
        // same for each row.
        SCOPED_TRACE(testing::Message() << "row " << i << ": " << (c.name ? c.name : "<no name>") << " query " << c.query);
        Check(c);
    }
}

TEST_F(PropertyLookupTest, LocalValueShadowsGlobal)
{
    const FastPropertyName name = Name("_Glob");
    // The global sheet already holds 9 under this name, so 3 can only come from the local sheet.
    m_Local.SetFloat(name, 3);
    PropertyLocation location;
    EXPECT_EQ(3.0f, *GetFloat(&m_Local, name, location));
    EXPECT_EQ(kLocalSheet, location);
    // With no local sheet the search goes on to the global one, which still has its own value.
    EXPECT_EQ(9.0f, *GetFloat(nullptr, name, location));
    EXPECT_EQ(kGlobalSheet, location);
}

// A local sheet may hold values under built-in ids or -1 (sheets store any
// id); floats and vectors of those names still come from the device or the
// default, never from the sheet.
TEST_F(PropertyLookupTest, LocalSheetNeverAnswersBuiltinOrNoName)
{
    const FastPropertyName time = Name("_Time");
    // Default-constructed, so it carries no name; the sheet still accepts values under it.
    const FastPropertyName none;
    for (const FastPropertyName& name : {time, none})
    {
        m_Local.SetFloat(name, 42);
        m_Local.SetVector(name, 42, 42, 42, 42);
    }
    PropertyLocation location;
    // The first component of the vector (1, 2, 3, 4) that SetUp gave to _Time, and not the 42
    // stored in the sheet.
    EXPECT_EQ(1.0f, *GetFloat(&m_Local, time, location));
    EXPECT_EQ(kBuiltinValue, location);
    EXPECT_EQ(Vector4f(1, 2, 3, 4), *GetVector(&m_Local, time, location));
    EXPECT_EQ(kBuiltinValue, location);
    // Compares addresses to show that the shared default is returned and not a value of the sheet.
    EXPECT_EQ(&PropertySheet::defaultFloat, GetFloat(&m_Local, none, location));
    EXPECT_EQ(kNoName, location);
    EXPECT_EQ(&PropertySheet::defaultColor, GetVector(&m_Local, none, location));
    EXPECT_EQ(kNoName, location);
}

TEST_F(PropertyLookupTest, UnassignedTextureFallsBackToItsDefaultName)
{
    // A declared 2D property whose default is white, with nothing assigned.
    const FastPropertyName name = Name("_Declared");
    // Nothing is bound to the new entry, so the look-up has to go on with the name "white" as if
    // that had been asked for.
    m_Local.AddTextureProperty(name, new TexEnv("white", kTexDim2D, kTexGenDisabled, nullptr));
    PropertyLocation location;
    const TexEnv* texEnv = GetTexEnv(&m_Local, name, kTexDim2D, location);
    // The device's own entry is returned, not the one the sheet holds, and the location names the
    // place where the texture was finally found.
    EXPECT_EQ(&GetBuiltinParamValues().GetTexEnvParam(kShaderTexEnvWhite), texEnv);
    EXPECT_EQ(kBuiltinValue, location);

    // A default name of the global sheet.
    const FastPropertyName declaredGlobal = Name("_DeclaredGlobal");
    // A default name need not be built-in: _Glob leads to the cube map in the global sheet, whose
    // dimension matches the one asked for.
    m_Local.AddTextureProperty(declaredGlobal, new TexEnv("_Glob", kTexDimCUBE, kTexGenDisabled, nullptr));
    texEnv = GetTexEnv(&m_Local, declaredGlobal, kTexDimCUBE, location);
    EXPECT_EQ(22, texEnv->GetTextureID().m_ID);
    EXPECT_EQ(kGlobalSheet, location);
}

TEST_F(PropertyLookupTest, ComputeBuffersSkipZeroIds)
{
    const FastPropertyName name = Name("_Buffer");
    // An id of 0 counts as no buffer, so this entry does not hide the global 42; the nonzero 7 set
    // further down does.
    m_Local.SetComputeBuffer(name, 0);
    g_GlobalProperties->SetComputeBuffer(name, 42);
    PropertyLocation location;
    EXPECT_EQ(42u, *GetComputeBuffer(&m_Local, name, location));
    EXPECT_EQ(kGlobalSheet, location);
    m_Local.SetComputeBuffer(name, 7);
    EXPECT_EQ(7u, *GetComputeBuffer(&m_Local, name, location));
    EXPECT_EQ(kLocalSheet, location);
    // Even with no name the result can be dereferenced and gives 0.
    EXPECT_EQ(0u, *GetComputeBuffer(&m_Local, FastPropertyName(), location));
    EXPECT_EQ(kNoName, location);
}

TEST_F(PropertyLookupTest, TexEnvInfo)
{
    TextureDimension dim;
    TexGenMode texGen;
    GetTexEnvInfo(&m_Local, Name("_Loc"), dim, texGen);
    EXPECT_EQ(kTexDim2D, dim);
    EXPECT_EQ(kTexGenDisabled, texGen);
    // The local sheet has no _Glob, so the cube dimension shows that the search reaches the global
    // sheet too.
    GetTexEnvInfo(&m_Local, Name("_Glob"), dim, texGen);
    EXPECT_EQ(kTexDimCUBE, dim);
    GetTexEnvInfo(&m_Local, Name("white"), dim, texGen);
    EXPECT_EQ(kTexDim2D, dim);
    // _Time is a vector and no texture. The earlier calls left real values in dim and texGen, so
    // this also shows that both are overwritten when nothing is found.
    GetTexEnvInfo(&m_Local, Name("_Time"), dim, texGen);
    EXPECT_EQ(kTexDimUnknown, dim);
    EXPECT_EQ(kTexGenUnknown, texGen);
}
