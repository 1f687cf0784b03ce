/*
 * Keeps the texture, placement and texgen state of one texture slot and turns it into the
 * TexEnvData used for drawing. SetTextureInfo binds a texture or resolves a fall-back, and
 * registers this object with the texture, which can then report mip bias and UV scale changes.
 * PrepareData later fills any gap with a default texture and builds the matrix.
 * m_AssignedTextureID records what was bound, while m_TextureID is what gets drawn. m_Texture and
 * m_UserIndex describe the registration and must match the texture's user list until Unregister.
 */
#include "External/tessaline/Library/TexEnv.h"

#include "External/tessaline/Library/PropertySheet.h"
#include "External/tessaline/Library/ShaderPropertyLookup.h"
#include "External/tessaline/Library/Tessaline.h"
#include "External/tessaline/Library/TextureInterface.h"
#include "Runtime/GfxDevice/BuiltinParams/BuiltinShaderParamValues.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

const char* GetTextureDimensionName(TextureDimension dimension)
{
    // Indexed by the enum value, so the order here must follow TextureDimension.
    static const char* const kNames[kTexDimCount] = {"NONE", "1D", "2D", "3D", "cubemap", "any"};
    if (dimension < 0 || dimension >= kTexDimCount)
        return "unknown";
    return kNames[dimension];
}

