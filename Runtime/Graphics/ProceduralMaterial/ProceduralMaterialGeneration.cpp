// One generation of a material on the generation thread: which inputs and
// outputs go to the kit (a value pass and a hint pass), the pixels of image
// inputs when the kit asks for them, and the kit's rendering.

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/ProceduralMaterial/ProceduralMaterial.h"
#include "Runtime/Graphics/ProceduralMaterial/ProceduralTexture.h"
#include "Runtime/Graphics/ProceduralMaterial/SubstanceSystem.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/GraphicsTypes/TextureFormat.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstring>

namespace
{
bool IsConstantSizeOrSeed(const SubstanceInput& input)
{
    return input.name == "$outputsize" || input.name == "$randomseed";
}

// Pairs a kit format with the engine format its pixels are extracted in. The 16-bit kit formats go
// through an 8-bit engine format with the same channels, and ApplyTextureInput widens the result
// into a second buffer.
struct KitImageFormat
{
    int engineFormat;
    // Any other value is the number of 16-bit channels per pixel, which sizes that second buffer.
    int channels16; // 0: 8 bits per channel
};

// On false, out is left unset, so the caller has to return before reading it.
bool MapKitImageFormat(int kitFormat, KitImageFormat& out)
{
    switch (kitFormat)
    {
        case kSubstancePixelRGBA8: out = {kTexFormatRGBA32, 0}; return true;
        case kSubstancePixelDXT1: out = {kTexFormatDXT1, 0}; return true;
        case kSubstancePixelRGB8: out = {kTexFormatRGB24, 0}; return true;
        case kSubstancePixelDXT3: out = {kTexFormatDXT3, 0}; return true;
        case kSubstancePixelL8: out = {kTexFormatAlpha8, 0}; return true;
        case kSubstancePixelRGBA16: out = {kTexFormatRGBA32, 4}; return true;
        case kSubstancePixelDXT5: out = {kTexFormatDXT5, 0}; return true;
        case kSubstancePixelRGB16: out = {kTexFormatRGB24, 3}; return true;
        default: return false;
    }
}
} // namespace

// True means the outputs came from the disk, the kit was started, or the material is broken and is
// passed over. False means the kit was not started, because there is no handle or no output needs
// work.
bool ProceduralMaterial::ProcessTexturesThreaded(SubstanceTextureMap& textures)
{
    if (IsFlag(kProceduralBroken))
        return true;
    std::set<uint32_t> cached;
    if (PreProcess(cached))
    {
        Mutex::AutoLock lock(m_InputMutex);
        for (SubstanceInput& input : m_Inputs)
            input.flags &= ~uint32_t(kSubstanceInputPushPending);
        return true;
    }
    // Unlinked again since it was queued (a failed re-link): nothing to send.
    if (GetSubstanceHandle() == nullptr)
        return false;
    SubstanceSystem* system = GetSubstanceSystemPtr();
    if (system != nullptr)
        system->UpdateMemoryBudget();
    bool changed = false;
    // Graph identifiers of the outputs that need new pixels. The value pass gathers them and the
    // hint pass uses the same set.
    std::set<uint32_t> altered;
    {
        // The main thread changes values, flags and image slots under this
        // lock; nothing here takes the pack lock, which would come first.
        Mutex::AutoLock lock(m_InputMutex);
        // The order matters: the value pass reads flags that the hint pass clears, and the inputs
        // must fill altered before ApplyOutputs makes a list from it. Each pass ends with the
        // outputs, because an empty list there sets changed back to false.
        ApplyInputs(changed, false, altered);
        // A readable material asks for all its pinged outputs, not only those its inputs alter.
        // ApplyOutputs still leaves out the ones found in the cache.
        if (IsFlag(kProceduralReadable))
            for (ProceduralTexture* texture : m_PingedTextures)
                if (texture != nullptr)
                    altered.insert(texture->GetGraphOutputUID());
        ApplyOutputs(changed, false, altered, cached);
        ApplyInputs(changed, true, altered);
        ApplyOutputs(changed, true, altered, cached);
    }

    SubstanceHandle* handle = GetSubstanceHandle();
    if (IsFlag(kProceduralReadable) || changed)
    {
        // The input lock is released by now, because ApplyTextureInput takes it itself. A failed
        // start is reported, and the flush and PostProcess still follow.
        if (substanceHandleStart(handle, 0) != 0)
            ErrorStringObject("Failed to start substance computation", GetInstanceID());
        substanceHandleFlush(handle);
        PostProcess(textures, cached);
        return true;
    }
    // The value pass may have pushed inputs although no output was wanted, so this path flushes
    // the handle as well.
    substanceHandleFlush(handle);
    return false;
}

