/*
 * Ties a procedural material's loading, cloning and destruction to the generation system. Loading
 * turns stored instance IDs into direct pointers, completes the alpha sources and then queues the
 * material as its loading behaviour asks. A clone first shares its source's textures and gets
 * copies of its own in RebuildClone. Materials and textures point at each other without ownership,
 * so destruction has to cut those links, while the linked kit handle is counted among the
 * materials that share it. The generation system may be absent, and each call to it is skipped
 * then.
 */
#include "Runtime/Graphics/ProceduralMaterial/ProceduralMaterial.h"

#include "External/Substance/SubstanceKit.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/BaseClasses/CreateObjectFromCode.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/ProceduralMaterial/ProceduralTexture.h"
#include "Runtime/Graphics/ProceduralMaterial/SubstanceArchive.h"
#include "Runtime/Graphics/ProceduralMaterial/SubstanceSystem.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/GraphicsTypes/TextureFormat.h"

#include <cstring>

ProceduralMaterial* ProceduralMaterial::m_PackedSubstance = nullptr;

ProceduralMaterial::ProceduralMaterial(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
    if (SubstanceSystem* system = GetSubstanceSystemPtr())
        m_LoadGeneration = system->GetLoadGeneration();
}

ProceduralMaterial::~ProceduralMaterial()
{
    // Expects the object-creation lock to be held on entry. It is let go during the notification,
    // so a thread that needs it can proceed, and is taken again before the lookups by ID below.
    UnlockObjectCreation();
    if (SubstanceSystem* system = GetSubstanceSystemPtr())
        system->NotifySubstanceDestruction(this);
    LockObjectCreation();
    // Textures outlive their material (scripts keep them): none may keep
    // pointing here. Looked up by ID, as a texture may have gone first.
    for (const PPtr<ProceduralTexture>& reference : m_Textures)
    {
        Object* object = Object::IDToPointer(reference.GetInstanceID());
        if (object != nullptr && object->IsDerivedFrom(ClassID(ProceduralTexture)))
        {
            ProceduralTexture* texture = static_cast<ProceduralTexture*>(object);
            // A clone that shares these textures has made itself their owner in AwakeDependencies;
            // destroying the source must not clear that.
            if (texture->GetOwner() == this)
                texture->ClearOwner();
        }
    }
    Clean();
    // TextureInput has no destructor, so the pointers it owns are freed by hand; the source
    // texture is not owned and stays.
    for (TextureInput& slot : m_TextureInputs)
    {
        delete slot.descriptor;
        delete slot.image;
        TOVIX_FREE(kMemSubstance, slot.buffer16);
    }
}

// Values other than 0 and 2 fall through to uncompressed RGBA32, unknown ones included.
int ProceduralMaterial::GetSubstanceTextureFormat(int substanceFormat, bool)
{
    if (substanceFormat == 0)
        return kTexFormatDXT5;
    if (substanceFormat == 2)
        return kTexFormatDXT1;
    return kTexFormatRGBA32;
}

// Sets both the direct pointer and the stored reference. AwakeDependencies resolves the pointer
// from the reference again, so changing the pointer alone would last only until the next awake.
void ProceduralMaterial::SetSubstancePackage(SubstanceArchive* package)
{
    m_Package = package;
    m_SubstancePackage = package;
}

// Gives up this material's share. With three materials on a record the count goes 3, 2, 1 and the
// third release frees it; a count of 0 is treated as the last share too. The count is a plain
// integer, so shares of one record must not be released from two threads at once.
void ProceduralMaterial::ReleaseLinkedRecord()
{
    if (m_LinkedRecord == nullptr)
        return;
    if (m_LinkedRecord->refCount <= 1)
    {
        // Releasing the context (class clean-up) released its handles already.
        if (m_LinkedRecord->handle != nullptr && GetSubstanceContext() != nullptr)
            substanceHandleRelease(m_LinkedRecord->handle);
        if (m_LinkedRecord->ownsData)
            TOVIX_FREE(kMemSubstance, m_LinkedRecord->data);
        TOVIX_FREE(kMemSubstance, m_LinkedRecord);
    }
    else
        --m_LinkedRecord->refCount;
    // Makes a second call do nothing, so Clean can run any number of times.
    m_LinkedRecord = nullptr;
}

void ProceduralMaterial::Clean()
{
    ReleaseLinkedRecord();
    for (SubstanceInput& input : m_Inputs)
        input.flags |= kSubstanceInputPushPending;
}

// Returns null for ID 0, for an object that is not found and for one of another class. The
// main-thread path looks among the loaded objects first and reads from the persistent manager only
// when that fails; the threaded path relies on the thread-safe lookup alone.
template<class T>
T* ProceduralMaterial::ResolveReference(int instanceID, bool threaded)
{
    if (instanceID == 0)
        return nullptr;
    Object* object = threaded ? InstanceIDToObjectThreadSafe(instanceID) : Object::IDToPointer(instanceID);
    if (object == nullptr && !threaded)
        object = ReadObjectFromPersistentManager(instanceID);
    if (object == nullptr || !object->IsDerivedFrom(T::GetClassIDStatic()))
        return nullptr;
    return static_cast<T*>(object);
}

