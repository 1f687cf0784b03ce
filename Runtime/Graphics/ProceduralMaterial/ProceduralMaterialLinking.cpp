// Linking materials' graphs in one batch: one linker gets each package once
// per prototype (a second material of the same prototype pushes it again,
// and the linker renames its identifiers), one shuffled output per texture,
// constants for a fixed size and seed, one link and one shared handle record.

#include "External/Substance/SubstanceKit.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Graphics/ProceduralMaterial/ProceduralMaterial.h"
#include "Runtime/Graphics/ProceduralMaterial/ProceduralTexture.h"
#include "Runtime/Graphics/ProceduralMaterial/SubstanceArchive.h"
#include "Runtime/Graphics/ProceduralMaterial/SubstanceSystem.h"
#include "Runtime/GraphicsTypes/TextureFormat.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cstring>

namespace
{
bool IsConstantSizeOrSeed(const SubstanceInput& input)
{
    return input.name == "$outputsize" || input.name == "$randomseed";
}

// The flag takes a material out of later work: PackSubstances skips it and ProcessTexturesThreaded
// returns at once.
void MarkBroken(const std::vector<ProceduralMaterial*>& materials)
{
    for (ProceduralMaterial* material : materials)
        material->EnableFlag(kProceduralBroken);
}

// Formats without a case give 0, ARGB32 among them; ShuffleOutputs deals with its channel order
// through the slots.
unsigned OutputFormatCode(int runtimeFormat)
{
    switch (runtimeFormat)
    {
        case kTexFormatDXT1: return 1;
        case kTexFormatDXT5: return 17;
        case kTexFormatPVRTC_RGB4:
        case kTexFormatPVRTC_RGBA4: return 7;
        case kTexFormatETC_RGB4: return 11;
        default: return 0;
    }
}

// The linker's rename callback: the material being pushed follows it.
void HandleUIDConflict(SubstanceLinkerHandle*, unsigned kind, unsigned previous, unsigned renamed)
{
    // The linker calls this from inside a push and passes no material, so PackSubstances has to
    // set m_PackedSubstance beforehand.
    ProceduralMaterial* material = ProceduralMaterial::m_PackedSubstance;
    if (material == nullptr)
        return;
    if (kind == 0)
    {
        // Kind 0 renames an output. The loop goes on after a match because several textures may
        // take their alpha from one output. If 7 becomes 90, the texture with graph identifier 7
        // is linked to 90, and a texture with its alpha from 7 now reads it from 90.
        for (ProceduralTexture* texture : material->GetTextures())
        {
            if (texture == nullptr)
                continue;
            if (texture->GetGraphOutputUID() == previous)
                texture->SetSubstanceShuffledUID(renamed);
            if (texture->GetAlphaGraphUID() == previous)
                texture->SetAlphaLinkedUID(renamed);
        }
    }
    else if (kind == 1)
    {
        // Kind 1 renames an input. internalIdentifier keeps the package's value for the next link,
        // while linkedIdentifier is what the index search after the link compares.
        for (SubstanceInput& input : material->GetSubstanceInputs())
            if (input.internalIdentifier == previous)
            {
                input.linkedIdentifier = renamed;
                break;
            }
    }
}

// Init can fail after the context was made, so Release is due whatever Init returned. Release
// clears both pointers, which lets PackSubstances call it early and the PackingStep destructor
// call it again.
struct LinkerPair
{
    SubstanceLinkerContext* context = nullptr;
    SubstanceLinkerHandle* linker = nullptr;