// Without hint it sends the changed values and adds the outputs they touch to altered; with hint
// it pushes inputs without a value and clears their flags. The caller holds m_InputMutex. An error
// is reported for its input and the loop goes on.
void ProceduralMaterial::ApplyInputs(bool& changed, bool hint, std::set<uint32_t>& altered)
{
    SubstanceHandle* handle = GetSubstanceHandle();
    // Counts the image inputs passed so far, which is how m_TextureInputs is indexed: for float,
    // image, integer, image the two images use slots 0 and 1. ApplyTextureInput counts the same
    // way, so the two must stay in step.
    size_t slot = 0;
    for (SubstanceInput& input : m_Inputs)
    {
        // These inputs are made constants at link time, so internalIndex may be uint32_t(-1) and
        // name no input of the handle.
        if (IsFlag(kProceduralConstantSizeAndSeed) && IsConstantSizeOrSeed(input))
            continue;
        if (hint)
        {
            if ((input.flags & (kSubstanceInputModified | kSubstanceInputCacheHint)) != 0)
            {
                // kSubstanceInputNoHint holds back only the push. The input still counts as a
                // change and still loses its modified flag.
                if ((input.flags & kSubstanceInputNoHint) == 0 &&
                    substanceHandlePushSetInput(handle, kSubstancePushHint, input.internalIndex, unsigned(input.internalType),
                                                nullptr, 0) != 0)
                    ErrorStringObject("Failed to apply substance input as hint", GetInstanceID());
                changed = true;
                input.flags &= ~uint32_t(kSubstanceInputModified);
            }
            if ((input.flags & kSubstanceInputPushPending) != 0)
            {
                changed = true;
                input.flags &= ~uint32_t(kSubstanceInputPushPending);
            }
        }
        else if ((input.flags & (kSubstanceInputModified | kSubstanceInputPushPending)) != 0)
        {
            const void* value = nullptr;
            int32_t integers[4];
            const int kind = input.internalType;
            if (kind >= kSubstanceInputFloat && kind <= kSubstanceInputFloat4)
                value = input.value.scalar;
            else if (kind == kSubstanceInputInteger || (kind >= kSubstanceInputInteger2 && kind <= kSubstanceInputInteger4))
            {
                // All four components are converted whatever the kind, so no element of the array
                // is left unset.
                for (int c = 0; c < 4; ++c)
                    integers[c] = TruncateSubstanceValue(input.value.scalar[c]);
                value = integers;
            }
            else if (kind == kSubstanceInputImage)
            {
                // The kit gets the address of the slot's descriptor here, not pixels;
                // ApplyTextureInput fills in what the descriptor points to.
                if (slot < m_TextureInputs.size())
                    value = m_TextureInputs[slot].descriptor;
                else
                    ErrorStringObject("failed to apply substance input image", GetInstanceID());
            }
            else
                ErrorStringObject("unsupported substance input type", GetInstanceID());
            if (value != nullptr &&
                substanceHandlePushSetInput(handle, 0, input.internalIndex, unsigned(kind), value, 0) != 0)
                ErrorStringObject("Failed to apply substance input", GetInstanceID());
            // These are graph identifiers, the kind ApplyOutputs compares. ShuffleOutputs has
            // added the textures that only take their alpha from an altered output.
            altered.insert(input.alteredTexturesUID.begin(), input.alteredTexturesUID.end());
        }
        if (input.internalType == kSubstanceInputImage)
            ++slot;
    }
}

