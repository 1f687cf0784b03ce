#pragma once
// The binding of one texture property: which device texture it shows, of which
// dimension, with which placement, texture matrix, coordinate generation and
// mip bias, and which texture to show when none is assigned.
//
// Property sheets own one per texture property, the device one per built-in
// texture, the library one default per dimension. A TexEnv registered with a
// Texture hears about that texture's UV-scale and mip-bias changes; it is
// registered with at most one texture and unregisters when destroyed.

#include "External/tessaline/Library/FastPropertyName.h"
#include "Runtime/GfxDevice/BuiltinParams/GfxDeviceTypes.h"
#include "Runtime/Math/Matrix4x4.h"

#include <cstdint>

class Texture;
struct Vector4f;

enum TexGenMode
{
    kTexGenUnknown = -1,
    kTexGenDisabled = 0,
    kTexGenSphereMap = 1,
    kTexGenObject = 2,
    kTexGenEyeLinear = 3,
    kTexGenCubeReflect = 4,
    kTexGenCubeNormal = 5,
    kTexGenCount
};

// Packed mode word of TexEnvProperties / TexEnvData.
enum
{
    kTexEnvDimensionMask = 0x0F,
    kTexEnvTexGenShift = 4,
    kTexEnvTexGenMask = 0xF0,
    kTexEnvIdentityMatrixBit = 0x100
};

// One texture stage as the device receives it, without the matrix.
struct TexEnvProperties
{
    TextureID textureID;
    int nameID;
    float mipBias;
    uint32_t modes; // dimension bits 0-3, TexGenMode bits 4-7, identity bit 8
};

struct TexEnvData
{
    TextureID textureID;
    int nameID;
    float mipBias;
    uint32_t modes;
    Matrix4x4f matrix;
};

static_assert(sizeof(TexEnvProperties) == 16, "device record layout");
static_assert(sizeof(TexEnvData) == 80, "device record layout");

// "NONE", "1D", "2D", "3D", "cubemap", "any"; "unknown" outside that range.
const char* GetTextureDimensionName(TextureDimension dimension);

namespace Tessaline
{
class PropertySheet;

class TexEnv
{
public:
    // No texture; declared dimension any (accepts every texture).
    TexEnv();
    // Current and declared dimension both set: the library's per-dimension defaults.
    explicit TexEnv(TextureDimension dimension);
    // From a parsed texture property: its default texture name (white, bump,
    // ...), declared dimension, coordinate generation and optional matrix
    // property (null or empty for none).
    TexEnv(const char* defaultTextureName, TextureDimension dimension, TexGenMode texGen, const char* matrixName);
    // Copies all but the owner, the scale-offset vector and the registration,
    // and registers the copy with the same texture.
    TexEnv(const TexEnv& other);
    ~TexEnv();
    // Becomes a copy of other (as the copy constructor makes it) in place,
    // keeping its owner: whoever holds this TexEnv's address sees the new state.
    void TakeStateOf(const TexEnv& other);

    void SetTextureInfo(TextureID id, TextureDimension dimension, Texture* texture, Vector4f* scaleOffset);
    // Shows id without assigning it: mip bias 0, UV scale as given, no longer
    // registered with a texture and no scale-offset vector.
    void OverrideTextureInfo(TextureID id, float uvScaleX, float uvScaleY);
    // For built-in textures: binds the texture (or none) and writes its texel
    // size into texelSize and into the built-in vector builtinVectorIndex
    // (either may be omitted: null, -1).
    void InitFromTexture(Texture* texture, Vector4f* texelSize, int builtinVectorIndex);

    void SetTexGen(TexGenMode mode) { m_TexGen = mode; }
    void SetTextureScale(float x, float y);
    void SetTextureOffset(float x, float y);
    // index 0..3: scale x, scale y, offset x, offset y.
    void SetTextureScaleAndOffsetIndexed(int index, float value);
    void SetTextureMatrix(const Matrix4x4f& matrix);
    // The texture matrix is read from the matrix property of that name when
    // the pass names none of its own.
    void SetMatrixName(FastPropertyName name)
    {
        m_MatrixName = name;
        m_IdentityMatrix = false;
    }

    // Called by the texture.
    void TextureMipBiasChanged(float mipBias);
    void TextureUVScaleChanged(float x, float y);
    void SetOwnerPropertiesDirty();

    // Resolves the stage for the device. An unassigned texture becomes the
    // default texture of the declared dimension (none or any become 2D), and
    // the TexEnv keeps that.
    void PrepareData(int nameID, FastPropertyName matrixName, const PropertySheet* sheet, TexEnvData* data);
    void PrepareProperties(int nameID, TexEnvProperties* properties);
    void PrepareMatrix(FastPropertyName matrixName, const PropertySheet* sheet, Matrix4x4f& outMatrix, bool& outIdentity) const;

    TextureDimension GetTexDim() const { return m_TexDim; }
    TextureDimension GetDeclaredDim() const { return m_DeclaredDim; }
    TextureID GetAssignedTextureID() const { return m_AssignedTextureID; }
    TextureID GetTextureID() const { return m_TextureID; }
    Texture* GetTexture() const { return m_Texture; }
    unsigned GetUserIndex() const { return m_UserIndex; }
    PropertySheet* GetOwner() const { return m_Owner; }
    void SetOwner(PropertySheet* owner) { m_Owner = owner; }
    Vector4f* GetScaleOffsetValue() const { return m_ScaleOffsetValue; }
    void SetScaleOffsetValue(Vector4f* value) { m_ScaleOffsetValue = value; }
    float GetUVScaleX() const { return m_UVScaleX; }
    float GetUVScaleY() const { return m_UVScaleY; }
    float GetMipBias() const { return m_MipBias; }
    const Matrix4x4f& GetMatrix() const { return m_Matrix; }
    FastPropertyName GetMatrixName() const { return m_MatrixName; }
    float GetScaleX() const { return m_ScaleOffset[0]; }
    float GetScaleY() const { return m_ScaleOffset[1]; }
    float GetOffsetX() const { return m_ScaleOffset[2]; }
    float GetOffsetY() const { return m_ScaleOffset[3]; }
    bool IsIdentityMatrix() const { return m_IdentityMatrix; }
    TexGenMode GetTexGen() const { return m_TexGen; }
    FastPropertyName GetTextureName() const { return m_TextureName; }

    // For Texture's user list only.
    void SetTextureRegistration(Texture* texture, unsigned index)
    {
        m_Texture = texture;
        m_UserIndex = index;
    }

private:
    TexEnv& operator=(const TexEnv&) = delete;
    void Reset(TextureDimension current, TextureDimension declared);
    void Unregister();
    TextureID FindFallbackTexture() const;

    TextureDimension m_TexDim;
    TextureDimension m_DeclaredDim;
    TextureID m_AssignedTextureID;
    TextureID m_TextureID; // in use: the assigned one, or the fall-back
    Texture* m_Texture;
    unsigned m_UserIndex;
    PropertySheet* m_Owner;
    Vector4f* m_ScaleOffsetValue; // the owner's "_ST" vector
    float m_UVScaleX, m_UVScaleY;
    float m_MipBias;
    Matrix4x4f m_Matrix;
    FastPropertyName m_MatrixName;
    float m_ScaleOffset[4]; // scale x, scale y, offset x, offset y
    bool m_IdentityMatrix;
    TexGenMode m_TexGen;
    FastPropertyName m_TextureName; // default texture, shown when none is assigned
};
}