    bool Init(bool withCallback)
    {
        if (substanceLinkerContextInit(&context, kSubstanceLinkerVersion, kSubstanceLinkTarget) != 0)
            return false;
        if (withCallback && substanceLinkerContextSetCallback(context, kSubstanceCallbackIdentifierCollision,
                                                              reinterpret_cast<void*>(&HandleUIDConflict)) != 0)
            return false;
        return substanceLinkerHandleInit(&linker, context) == 0;
    }
    void Release()
    {
        if (linker != nullptr)
            substanceLinkerHandleRelease(linker);
        if (context != nullptr)
            substanceLinkerContextRelease(context);
        linker = nullptr;
        context = nullptr;
    }
};

// Package identifiers of inputs stored without them, read from a handle on
// the package linked alone.
bool FindInputIdentifiers(ProceduralMaterial& material, SubstanceArchive& package)
{
    // A linker of its own keeps this link apart from the batch. It has no rename callback, so the
    // material's linked identifiers are not touched.
    LinkerPair pair;
    bool ok = pair.Init(false) &&
              substanceLinkerHandlePushAssemblyMemory(pair.linker, package.GetBufferData(), package.GetBufferSize()) == 0;
    const unsigned char* data = nullptr;
    size_t size = 0;
    ok = ok && substanceLinkerHandleLink(pair.linker, &data, &size) == 0;
    SubstanceHandle* handle = nullptr;
    if (ok && substanceHandleInit(&handle, GetSubstanceContext(), data, size, nullptr) == 0)
    {
        for (SubstanceInput& input : material.GetSubstanceInputs())
        {
            SubstanceInputDescription description;
            // internalIndex must still be the input's place in the package alone; PackSubstances
            // later overwrites it with the place in the handle of the whole batch.
            if (substanceHandleGetInputDesc(handle, input.internalIndex, &description) == 0)
                input.internalIdentifier = description.inputIdentifier;
        }
        // The handle was made on data that the linker supplied, so it is released before the
        // linker.
        substanceHandleRelease(handle);
    }
    pair.Release();
    return ok;
}

int ShuffleOutputs(SubstanceLinkerHandle* linker, const std::vector<ProceduralTexture*>& textures,
                   std::vector<SubstanceInput>& inputs)
{
    for (ProceduralTexture* texture : textures)
    {
        if (texture == nullptr)
            continue;
        // At this point the linked identifier is the package's own output, after any rename. It is
        // saved as the source because the created output replaces it below.
        const uint32_t id = texture->GetLinkedOutputUID();
        texture->SetSourceOutputUID(id);

        SubstanceChannelRecord record = {};
        // Slot order in memory: red, green, blue, alpha; ARGB32 puts alpha first.
        int slotOf[4] = {0, 1, 2, 3};
        // The channels below are set up as red, green, blue, alpha for each format, and slotOf
        // alone moves them. For ARGB32 red goes to slot 1, green to 2, blue to 3 and alpha to 0.
        if (texture->GetRuntimeFormat() == kTexFormatARGB32)
        {
            slotOf[3] = 0;
            slotOf[0] = 1;
            slotOf[1] = 2;
            slotOf[2] = 3;
        }
        struct Channel
        {
            uint32_t source, channel;
            float low, high;
        } channels[4];
        const int usage = int(texture->GetUsageMode());
        if (usage == 3)
        {
            // Red, green and blue all take channel 1 with its range turned round, and alpha takes
            // channel 0 unchanged. Levels that run from 1 down to 0 turn 0.25 into 0.75.
            channels[0] = channels[1] = channels[2] = {id, 1, 1.0f, 0.0f};
            channels[3] = {id, 0, 0.0f, 1.0f};
            record.useLevels = 1;
        }
        else if (usage == 4)
        {
            // Only channel 1 is turned round. useLevels holds for the whole record, so the other
            // three have to state the plain range from 0 to 1.
            channels[0] = {id, 0, 0.0f, 1.0f};
            channels[1] = {id, 1, 1.0f, 0.0f};
            channels[2] = {id, 2, 0.0f, 1.0f};
            channels[3] = {id, 3, 0.0f, 1.0f};
            record.useLevels = 1;
        }
        else
        {
            // Alpha comes from another output only if a source is set and its linked identifier is
            // not 0; otherwise the texture's own output supplies it. The zero levels below have no
            // meaning, because useLevels stays 0.
            const uint32_t alpha =
                texture->GetAlphaSource() != 0 && texture->GetAlphaLinkedUID() != 0 ? texture->GetAlphaLinkedUID() : id;
            channels[0] = {id, 0, 0.0f, 0.0f};
            channels[1] = {id, 1, 0.0f, 0.0f};
            channels[2] = {id, 2, 0.0f, 0.0f};
            channels[3] = {alpha, texture->GetAlphaSourceIsGrayscale() ? 0u : 3u, 0.0f, 0.0f};
        }
        for (int c = 0; c < 4; ++c)
            record.slots[slotOf[c]] = {channels[c].source, channels[c].channel, channels[c].low, channels[c].high};

        unsigned created = 0;
        const int result = substanceLinkerHandleCreateOutput(linker, &created, OutputFormatCode(texture->GetRuntimeFormat()),
                                                             unsigned(texture->GetMipmapCountRequested()),
                                                             kSubstanceCreateShuffled, &record);
        if (result != 0)
            return result;
        // From here on the linked identifier names the created output, which is the one
        // ApplyOutputs requests.
        texture->SetSubstanceShuffledUID(created);
        // A change that reaches only the alpha output must remake this texture too. If an input
        // alters output 7 and this texture, output 5, takes its alpha from 7, then 5 joins the
        // input's set.
        if (texture->GetAlphaSource() != 0)
            for (SubstanceInput& input : inputs)
                if (input.alteredTexturesUID.count(texture->GetAlphaGraphUID()) != 0)
                    input.alteredTexturesUID.insert(texture->GetGraphOutputUID());
    }
    return 0;
}

// What every exit of a packing step undoes.
struct PackingStep
{
    const std::vector<ProceduralMaterial*>& materials;
    LinkerPair linker;
    SubstanceLinkedHandleRecord* record = nullptr;

