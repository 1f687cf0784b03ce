/*
 * Keeps one device texture filled from one of three sources: a one-texel placeholder, stored baked
 * bytes or a generated record, with m_UploadState telling which it shows. Loading picks the
 * placeholder or the baked bytes, and UploadSubstanceTexture later replaces them with generated
 * pixels. It accepts only records in the runtime format, so that format must be worked out before.
 * A clone copies the settings but no pixels, and takes the source's place in its owner's
 * properties through Rebind. GetPixels32 never reads the device; it needs the copy in memory that
 * a readable material's upload leaves behind.
 */
#include "Runtime/Graphics/ProceduralMaterial/ProceduralTexture.h"

#include "External/Substance/SubstanceKit.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/BaseClasses/CreateObjectFromCode.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/ProceduralMaterial/ProceduralMaterial.h"
#include "Runtime/Graphics/ProceduralMaterial/SubstanceSystem.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "External/tessaline/Library/PropertySheet.h"
#include "External/tessaline/Library/TexEnv.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cstring>

namespace
{
// The placeholder shown until anything else is: one ARGB32 texel, opaque blue.
uint8_t kWaitingTexel[4] = {0xFF, 0x00, 0x00, 0xFF};
} // namespace

ProceduralTexture::ProceduralTexture(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

ProceduralTexture::~ProceduralTexture()
{
    // The owner pointer may not have been set yet, so it is looked up by ID and accepted only if
    // that object really is a ProceduralMaterial.
    if (m_Owner == nullptr)
    {
        Object* owner = Object::IDToPointer(m_SubstanceMaterial.GetInstanceID());
        if (owner != nullptr && owner->IsDerivedFrom(ClassID(ProceduralMaterial)))
            m_Owner = static_cast<ProceduralMaterial*>(owner);
    }
    // The creation lock is released while the system or the owner is told and taken back after, so
    // this destructor must be entered with the lock held.
    UnlockObjectCreation();
    if (SubstanceSystem* system = GetSubstanceSystemPtr())
        system->NotifyTextureDestruction(this);
    else if (m_Owner != nullptr)
        m_Owner->ForgetTexture(*this);
    LockObjectCreation();
    // The device texture goes last, once the system or the owner has been told of the destruction.
    DeleteDeviceTexture();
}

void ProceduralTexture::FixNormalUsageAndFormatAtRuntime()
{
    int format = ProceduralMaterial::GetSubstanceTextureFormat(m_Format, false);
    // DXT1 becomes DXT5 for usages 3 and 4, which need a full alpha channel. Only the runtime
    // format changes; m_Format keeps the stored choice.
    if (format == kTexFormatDXT1 && (m_Usage == 3 || m_Usage == 4))
        format = kTexFormatDXT5;
    m_RuntimeFormat = format;
}

// Chooses what to show after loading. Baked bytes replace nothing or the placeholder but never a
// generated texture, and the placeholder is uploaded only when there is no texture at all.
void ProceduralTexture::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Outside threaded loading, an owner that is not in memory yet is read in now.
    if ((mode & kDidLoadThreaded) == 0 && m_SubstanceMaterial.GetInstanceID() != 0 &&
        Object::IDToPointer(m_SubstanceMaterial.GetInstanceID()) == nullptr)
        ReadObjectFromPersistentManager(m_SubstanceMaterial.GetInstanceID());
    // A width other than 0 tells that baked parameters exist. The bytes may still be absent,
    // because uploading them frees them.
    if (m_BakedParameters.width != 0)
    {
        if (!m_BakedData.empty())
        {
            if (m_UploadState == kUploadNothing || m_UploadState == kUploadPlaceholder)
                UploadBakedTexture();
        }
        else if (m_UploadState == kUploadNothing)
            UploadWaitingTexture();
    }
    else if (m_UploadState == kUploadNothing)
        UploadWaitingTexture();
    FixNormalUsageAndFormatAtRuntime();
}

void ProceduralTexture::AwakeFromLoadThreaded()
{
    Super::AwakeFromLoadThreaded();
    // Only the format is worked out here; device uploads are left to AwakeFromLoad.
    FixNormalUsageAndFormatAtRuntime();
}