// The template's body is visible in this source file only, so members defined elsewhere link
// against these instantiations.
template Texture2D* ProceduralMaterial::ResolveReference<Texture2D>(int, bool);
template ProceduralTexture* ProceduralMaterial::ResolveReference<ProceduralTexture>(int, bool);

// Resolves the package, then the image inputs, then the outputs. A missing output or a needed
// package that is missing marks the material broken and returns at once, leaving the later steps
// undone; a missing input image does not. Nothing here clears the broken flag.
void ProceduralMaterial::AwakeDependencies(bool threaded)
{
    if (m_Textures.empty())
    {
        EnableFlag(kProceduralBroken);
        return;
    }
    m_Package = ResolveReference<SubstanceArchive>(m_SubstancePackage.GetInstanceID(), threaded);
    if (m_Package == nullptr)
    {
        m_SubstancePackage.SetInstanceID(0);
        // A material whose textures are baked and whose package is discarded carries on without
        // one.
        if (m_LoadingBehavior != kProceduralBakeAndDiscard)
        {
            EnableFlag(kProceduralBroken);
            return;
        }
    }
    // Counts image inputs only: for inputs float, image, float, image the slots are 0 and 1. Slots
    // from an earlier run are reused, so their descriptors and buffers survive.
    size_t slot = 0;
    for (SubstanceInput& input : m_Inputs)
    {
        if (input.internalType != kSubstanceInputImage)
            continue;
        if (slot == m_TextureInputs.size())
        {
            TextureInput made;
            made.descriptor = new SubstanceTextureInput_();
            std::memset(made.descriptor, 0, sizeof(SubstanceTextureInput_));
            m_TextureInputs.push_back(made);
        }
        Texture2D* texture = ResolveReference<Texture2D>(input.value.texture.GetInstanceID(), threaded);
        m_TextureInputs[slot].texture = texture;
        if (texture == nullptr)
            input.value.texture.SetInstanceID(0);
        ++slot;
    }
    m_PingedTextures.resize(m_Textures.size(), nullptr);
    for (size_t j = 0; j < m_Textures.size(); ++j)
    {
        ProceduralTexture* texture = ResolveReference<ProceduralTexture>(m_Textures[j].GetInstanceID(), threaded);
        m_PingedTextures[j] = texture;
        if (texture == nullptr)
        {
            m_Textures[j].SetInstanceID(0);
            // Clears the rest so that no pointer from an earlier run remains: with the second of
            // three missing, the list is the first texture, null, null. Only the missing one loses
            // its stored ID.
            for (size_t k = j; k < m_PingedTextures.size(); ++k)
                m_PingedTextures[k] = nullptr;
            EnableFlag(kProceduralBroken);
            return;
        }
        // The last material to awake owns a shared texture, so a clone takes it over from its
        // source.
        texture->SetOwner(this);
    }
}

void ProceduralMaterial::GetGeneratedTextures(std::vector<ProceduralTexture*>& out) const
{
    out.assign(m_PingedTextures.size(), nullptr);
    // The stored pointer is only compared, never followed, because its texture may be gone. Failed
    // entries stay null, which keeps the indices in line with the references.
    for (size_t i = 0; i < m_PingedTextures.size() && i < m_Textures.size(); ++i)
        if (m_PingedTextures[i] != nullptr && Object::IDToPointer(m_Textures[i].GetInstanceID()) == m_PingedTextures[i])
            out[i] = m_PingedTextures[i];
}

void ProceduralMaterial::ForgetTexture(const ProceduralTexture& texture)
{
    for (ProceduralTexture*& entry : m_PingedTextures)
        if (entry == &texture)
            entry = nullptr;
}

// A texture that names an alpha source by type but has no graph UID for it takes the UID of the
// first output of that type. Without a match it stays 0. Needs the pointers from
// AwakeDependencies, so it runs after it.
void ProceduralMaterial::FixAlphaSourcesUIDs()
{
    for (ProceduralTexture* texture : m_PingedTextures)
    {
        if (texture == nullptr || texture->GetAlphaSource() == 0 || texture->GetAlphaGraphUID() != 0)
            continue;
        for (ProceduralTexture* source : m_PingedTextures)
            if (source != nullptr && source->GetType() == texture->GetAlphaSource())
            {
                texture->SetAlphaGraphUID(source->GetGraphOutputUID());
                break;
            }
    }
}

void ProceduralMaterial::AwakeFromLoadThreaded()
{
    Super::AwakeFromLoadThreaded();
    AwakeDependencies(true);
    FixAlphaSourcesUIDs();
    // The two baked behaviours are not queued on this path, whereas the unthreaded one below
    // queues them.
    if (m_LoadingBehavior == kProceduralGenerate || m_LoadingBehavior == kProceduralCache)
        if (SubstanceSystem* system = GetSubstanceSystemPtr())
            system->QueueLoading(this);
}