namespace Tessaline
{
namespace
{
// Tolerance within which a scale counts as 1 and an offset as 0.
const float kPlacementEpsilon = 1e-6f;

// The environment whose texture an unassigned one of this default name draws with.
const TexEnv* FindFallbackTexEnv(FastPropertyName name)
{
    if (!name.IsValid())
        return nullptr;
    // Built-in names carry an index into the built-in values; other names are searched in the
    // global sheet, which may not exist yet.
    if (name.IsBuiltinTexEnv())
        return &GetBuiltinParamValues().GetTexEnvParam(name.BuiltinIndex());
    return g_GlobalProperties != nullptr ? g_GlobalProperties->GetTexEnv(name) : nullptr;
}
}

// Declaring "any" dimension turns off the mismatch error in SetTextureInfo.
TexEnv::TexEnv()
{
    Reset(kTexDimNone, kTexDimAny);
}

TexEnv::TexEnv(TextureDimension dimension)
{
    Reset(dimension, dimension);
}

TexEnv::TexEnv(const char* defaultTextureName, TextureDimension dimension, TexGenMode texGen, const char* matrixName)
{
    // Must come first, since Reset clears the texgen mode, both names and the identity flag set
    // below.
    Reset(dimension, dimension);
    m_TexGen = texGen;
    if (defaultTextureName != nullptr && defaultTextureName[0] != '\0')
        m_TextureName.Init(defaultTextureName);
    if (matrixName != nullptr && matrixName[0] != '\0')
    {
        m_MatrixName.Init(matrixName);
        // The matrix will come from a property whose value is unknown here, so it cannot be
        // assumed to be identity.
        m_IdentityMatrix = false;
    }
}

// Copies values but not ties. The user index is the other object's slot, so the copy starts
// unregistered and gets its own slot below. The owner and the scale-offset pointer stay null
// because they belong to the place where the other object lives.
TexEnv::TexEnv(const TexEnv& other)
    : m_TexDim(other.m_TexDim),
      m_DeclaredDim(other.m_DeclaredDim),
      m_AssignedTextureID(other.m_AssignedTextureID),
      m_TextureID(other.m_TextureID),
      m_Texture(nullptr),
      m_UserIndex(0),
      m_Owner(nullptr),
      m_ScaleOffsetValue(nullptr),
      m_UVScaleX(other.m_UVScaleX),
      m_UVScaleY(other.m_UVScaleY),
      m_MipBias(other.m_MipBias),
      m_Matrix(other.m_Matrix),
      m_MatrixName(other.m_MatrixName),
      m_IdentityMatrix(other.m_IdentityMatrix),
      m_TexGen(other.m_TexGen),
      m_TextureName(other.m_TextureName)
{
    std::memcpy(m_ScaleOffset, other.m_ScaleOffset, sizeof(m_ScaleOffset));
    if (other.m_Texture != nullptr)
        other.m_Texture->AddTexEnvUser(this);
}

TexEnv::~TexEnv()
{
    Unregister();
}

// Assigns by destroying and rebuilding in place, so the old registration is dropped and a new one
// made. Self-assignment must return early, or the copy would read a destroyed object. The owner is
// saved because the copy constructor clears it.
void TexEnv::TakeStateOf(const TexEnv& other)
{
    if (&other == this)
        return;
    PropertySheet* const owner = m_Owner;
    this->~TexEnv();
    new (this) TexEnv(other);
    m_Owner = owner;
}

// Overwrites m_Texture without unregistering, so it is fit only for an object that has no
// registration, as in the constructors.
void TexEnv::Reset(TextureDimension current, TextureDimension declared)
{
    m_TexDim = current;
    m_DeclaredDim = declared;
    m_AssignedTextureID = TextureID();
    m_TextureID = TextureID();
    m_Texture = nullptr;
    m_UserIndex = 0;
    m_Owner = nullptr;
    m_ScaleOffsetValue = nullptr;
    m_UVScaleX = m_UVScaleY = 1.0f;
    m_MipBias = 0.0f;
    m_Matrix = Matrix4x4f::identity;
    m_MatrixName = FastPropertyName();
    m_ScaleOffset[0] = m_ScaleOffset[1] = 1.0f;
    m_ScaleOffset[2] = m_ScaleOffset[3] = 0.0f;
    m_IdentityMatrix = true;
    m_TexGen = kTexGenDisabled;
    m_TextureName = FastPropertyName();
}

void TexEnv::Unregister()
{
    if (m_Texture != nullptr)
        m_Texture->RemoveTexEnvUser(this, m_UserIndex);
}

TextureID TexEnv::FindFallbackTexture() const
{
    const TexEnv* fallback = FindFallbackTexEnv(m_TextureName);
    return fallback != nullptr ? fallback->GetTextureID() : TextureID();
}

// An invalid id draws with the fall-back found now, not at draw time, so a later change to the
// fall-back is not seen until the next call. A null texture also leaves the existing registration
// in place.
void TexEnv::SetTextureInfo(TextureID id, TextureDimension dimension, Texture* texture, Vector4f* scaleOffset)
{
    m_ScaleOffsetValue = scaleOffset;
    m_AssignedTextureID = id;
    m_TextureID = id;
    m_TexDim = dimension;
    // Unassigning passes no dimension; the fall-back texture brings its own.
    // Without one the device cannot bind it, and the stage would keep
    // whatever texture was bound there last.
    if (!id.IsValid())
        if (const TexEnv* fallback = FindFallbackTexEnv(m_TextureName))
        {
            m_TextureID = fallback->GetTextureID();
            const TextureDimension fallbackDim = fallback->GetTexDim();
            // Takes over the dimension only when it names a real one; "none" or "any" would not
            // tell the device how to bind.
            if (m_TextureID.IsValid() && fallbackDim != kTexDimNone && fallbackDim != kTexDimAny)
                m_TexDim = fallbackDim;
        }
    m_UVScaleX = m_UVScaleY = 1.0f;
    m_MipBias = 0.0f;

    if (texture == nullptr)
        return; // an earlier registration stays

    m_UVScaleX = texture->GetUVScaleX();
    m_UVScaleY = texture->GetUVScaleY();
    m_MipBias = texture->GetMipBias();
    // Binding the same texture again must not add a second entry to its user list.
    if (texture != m_Texture)
    {
        // Runs before the new registration, while m_Texture and m_UserIndex still describe the old
        // slot.
        Unregister();
        texture->AddTexEnvUser(this);
    }
    // A mismatch is only reported; the binding made above stands.
    if (m_DeclaredDim != kTexDimAny && texture->GetDimension() != m_DeclaredDim)
    {
        char message[256];
        std::snprintf(message, sizeof(message), "Error assigning %s texture to %s texture property: Dimensions must match",
                      GetTextureDimensionName(texture->GetDimension()), GetTextureDimensionName(m_DeclaredDim));
        ErrorString(message);
    }
}

// Swaps the drawn texture without touching the assigned id or the dimension. Unregistering stops
// the old texture from overwriting the UV scale given here.
void TexEnv::OverrideTextureInfo(TextureID id, float uvScaleX, float uvScaleY)
{
    m_TextureID = id;
    m_MipBias = 0.0f;
    Unregister();
    m_UVScaleX = uvScaleX;
    m_UVScaleY = uvScaleY;
    m_ScaleOffsetValue = nullptr;
}

void TexEnv::InitFromTexture(Texture* texture, Vector4f* texelSize, int builtinVectorIndex)
{
    if (texture == nullptr)
    {
        SetTextureInfo(TextureID(), kTexDimNone, nullptr, nullptr);
        return;
    }
    SetTextureInfo(texture->GetTextureID(), texture->GetDimension(), texture, nullptr);
    // Layout is texel width, texel height, width, height: a 256 by 128 texture gives (1/256,
    // 1/128, 256, 128).
    const Vector4f size(texture->GetTexelSizeX(), texture->GetTexelSizeY(), float(texture->GetGLWidth()), float(texture->GetGLHeight()));
    if (texelSize != nullptr)
        *texelSize = size;
    if (builtinVectorIndex != -1)
        GetBuiltinParamValues().SetVectorParam(builtinVectorIndex, size);
}

// Snaps only when both axes are near 1, so (1, 2) is stored as given. Snapping does not set the
// identity flag again, because an offset or a matrix set earlier may still apply.
void TexEnv::SetTextureScale(float x, float y)
{
    if (std::fabs(x - 1.0f) <= kPlacementEpsilon && std::fabs(y - 1.0f) <= kPlacementEpsilon)
    {
        m_ScaleOffset[0] = m_ScaleOffset[1] = 1.0f;
    }
    else
    {
        m_ScaleOffset[0] = x;
        m_ScaleOffset[1] = y;
        m_IdentityMatrix = false;
    }
    m_Matrix.m_Data[0] = m_ScaleOffset[0];
    m_Matrix.m_Data[5] = m_ScaleOffset[1];
}

void TexEnv::SetTextureOffset(float x, float y)
{
    if (std::fabs(x) <= kPlacementEpsilon && std::fabs(y) <= kPlacementEpsilon)
    {
        m_ScaleOffset[2] = m_ScaleOffset[3] = 0.0f;
    }
    else
    {
        m_ScaleOffset[2] = x;
        m_ScaleOffset[3] = y;
        m_IdentityMatrix = false;
    }
    m_Matrix.m_Data[12] = m_ScaleOffset[2];
    m_Matrix.m_Data[13] = m_ScaleOffset[3];
}

// Sets one of scale x, scale y, offset x, offset y without snapping, and clears the identity flag
// even for a neutral value. Other indices are ignored.
void TexEnv::SetTextureScaleAndOffsetIndexed(int index, float value)
{
    if (index < 0 || index > 3)
        return;
    m_IdentityMatrix = false;
    m_ScaleOffset[index] = value;
    m_Matrix.m_Data[0] = m_ScaleOffset[0];
    m_Matrix.m_Data[5] = m_ScaleOffset[1];
    m_Matrix.m_Data[12] = m_ScaleOffset[2];
    m_Matrix.m_Data[13] = m_ScaleOffset[3];
}

void TexEnv::SetTextureMatrix(const Matrix4x4f& matrix)
{
    m_Matrix = matrix;
    // PrepareMatrix prefers a named property, so a leftover name would hide the matrix set here.
    m_MatrixName = FastPropertyName();
    m_IdentityMatrix = false;
}

void TexEnv::TextureMipBiasChanged(float mipBias)
{
    m_MipBias = mipBias;
    SetOwnerPropertiesDirty();
}

void TexEnv::TextureUVScaleChanged(float x, float y)
{
    m_UVScaleX = x;
    m_UVScaleY = y;
    // The caller's vector holds scale times UV scale, so it must be refreshed in place: scale 2
    // with UV scale 0.5 gives 1.
    if (m_ScaleOffsetValue != nullptr)
        *m_ScaleOffsetValue = Vector4f(m_ScaleOffset[0] * x, m_ScaleOffset[1] * y, m_ScaleOffset[2], m_ScaleOffset[3]);
    SetOwnerPropertiesDirty();
}

void TexEnv::SetOwnerPropertiesDirty()
{
    if (m_Owner != nullptr)
        m_Owner->SetOwnerDisplayListsDirty();
}

void TexEnv::PrepareProperties(int nameID, TexEnvProperties* properties)
{
    if (!m_TextureID.IsValid())
    {
        // The default is stored, so later calls reuse it until a new binding resets the id. The
        // declared dimension selects it, since the current one may be "none" after unassigning.
        m_TextureID = builtintex::GetDefaultTexture(m_DeclaredDim);
        if (m_TexDim == kTexDimNone || m_TexDim == kTexDimAny)
            m_TexDim = kTexDim2D;
    }
    properties->textureID = m_TextureID;
    properties->nameID = nameID;
    properties->mipBias = m_MipBias;
    // Packs dimension and texgen into one word; each is masked so that it cannot spill into the
    // other's bits.
    properties->modes = (uint32_t(m_TexDim) & kTexEnvDimensionMask) | ((uint32_t(m_TexGen) << kTexEnvTexGenShift) & kTexEnvTexGenMask);
}

void TexEnv::PrepareData(int nameID, FastPropertyName matrixName, const PropertySheet* sheet, TexEnvData* data)
{
    TexEnvProperties properties;
    PrepareProperties(nameID, &properties);
    data->textureID = properties.textureID;
    data->nameID = properties.nameID;
    data->mipBias = properties.mipBias;
    bool identity;
    PrepareMatrix(matrixName, sheet, data->matrix, identity);
    data->modes = properties.modes | (identity ? uint32_t(kTexEnvIdentityMatrixBit) : 0u);
}

// A name from the caller wins over the TexEnv's own, and the stored matrix is used when neither is
// valid. Named matrices are reported as non-identity without looking at their values.
void TexEnv::PrepareMatrix(FastPropertyName matrixName, const PropertySheet* sheet, Matrix4x4f& outMatrix, bool& outIdentity) const
{
    if (!matrixName.IsValid())
        matrixName = m_MatrixName;

    if (!matrixName.IsValid())
    {
        outMatrix = m_Matrix;
        outIdentity = m_IdentityMatrix;
    }
    else
    {
        outMatrix = Matrix4x4f::identity;
        int count = 0;
        shaderprops::PropertyLocation location;
        const float* values = shaderprops::GetValueProp(sheet, matrixName, 16, &count, location);
        // Starting from identity lets a short property work: 4 floats replace elements 0 to 3 and
        // the rest stay identity. The copy is capped at the 16 the matrix holds.
        if (values != nullptr && count > 0)
            std::memcpy(outMatrix.m_Data, values, sizeof(float) * (count < 16 ? count : 16));
        outIdentity = false;
    }

    if (m_UVScaleX != 1.0f || m_UVScaleY != 1.0f)
    {
        for (int i = 0; i < 4; ++i)
        {
            // Scales the first two rows across all four columns, translation included: an offset x
            // of 0.5 with UV scale 0.5 becomes 0.25 in element 12.
            outMatrix.m_Data[i * 4 + 0] *= m_UVScaleX;
            outMatrix.m_Data[i * 4 + 1] *= m_UVScaleY;
        }
        outIdentity = false;
    }
}
}