// Creates a texture for the given owner with this one's settings. Pixels, baked parameters and
// upload state are not copied, so the clone starts with no content of its own.
ProceduralTexture* ProceduralTexture::Clone(ProceduralMaterial* owner)
{
    ProceduralTexture* clone = CreateObjectFromCode<ProceduralTexture>();
    if (clone == nullptr)
        return nullptr;
    clone->m_SubstanceMaterial.SetInstanceID(owner != nullptr ? owner->GetInstanceID() : 0);
    clone->m_Owner = owner;
    clone->m_SubstanceTextureUID = m_SubstanceTextureUID;
    clone->m_Type = m_Type;
    clone->m_AlphaSource = m_AlphaSource;
    clone->m_AlphaSourceUID = m_AlphaSourceUID;
    clone->m_AlphaSourceIsGrayscale = m_AlphaSourceIsGrayscale;
    clone->m_Mipmaps = m_Mipmaps;
    clone->m_Format = m_Format;
    clone->m_RuntimeFormat = m_RuntimeFormat;
    // The source's device texture ID is how Rebind later finds the property slots this clone must
    // take over.
    clone->m_CloneSourceTextureID = m_TexID;
    clone->SetName(GetName());
    // Marks the takeover as still to be done; AwakeClone does it, or the first generated upload if
    // that comes earlier.
    clone->m_TextureFlags |= kFlagRebind;
    clone->SetUsageMode(GetUsageMode());
    clone->SetStoredColorSpace(GetStoredColorSpace());
    return clone;
}

void ProceduralTexture::AwakeClone()
{
    Rebind();
    // Cleared so that the next generated upload does not bind a second time.
    m_TextureFlags &= ~uint32_t(kFlagRebind);
}

void ProceduralTexture::Rebind()
{
    if (m_Owner == nullptr)
        return;
    // The clone's properties still name the source's texture: point them here.
    const Tessaline::PropertySheet::TexEnvs& texEnvs = m_Owner->GetProperties().GetTexEnvsMap();
    // Collected first: binding a texture may add vectors to the sheet.
    std::vector<Tessaline::FastPropertyName> names;
    for (size_t i = 0; i < texEnvs.size(); ++i)
    {
        const Tessaline::TexEnv* texEnv = texEnvs.ValueAt(i).texEnv;
        // Slots are matched by texture ID, so if the source is used in several properties, all of
        // them are switched to the clone.
        if (texEnv != nullptr && texEnv->GetTextureID() == m_CloneSourceTextureID)
        {
            Tessaline::FastPropertyName name;
            name.index = texEnvs.KeyAt(i);
            names.push_back(name);
        }
    }
    for (const Tessaline::FastPropertyName& name : names)
        m_Owner->SetTexture(name, this);
}

// Forgets the size, mip count and format of the last upload but leaves the device texture in
// place. The next generated upload then finds a difference, deletes the old texture and creates a
// new one.
void ProceduralTexture::Invalidate()
{
    m_UploadedWidth = 0;
    m_UploadedHeight = 0;
    m_UploadedMipmaps = 0;
    m_UploadedFormat = kProceduralNoTextureFormat;
}

void ProceduralTexture::DeleteDeviceTexture()
{
    // The flag makes deletion safe to repeat: a second call, or one before any upload, does
    // nothing.
    if ((m_TextureFlags & kFlagUploaded) == 0)
        return;
    GetGfxDevice().DeleteTexture(m_TexID);
    m_TextureFlags &= ~uint32_t(kFlagUploaded);
    m_UploadState = kUploadNothing;
}

void ProceduralTexture::RemoveTexture()
{
    DeleteDeviceTexture();
}

void ProceduralTexture::UnloadFromGfxDevice(bool)
{
    DeleteDeviceTexture();
}

// Brings back the baked content only. Textures without baked parameters are skipped, as their
// pixels come from generation.
void ProceduralTexture::UploadToGfxDevice()
{
    if (m_BakedParameters.width == 0)
        return;
    // UploadBakedTexture frees the bytes after use, so a later upload usually has to read the
    // object from disk again.
    if (!m_BakedData.empty())
        UploadBakedTexture();
    else if (PersistentManager* manager = GetPersistentManagerPtr())
        manager->ReloadFromDisk(this);
}

void ProceduralTexture::ApplyUploadedSettings(bool hasMipMap, TextureColorSpace colorSpace)
{
    m_TextureSettings.Apply(m_TexID, kTexDim2D, hasMipMap, colorSpace, false);
}