    explicit PackingStep(const std::vector<ProceduralMaterial*>& list) : materials(list) {}
    // These marks describe what one linker has been given. Left set, they would make the next
    // batch skip the push of a package its own linker does not have.
    void ResetPackages()
    {
        for (ProceduralMaterial* material : materials)
            if (SubstanceArchive* package = material->GetSubstancePackage())
            {
                package->m_Pushed = false;
                package->m_PackedPrototypeNames.clear();
            }
    }
    ~PackingStep()
    {
        ProceduralMaterial::m_PackedSubstance = nullptr;
        ResetPackages();
        linker.Release();
        // With refCount 0 no material took the record, so it is undone here: the handle first,
        // then the data it was made on. Data that belongs to a package has ownsData false and is
        // left alone.
        if (record != nullptr && record->refCount == 0)
        {
            if (record->handle != nullptr)
                substanceHandleRelease(record->handle);
            if (record->ownsData)
                TOVIX_FREE(kMemSubstance, record->data);
            TOVIX_FREE(kMemSubstance, record);
        }
    }
};
} // namespace

// A material whose own step fails is marked and left out while the others go on. A failure of the
// shared linker, link or handle marks all that remain in the batch. PackingStep cleans up on each
// return after its construction.
void ProceduralMaterial::PackSubstances(std::vector<ProceduralMaterial*>& materials)
{
    if (materials.empty())
        return;
    PackingStep step(materials);
    if (!step.linker.Init(true))
    {
        ErrorString("Failed to initialize substance linker");
        MarkBroken(materials);
        return;
    }

    std::vector<ProceduralMaterial*> packed;
    for (ProceduralMaterial* material : materials)
    {
        if (material->IsFlag(kProceduralBroken))
            continue;
        SubstanceArchive* package = material->GetSubstancePackage();
        // A material that goes on without its package keeps what it shows.
        if (package == nullptr)
            continue;
        m_PackedSubstance = material;
        // The identifiers go back to the package's values before the push, because
        // HandleUIDConflict changes them during it. Resetting them afterwards would wipe out the
        // renames.
        for (ProceduralTexture* texture : material->m_PingedTextures)
            if (texture != nullptr)
                texture->SetSubstanceShuffledUID(texture->GetGraphOutputUID());
        std::vector<SubstanceInput>& inputs = material->m_Inputs;
        if (!inputs.empty() && inputs.front().internalIdentifier == 0 && !FindInputIdentifiers(*material, *package))
        {
            ErrorStringObject("Failed to initialize substance linker", material->GetInstanceID());
            material->EnableFlag(kProceduralBroken);
            continue;
        }
        for (SubstanceInput& input : inputs)
            input.linkedIdentifier = input.internalIdentifier;
        for (ProceduralTexture* texture : material->m_PingedTextures)
            if (texture != nullptr)
                texture->SetAlphaLinkedUID(texture->GetAlphaGraphUID());

        // Take three materials on one package with prototypes X, Y and X: the first pushes it, the
        // second uses that push, and the third pushes it again.
        if (!package->m_Pushed || package->m_PackedPrototypeNames.count(material->m_PrototypeName) != 0)
        {
            if (substanceLinkerHandlePushAssemblyMemory(step.linker.linker, package->GetBufferData(), package->GetBufferSize()) != 0)
            {
                ErrorStringObject("Failed to pack substance (substanceLinkerHandlePushAssemblyMemory)", material->GetInstanceID());
                material->EnableFlag(kProceduralBroken);
                continue;
            }
            package->m_Pushed = true;
        }
        package->m_PackedPrototypeNames.insert(material->m_PrototypeName);

        // Has to follow the push, since it refers to outputs by the identifiers that the push may
        // have renamed.
        const int shuffled = ShuffleOutputs(step.linker.linker, material->m_PingedTextures, inputs);
        if (shuffled != 0)
        {
            ErrorStringObject(Format("Failed to pack substance (ShuffleOutputs, %d)", shuffled).c_str(), material->GetInstanceID());
            material->EnableFlag(kProceduralBroken);
            continue;
        }
        if (material->IsFlag(kProceduralConstantSizeAndSeed))
        {
            // The size is set by the main thread under the input lock, taken
            // here after the pack lock the thread links under.
            Mutex::AutoLock lock(m_InputMutex);
            for (SubstanceInput& input : inputs)
            {
                if (!IsConstantSizeOrSeed(input))
                    continue;
                int value[4];
                for (int c = 0; c < 4; ++c)
                    value[c] = TruncateSubstanceValue(input.value.scalar[c]);
                // An input made constant may be absent from the linked handle, and the index
                // search at the end accepts that for these two names.
                if (substanceLinkerConstifyInput(step.linker.linker, input.linkedIdentifier, value) != 0)
                    break;
            }
        }
        packed.push_back(material);
    }
    m_PackedSubstance = nullptr;
    if (packed.empty())
        return;

    if (substanceLinkerHandleSelectOutputs(step.linker.linker, kSubstanceSelectNone, 0) != 0)
    {
        ErrorString("Failed to pack substances (substanceLinkerHandleSelectOutputs)");
        MarkBroken(packed);
        return;
    }
    // Runs backwards so that an erase moves only entries already handled: with three materials,
    // removing entry 1 puts the old entry 2 there and the loop goes on with 0. The break is needed
    // because packed[m] is no longer the failed material.
    for (size_t m = packed.size(); m-- > 0;)
    {
        for (ProceduralTexture* texture : packed[m]->m_PingedTextures)
        {
            if (texture == nullptr)
                continue;
            const int result = substanceLinkerHandleSelectOutputs(step.linker.linker, kSubstanceSelectOne, texture->GetSourceOutputUID());
            if (result != 0)
            {
                ErrorStringObject(Format("Failed to pack substance (Substance_Linker_Select_Select, %d)", result).c_str(),
                                  packed[m]->GetInstanceID());
                packed[m]->EnableFlag(kProceduralBroken);
                packed.erase(packed.begin() + std::ptrdiff_t(m));
                break;
            }
        }
    }
    if (packed.empty())
        return;

    step.record = static_cast<SubstanceLinkedHandleRecord*>(
        TOVIX_MALLOC_ALIGNED_NULL(kMemSubstance, sizeof(SubstanceLinkedHandleRecord), 32));
    if (step.record == nullptr)
    {
        ErrorString("Could not allocate memory for Substance data (PackSubstances)");
        MarkBroken(packed);
        return;
    }
    *step.record = SubstanceLinkedHandleRecord();

    ProceduralMaterial* first = packed.front();
    // Linked data is stored in the package under one prototype name, so this applies only to a
    // batch of one material; a larger batch is linked into a block that belongs to its record.
    const bool single = packed.size() == 1 && first->IsFlag(kProceduralPackageData);
    SubstanceArchive* firstPackage = first->GetSubstancePackage();
    size_t size = 0;
    if (single && firstPackage->IsCloneDataAvailable(first->m_PrototypeName))
        step.record->data = firstPackage->GetLinkedBinaryData(first->m_PrototypeName);
    else
    {
        const unsigned char* linked = nullptr;
        if (substanceLinkerHandleLink(step.linker.linker, &linked, &size) != 0)
        {
            ErrorStringObject("Failed to pack substances (substanceLinkerHandleLink)", first->GetInstanceID());
            MarkBroken(packed);
            return;
        }
        // After a save the package's copy is used and ownsData stays false. If the save fails, a
        // warning is given and the record gets a copy of its own.
        if (single && firstPackage->SaveLinkedBinaryData(first->m_PrototypeName, linked, size))
            step.record->data = firstPackage->GetLinkedBinaryData(first->m_PrototypeName);
        else
        {
            if (single)
                WarningString(Format("Failed to save SBSBIN data for material %s", first->GetName()).c_str());
            step.record->data = static_cast<uint8_t*>(TOVIX_MALLOC_ALIGNED_NULL(kMemSubstance, size, 32));
            if (step.record->data == nullptr)
            {
                ErrorString("Could not allocate memory for Substance linked data");
                MarkBroken(packed);
                return;
            }
            // linked points to the linker's memory, and the linker is released before the handle
            // is made, so the bytes have to be copied first.
            std::memcpy(step.record->data, linked, size);
            step.record->ownsData = true;
        }
    }
    step.ResetPackages();
    step.linker.Release();

    if (substanceHandleInit(&step.record->handle, GetSubstanceContext(), step.record->data, size, nullptr) != 0)
    {
        // Keeps the destructor of step from releasing a handle that was not set up.
        step.record->handle = nullptr;
        ErrorStringObject("Failed to pack substances (substanceHandleInit)", first->GetInstanceID());
        MarkBroken(packed);
        return;
    }
    for (ProceduralMaterial* material : packed)
    {
        bool missing = false;
        for (SubstanceInput& input : material->m_Inputs)
        {
            // Cleared first so that an index from an earlier link cannot pass for a match. The
            // search ends at the first index for which the kit gives no description.
            input.internalIndex = uint32_t(-1);
            SubstanceInputDescription description;
            for (unsigned index = 0; substanceHandleGetInputDesc(step.record->handle, index, &description) == 0; ++index)
                if (description.inputIdentifier == input.linkedIdentifier)
                {
                    input.internalIndex = index;
                    break;
                }
            if (input.internalIndex == uint32_t(-1) &&
                !(material->IsFlag(kProceduralConstantSizeAndSeed) && IsConstantSizeOrSeed(input)))
                missing = true;
        }
        // Only this material drops out, still holding its previous record; the others in the batch
        // can take the new one.
        if (missing)
        {
            ErrorStringObject("Failed to pack substances (SubstanceInputDesc)", material->GetInstanceID());
            material->EnableFlag(kProceduralBroken);
            continue;
        }
        // The old record is let go only once the new one is known to fit. Each taker adds one to
        // refCount: of three packed materials with one missing an input, two take it, and step
        // then leaves the record alive.
        material->ReleaseLinkedRecord();
        material->m_LinkedRecord = step.record;
        ++step.record->refCount;
    }
}