void ProceduralMaterial::ApplyOutputs(bool& changed, bool hint, std::set<uint32_t>& altered, const std::set<uint32_t>& cached)
{
    // A data width of 0 means there are no pixels yet, so the output is wanted even if no input
    // changed. Doing this in the value pass is enough, as altered is kept for the hint pass.
    if (!hint)
        for (ProceduralTexture* texture : m_PingedTextures)
            if (texture != nullptr && texture->GetDataWidth() == 0)
            {
                altered.insert(texture->GetGraphOutputUID());
                changed = true;
            }
    SubstanceSystem* system = GetSubstanceSystemPtr();
    std::map<uint32_t, ProceduralTexture*> unused;
    std::map<uint32_t, ProceduralTexture*>& outputs = system != nullptr ? system->GetOutputMap() : unused;
    outputs.clear();
    std::vector<unsigned> list;
    for (ProceduralTexture* texture : m_PingedTextures)
    {
        if (texture == nullptr)
            continue;
        const uint32_t graph = texture->GetGraphOutputUID();
        // Two kinds of identifier meet here: altered and cached hold graph ones, while the kit and
        // the output map below use the linked one, which ShuffleOutputs set to the output it
        // created.
        if (altered.count(graph) == 0 || cached.count(graph) != 0)
            continue;
        outputs[texture->GetLinkedOutputUID()] = texture;
        list.push_back(texture->GetLinkedOutputUID());
    }
    if (list.empty())
    {
        // Nothing to render, so the hint pass starts from an empty set. If a modified input then
        // sets changed again, the second ApplyOutputs call finds the list empty as well and resets
        // it.
        altered.clear();
        changed = false;
        return;
    }
    if (substanceHandlePushOutputs(GetSubstanceHandle(), hint ? (kSubstancePushHint | kSubstanceOutputsByIdentifier) : kSubstanceOutputsByIdentifier,
                                   list.data(), unsigned(list.size()), 0) != 0)
        ErrorStringObject("Failed to apply substance texture outputs", GetInstanceID());
}