void ProceduralTexture::UploadBakedTexture()
{
    DeleteDeviceTexture();
    const TextureColorSpace colorSpace = GetActiveTextureColorSpace();
    const TextureParameters& baked = m_BakedParameters;
    GetGfxDevice().UploadTexture2D(m_TexID, kTexDim2D, m_BakedData.data(), int(m_BakedData.size()), baked.width,
                                   baked.height, baked.textureFormat, baked.mipLevels, 1, 0, m_Usage, colorSpace);
    // The ID is registered after the upload, so that looking it up leads to this texture.
    RegisterTextureID(m_TexID);
    m_TextureFlags |= kFlagUploaded;
    m_UploadState = kUploadBaked;
    ApplyUploadedSettings(baked.mipLevels != 1, colorSpace);
    m_UploadedWidth = baked.width;
    m_UploadedHeight = baked.height;
    m_UploadedMipmaps = baked.mipLevels;
    m_UploadedFormat = baked.textureFormat;
    // Swapping with an empty vector gives the memory back, where clear would keep the capacity.
    std::vector<uint8_t>().swap(m_BakedData);
}

void ProceduralTexture::UploadWaitingTexture()
{
    DeleteDeviceTexture();
    // Four bytes, one texel, one mip level, always in linear color space whatever the active one
    // is.
    GetGfxDevice().UploadTexture2D(m_TexID, kTexDim2D, kWaitingTexel, 4, 1, 1, kTexFormatARGB32, 1, 1, 0, m_Usage,
                                   kTexColorSpaceLinear);
    RegisterTextureID(m_TexID);
    m_TextureFlags |= kFlagUploaded;
    m_UploadState = kUploadPlaceholder;
    ApplyUploadedSettings(false, kTexColorSpaceLinear);
}

namespace
{
// The kit's pixel format of an engine format; -1 for formats the kit does not make.
int KitPixelFormat(int textureFormat)
{
    switch (textureFormat)
    {
        case kTexFormatRGBA32: return kSubstancePixelRGBA8;
        case kTexFormatDXT1: return kSubstancePixelDXT1;
        case kTexFormatDXT5: return kSubstancePixelDXT5;
        default: return -1;
    }
}
} // namespace

// Bytes a record holds if it fits this texture, otherwise -1. A 4 by 4 RGBA32 record with all
// three levels gives 64 + 16 + 4 = 84.
int ProceduralTexture::RecordByteCount(const SubstanceTextureRecord& record) const
{
    if (int(record.pixelFormat) != KitPixelFormat(m_RuntimeFormat) || record.width == 0 || record.height == 0)
        return -1;
    // A 256 by 256 image has nine levels at most, so a record that claims ten is refused.
    const int fullChain = CalculateMipMapCount3D(record.width, record.height, 1);
    if (record.mipmapCount > fullChain)
        return -1;
    // A mip count of 0 stands for the full chain.
    const int mips = record.mipmapCount == 0 ? fullChain : record.mipmapCount;
    return CalculateMipMapOffset(record.width, record.height, uint32_t(m_RuntimeFormat), mips);
}