void ProceduralMaterial::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // After a threaded load the references are resolved and the material queued already, so only
    // the notification at the end remains.
    if ((mode & kDidLoadThreaded) == 0)
    {
        AwakeDependencies(false);
        FixAlphaSourcesUIDs();
        if (m_LoadingBehavior != kProceduralDoNothing && m_LoadingBehavior != kProceduralDoNothingAndCache)
            if (SubstanceSystem* system = GetSubstanceSystemPtr())
                system->QueueSubstance(this);
    }
    if (SubstanceSystem* system = GetSubstanceSystemPtr())
        system->NotifySubstanceCreation(this);
}

// Copies settings and input values but not the linked record, so the clone starts without a kit
// handle. Returns null if the object cannot be made.
ProceduralMaterial* ProceduralMaterial::Clone()
{
    ProceduralMaterial* clone = CreateObjectFromCode<ProceduralMaterial>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
    if (clone == nullptr)
        return nullptr;
    clone->m_SubstancePackage = m_SubstancePackage;
    clone->m_PrototypeName = m_PrototypeName;
    clone->m_Width = m_Width;
    clone->m_Height = m_Height;
    clone->m_Textures = m_Textures; // shared until the clone's first rebuild
    clone->m_AnimationUpdateRate = m_AnimationUpdateRate;
    clone->m_Inputs = m_Inputs;
    clone->m_LoadingBehavior = m_LoadingBehavior;
    // Keeps the source's other flags: animated with constant size and seed (0x24) becomes
    // animated, clone and package data (0x8C).
    clone->m_Flags.store((m_Flags.load() & ~uint32_t(kProceduralClone | kProceduralConstantSizeAndSeed | kProceduralPackageData)) |
                         kProceduralClone | kProceduralPackageData);
    clone->AwakeDependencies(false);
    return clone;
}

// Gives the clone its own textures and queues it. The clone flag goes first, so it is cleared even
// when a baked-and-discarded material in a playing world returns early and keeps sharing.
void ProceduralMaterial::RebuildClone()
{
    EnableFlag(kProceduralClone, false);
    if (IsWorldPlaying() && m_LoadingBehavior == kProceduralBakeAndDiscard)
        return;
    for (PPtr<ProceduralTexture>& reference : m_Textures)
    {
        ProceduralTexture* source = ResolveReference<ProceduralTexture>(reference.GetInstanceID(), false);
        ProceduralTexture* copy = source != nullptr ? source->Clone(this) : nullptr;
        // A texture that could not be copied leaves ID 0, which makes AwakeDependencies below mark
        // the material broken.
        reference.SetInstanceID(copy != nullptr ? copy->GetInstanceID() : 0);
    }
    for (SubstanceInput& input : m_Inputs)
        input.flags |= kSubstanceInputPushPending;
    // Must follow the loop over the references, so that the resolved pointers and owners are those
    // of the copies, and come before queueing.
    AwakeDependencies(false);
    // These behaviours do not ask for generation by themselves, so the rebuild requests it
    // explicitly.
    if (m_LoadingBehavior == kProceduralDoNothing || m_LoadingBehavior == kProceduralDoNothingAndCache)
        EnableFlag(kProceduralGenerationRequested);
    if (SubstanceSystem* system = GetSubstanceSystemPtr())
        system->QueueLoading(this);
}

// Resolves the references anew instead of using the pointers from the last awake, so a texture
// that is not in memory may be loaded here, on the main-thread path.
ProceduralTexture* ProceduralMaterial::GetGeneratedTexture(const std::string& name)
{
    for (const PPtr<ProceduralTexture>& reference : m_Textures)
    {
        ProceduralTexture* texture = ResolveReference<ProceduralTexture>(reference.GetInstanceID(), false);
        if (texture != nullptr && name == texture->GetName())
            return texture;
    }
    return nullptr;
}

namespace
{
// Renderer instances of a procedural material are its clones.
Tovix::Material* CloneProceduralMaterial(const Tovix::Material& source)
{
    // The cast down is unchecked, so the hook may be given procedural materials only. The const is
    // cast away because Clone is not a const method.
    return const_cast<ProceduralMaterial&>(static_cast<const ProceduralMaterial&>(source)).Clone();
}
} // namespace

IMPLEMENT_OBJECT_SERIALIZE(ProceduralMaterial)
IMPLEMENT_CLASS_REGISTRATION_(ProceduralMaterial, false)
Object* ProceduralMaterial::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ProduceObjectOfType<ProceduralMaterial>(label, mode);
}

// Besides registering the class, installs the hooks through which the general material and texture
// code reaches this class.
void RegisterClass_ProceduralMaterial()
{
    RegisterInitializeClassCallback(ClassID(ProceduralMaterial), &ProceduralMaterial::RegisterClass, nullptr, nullptr, nullptr);
    Tovix::SetProceduralMaterialCloneFunc(&CloneProceduralMaterial);
    Tovix::Texture::SetProceduralReloadAllFunc(&ProceduralMaterial::ReloadAll);
}