void ProceduralMaterial::ApplyTextureInput(int inputIndex, const SubstanceTextureInput_& preferred)
{
    // The slot's texture is swapped by the main thread under the input lock;
    // the rest of the slot belongs to this step.
    size_t slot = 0;
    bool found = false;
    Texture2D* texture = nullptr;
    {
        Mutex::AutoLock lock(m_InputMutex);
        for (const SubstanceInput& input : m_Inputs)
        {
            if (input.internalIndex == uint32_t(inputIndex))
            {
                found = true;
                break;
            }
            if (input.internalType == kSubstanceInputImage)
                ++slot;
        }
        found = found && slot < m_TextureInputs.size();
        if (found)
            texture = m_TextureInputs[slot].texture;
    }
    if (!found)
    {
        ErrorStringObject("Failed to push Substance texture input", GetInstanceID());
        return;
    }
    KitImageFormat format;
    if (!MapKitImageFormat(preferred.pixelFormat, format))
    {
        ErrorStringObject("Failed to push Substance texture input : unsupported format", GetInstanceID());
        return;
    }
    TextureInput& input = m_TextureInputs[slot];
    SubstanceTextureInput_& descriptor = *input.descriptor;
    const bool channels16 = format.channels16 != 0;
    // Image and buffers are kept between calls and set up again only when there is no image yet or
    // the size or format differs. The pixels themselves are filled in anew further down.
    if (input.image == nullptr || descriptor.level0Width != preferred.level0Width ||
        descriptor.level0Height != preferred.level0Height || descriptor.pixelFormat != preferred.pixelFormat)
    {
        descriptor = preferred;
        descriptor.texture.width = uint16_t(preferred.level0Width);
        descriptor.texture.height = uint16_t(preferred.level0Height);
        descriptor.texture.pixelFormat = preferred.pixelFormat;
        descriptor.texture.channelsOrder = 0;
        descriptor.texture.mipmapCount = preferred.mipmapCount;
        if (input.image == nullptr)
            input.image = new Image();
        input.image->SetImage(int(preferred.level0Width), int(preferred.level0Height), uint32_t(format.engineFormat), true);
        // The old buffer is freed and its pointer cleared before the new allocation, so a failed
        // one leaves null. Later calls with the same size and format skip this block and rely on
        // that null to stop.
        TOVIX_FREE(kMemSubstance, input.buffer16);
        input.buffer16 = nullptr;
        descriptor.texture.buffer = nullptr;
        if (channels16)
        {
            // Two bytes per channel: four channels at 256 by 256 take 2 * 4 * 256 * 256 = 524288
            // bytes.
            const size_t bytes = size_t(2 * format.channels16) * size_t(preferred.level0Width) * size_t(preferred.level0Height);
            input.buffer16 = static_cast<uint8_t*>(TOVIX_MALLOC_ALIGNED_NULL(kMemSubstance, bytes, 16));
            if (input.buffer16 == nullptr)
            {
                ErrorString("Could not allocate memory for textureInput.buffer (ApplyTextureInput)");
                return;
            }
            descriptor.texture.buffer = input.buffer16;
        }
        else
            descriptor.texture.buffer = input.image->GetImageData();
    }
    Image& image = *input.image;
    if (channels16 && input.buffer16 == nullptr)
        return; // the allocation failed earlier
    // An empty slot becomes transparent black. A texture that cannot be extracted is reported and
    // replaced by opaque red, so the generation goes on with a visible sign of the failure.
    if (texture == nullptr)
        image.ClearImage(ColorRGBA32(0, 0, 0, 0), ImageReference::CLEAR_COLOR_ALPHA);
    else if (texture->ExtractImage(&image, 0))
        image.FlipImageY();
    else
    {
        ErrorStringObject("Incorrect ProceduralMaterial input", GetInstanceID());
        if (texture->HasPixelData())
            ErrorStringObject("ProceduralMaterial: Texture input is compressed in undecompressable format, you should switch it "
                              "to RAW, then reimport the material",
                              texture->GetInstanceID());
        else
            ErrorStringObject("ProceduralMaterial: Unexpected error (Texture input is not in RAM), try a reimport",
                              texture->GetInstanceID());
        image.ClearImage(ColorRGBA32(255, 0, 0, 255), ImageReference::CLEAR_COLOR_ALPHA);
    }
    if (channels16)
    {
        const size_t count = size_t(format.channels16) * size_t(preferred.level0Width) * size_t(preferred.level0Height);
        const uint8_t* source = image.GetImageData();
        uint16_t* target = reinterpret_cast<uint16_t*>(input.buffer16);
        // The factor 257 repeats the byte in both halves and so covers the full 16-bit range: 0
        // stays 0, 128 gives 32896 and 255 gives 65535. A shift by 8 would stop at 65280.
        for (size_t i = 0; i < count; ++i)
            target[i] = uint16_t(source[i] * 257u);
    }
}

void ProceduralMaterial::ReleaseTextureInputs()
{
    // A null image makes the next ApplyTextureInput call set the slot up again, which also frees
    // buffer16, left alone here. For 8-bit formats the descriptor points into the image, so the
    // kit must be done with it before this runs.
    for (TextureInput& slot : m_TextureInputs)
    {
        delete slot.image;
        slot.image = nullptr;
    }
}