void ProceduralTexture::UploadSubstanceTexture(SubstanceTextureRecord& record)
{
    // The bytes read below are counted in the runtime format: a record of
    // another format (the texture's format changed after linking) is smaller.
    if (record.buffer == nullptr || RecordByteCount(record) < 0)
    {
        ErrorStringObject("Substance output does not match the format of its texture", GetInstanceID());
        return;
    }
    const int width = record.width, height = record.height;
    int mips = record.mipmapCount;
    if (mips == 0)
    {
        mips = CalculateMipMapCount3D(width, height, 1);
        // The real count is written back, since the settings below read it from the record: a 1 by
        // 1 record with count 0 becomes 1 and is treated as having no mipmaps.
        record.mipmapCount = uint8_t(mips);
    }
    uint32_t uploadFlags = 0;
    // The same layout updates the existing device texture; any difference deletes it and uploads
    // with flag 1.
    if (width != m_UploadedWidth || height != m_UploadedHeight || mips != m_UploadedMipmaps ||
        m_RuntimeFormat != m_UploadedFormat)
    {
        DeleteDeviceTexture();
        uploadFlags = 1;
    }
    const int byteCount = CalculateMipMapOffset(width, height, uint32_t(m_RuntimeFormat), mips);
    // At least one level is always kept: with three levels and a limit of 5, two are skipped. The
    // byte and mip counts passed on still describe the whole chain.
    const int skipped = std::min(mips - 1, Tovix::Texture::GetMasterTextureLimit());
    const TextureColorSpace colorSpace = GetActiveTextureColorSpace();
    GetGfxDevice().UploadTexture2D(m_TexID, kTexDim2D, static_cast<uint8_t*>(record.buffer), byteCount, width, height,
                                   m_RuntimeFormat, mips, uploadFlags, skipped, m_Usage, colorSpace);
    RegisterTextureID(m_TexID);
    m_TextureFlags |= kFlagUploaded;
    m_UploadedWidth = width;
    m_UploadedHeight = height;
    m_UploadedMipmaps = mips;
    m_UploadedFormat = m_RuntimeFormat;

    // A readable material keeps a copy in memory for GetPixels32. Only uncompressed formats with
    // four bytes per texel qualify.
    if (m_Owner != nullptr && (m_Owner->GetSubstanceFlags() & kProceduralReadable) != 0 &&
        (m_RuntimeFormat == kTexFormatRGBA32 || m_RuntimeFormat == kTexFormatARGB32))
    {
        // Just the first mip level is copied, though the stored mip count is that of the whole
        // chain.
        const size_t bytes = size_t(width) * size_t(height) * 4;
        m_BakedData.assign(static_cast<const uint8_t*>(record.buffer), static_cast<const uint8_t*>(record.buffer) + bytes);
        m_BakedParameters.width = width;
        m_BakedParameters.height = height;
        m_BakedParameters.mipLevels = mips;
        m_BakedParameters.textureFormat = m_RuntimeFormat;
    }
    if ((m_TextureFlags & kFlagRebind) != 0)
    {
        Rebind();
        m_TextureFlags &= ~uint32_t(kFlagRebind);
    }
    ApplyUploadedSettings(record.mipmapCount != 1, colorSpace);
    // Set at the end because DeleteDeviceTexture above may have reset the state to nothing.
    m_UploadState = kUploadGenerated;
}

// Copies a rectangle of the kept pixels into colors, which must hold width times height entries.
// Parts outside the texture are left untouched in colors, and the result is still true. Missing
// data or wrong settings give false.
bool ProceduralTexture::GetPixels32(int x, int y, int width, int height, ColorRGBA32* colors)
{
    const std::string ownerName = m_Owner != nullptr ? m_Owner->GetName() : "";
    if (m_Format != 1)
    {
        WarningString(Format("Substance %s should be set to RAW in order to use GetPixels32 on its texture outputs.",
                             ownerName.c_str())
                          .c_str());
        return false;
    }
    if (m_Owner == nullptr)
        return false;
    if ((m_Owner->GetSubstanceFlags() & kProceduralReadable) == 0)
    {
        WarningString(Format("The isReadable property of Substance %s should be set to true in order to use GetPixels32 on "
                             "its texture outputs.",
                             ownerName.c_str())
                          .c_str());
        return false;
    }
    const TextureParameters& baked = m_BakedParameters;
    if (m_BakedData.empty() || (baked.textureFormat != kTexFormatRGBA32 && baked.textureFormat != kTexFormatARGB32))
        return false;
    // Stored parameters may disagree with the stored bytes: read only what is there.
    if (baked.width <= 0 || baked.height <= 0 || colors == nullptr || width <= 0 || height <= 0 ||
        m_BakedData.size() / 4 / size_t(baked.width) < size_t(baked.height))
        return false;
    // The sum is taken in 64 bits so that a large x plus width cannot overflow. For x = -1, width
    // 4 and a texture 8 wide, columns 0 to 2 are copied.
    const int left = std::max(x, 0), right = std::min<long long>(int64_t(x) + width, baked.width);
    const int top = std::max(y, 0), bottom = std::min<long long>(int64_t(y) + height, baked.height);
    const bool argb = baked.textureFormat == kTexFormatARGB32;
    for (int row = top; row < bottom; ++row)
    {
        const uint8_t* source = m_BakedData.data() + (size_t(row) * size_t(baked.width) + size_t(left)) * 4;
        // The output has its own row length and is offset by what was cut off: with x = -1 writing
        // starts at the second entry of the row.
        ColorRGBA32* out = colors + size_t(row - y) * size_t(width) + size_t(left - x);
        // ARGB32 stores alpha first, so its bytes are reordered to red, green, blue, alpha.
        for (int column = left; column < right; ++column, source += 4, ++out)
            *out = argb ? ColorRGBA32(source[1], source[2], source[3], source[0])
                        : ColorRGBA32(source[0], source[1], source[2], source[3]);
    }
    return true;
}

IMPLEMENT_OBJECT_SERIALIZE(ProceduralTexture)
IMPLEMENT_CLASS(ProceduralTexture)
