// Reading and setting a procedural material's inputs by name, applying a
// queued value, rebuild requests, reloads after a device change, time
// animation, the two cache sizes and the class-wide processor usage.

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/ProceduralMaterial/ProceduralMaterial.h"
#include "Runtime/Graphics/ProceduralMaterial/ProceduralTexture.h"
#include "Runtime/Graphics/ProceduralMaterial/SubstanceSystem.h"
#include "Runtime/Graphics/Textures/Texture2D.h"

#include <cstring>
#include <optional>

// One static lock for the inputs of all materials. It guards m_Inputs and m_TextureInputs. Where
// the system's pack lock is needed too, that one is taken first, so code holding this lock must
// release it before it queues anything.
Mutex ProceduralMaterial::m_InputMutex;

namespace
{
// Without the input lock: queueing takes the pack lock, which comes first.
void Queue(ProceduralMaterial* material, const std::string& name, const SubstanceValue& value)
{
    // With a system the value is only queued and reaches the input later; without one it is
    // applied on the spot, on the calling thread.
    if (SubstanceSystem* system = GetSubstanceSystemPtr())
        system->QueueInput(material, name, value);
    else
    {
        // The callback takes its value by non-const reference and may clamp it in place, so it
        // gets a copy and the caller's value stays as it was.
        SubstanceValue copy = value;
        material->Callback_SetSubstanceInput(name, copy);
    }
}

bool IsConstantSizeOrSeed(const std::string& name)
{
    // Setting either of these inputs ends the constant size and seed state, which forces a relink
    // in Callback_SetSubstanceInput.
    return name == "$outputsize" || name == "$randomseed";
}
} // namespace

bool ProceduralMaterial::HasSubstanceProperty(const std::string& name)
{
    Mutex::AutoLock lock(m_InputMutex);
    return FindSubstanceInput(name) != nullptr;
}

float ProceduralMaterial::GetSubstanceFloat(const std::string& name)
{
    Mutex::AutoLock lock(m_InputMutex);
    const SubstanceInput* input = FindSubstanceInput(name);
    // This reads the stored value. One that a setter has only queued does not show here until the
    // callback has applied it.
    return input != nullptr ? input->value.scalar[0] : 0.0f;
}

bool ProceduralMaterial::GetSubstanceBoolean(const std::string& name)
{
    Mutex::AutoLock lock(m_InputMutex);
    const SubstanceInput* input = FindSubstanceInput(name);
    // A boolean is stored as a float and reads true only above one half: 1.0 is true, 0.5 is
    // false.
    return input != nullptr && input->value.scalar[0] > 0.5f;
}

Vector4f ProceduralMaterial::GetSubstanceVector(const std::string& name)
{
    Mutex::AutoLock lock(m_InputMutex);
    const SubstanceInput* input = FindSubstanceInput(name);
    if (input == nullptr)
        return Vector4f();
    // All four scalars are returned whatever the input's component count, so for a narrower input
    // the caller must ignore the rest.
    const float* v = input->value.scalar;
    return Vector4f(v[0], v[1], v[2], v[3]);
}

ColorRGBAf ProceduralMaterial::GetSubstanceColor(const std::string& name)
{
    Mutex::AutoLock lock(m_InputMutex);
    const SubstanceInput* input = FindSubstanceInput(name);
    if (input == nullptr)
        return ColorRGBAf();
    const float* v = input->value.scalar;
    return ColorRGBAf(v[0], v[1], v[2], v[3]);
}

// Returns the position in the input's enum list, not the stored value. With list values 0, 5 and
// 10 and a stored 5.0 the result is 1. An unknown name, or a value that is not in the list, gives
// -1; if a value is listed twice, the first position wins.
int ProceduralMaterial::GetSubstanceEnum(const std::string& name)
{
    Mutex::AutoLock lock(m_InputMutex);
    const SubstanceInput* input = FindSubstanceInput(name);
    if (input == nullptr)
        return -1;
    const int value = TruncateSubstanceValue(input->value.scalar[0]);
    for (size_t i = 0; i < input->enumValues.size(); ++i)
        if (input->enumValues[i].value == value)
            return int(i);
    return -1;
}

Texture2D* ProceduralMaterial::GetSubstanceTexture(const std::string& name)
{
    Mutex::AutoLock lock(m_InputMutex);
    const SubstanceInput* input = FindSubstanceInput(name);
    // The type test comes before the texture is used, so a numeric input gives null here, as does
    // an image input whose instance ID is 0.
    if (input == nullptr || input->internalType != kSubstanceInputImage || input->value.texture.GetInstanceID() == 0)
        return nullptr;
    return ResolveReference<Texture2D>(input->value.texture.GetInstanceID(), false);
}

void ProceduralMaterial::SetSubstanceVector(const std::string& name, const Vector4f& value)
{
    // The check takes the input lock and gives it back before Queue runs, which keeps the lock
    // order. The callback looks the name up again, so an input that is gone by then is simply
    // ignored.
    if (!HasSubstanceProperty(name))
        return;
    SubstanceValue queued;
    queued.scalar[0] = value.x;
    queued.scalar[1] = value.y;
    queued.scalar[2] = value.z;
    queued.scalar[3] = value.w;
    Queue(this, name, queued);
}

void ProceduralMaterial::SetSubstanceFloat(const std::string& name, float value)
{
    // The float, boolean and color setters all go through the vector form. The unused components
    // are sent as 0, so calling this on an input with more components sets the others to 0 as
    // well.
    SetSubstanceVector(name, Vector4f(value, 0, 0, 0));
}

void ProceduralMaterial::SetSubstanceBoolean(const std::string& name, bool value)
{
    SetSubstanceVector(name, Vector4f(value ? 1.0f : 0.0f, 0, 0, 0));
}

void ProceduralMaterial::SetSubstanceColor(const std::string& name, const ColorRGBAf& value)
{
    SetSubstanceVector(name, Vector4f(value.r, value.g, value.b, value.a));
}

void ProceduralMaterial::SetSubstanceEnum(const std::string& name, int index)
{
    // The value is declared outside the inner block so that the list lookup runs under the lock
    // while Queue runs after its release.
    SubstanceValue queued;
    {
        Mutex::AutoLock lock(m_InputMutex);
        const SubstanceInput* input = FindSubstanceInput(name);
        if (input == nullptr || index < 0 || size_t(index) >= input->enumValues.size())
            return;
        // The index is turned into the listed value, the reverse of GetSubstanceEnum: with values
        // 0, 5 and 10, index 1 queues 5.0.
        queued.scalar[0] = float(input->enumValues[size_t(index)].value);
    }
    Queue(this, name, queued);
}

// Changes two places: the matching entry of m_TextureInputs at once, under the lock, and the
// input's own value through the queue. A null texture is queued as instance ID 0, which
// GetSubstanceTexture reads as no texture.
void ProceduralMaterial::SetSubstanceTexture(const std::string& name, Texture2D* texture)
{
    {
        Mutex::AutoLock lock(m_InputMutex);
        size_t slot = 0;
        const SubstanceInput* found = nullptr;
        // m_TextureInputs holds one entry for each texture input, in the order of m_Inputs, so the
        // slot is the number of texture inputs before the named one. For float, texture A, float,
        // texture B, the slot of B is 1.
        for (const SubstanceInput& input : m_Inputs)
        {
            if (input.name == name)
            {
                found = &input;
                break;
            }
            if (input.type == kSubstancePropertyTexture)
                ++slot;
        }
        // The slot is also checked against the list's size, as the two lists may differ in length.
        if (found == nullptr || found->type != kSubstancePropertyTexture || slot >= m_TextureInputs.size())
            return;
        m_TextureInputs[slot].texture = texture;
    }
    SubstanceValue queued;
    queued.texture.SetInstanceID(texture != nullptr ? texture->GetInstanceID() : 0);
    Queue(this, name, queued);
}

bool ProceduralMaterial::IsSubstancePropertyCached(const std::string& name)
{
    Mutex::AutoLock lock(m_InputMutex);
    const SubstanceInput* input = FindSubstanceInput(name);
    return input != nullptr && (input->flags & kSubstanceInputCacheHint) != 0;
}

void ProceduralMaterial::CacheSubstanceProperty(const std::string& name, bool cached)
{
    Mutex::AutoLock lock(m_InputMutex);
    // Only the cache hint bit is changed; the modified and push-pending marks share this field and
    // must survive.
    if (SubstanceInput* input = FindSubstanceInput(name))
        input->flags = cached ? (input->flags | kSubstanceInputCacheHint) : (input->flags & ~uint32_t(kSubstanceInputCacheHint));
}

void ProceduralMaterial::ClearCache()
{
    {
        Mutex::AutoLock lock(m_InputMutex);
        for (SubstanceInput& input : m_Inputs)
            input.flags &= ~uint32_t(kSubstanceInputCacheHint);
    }
    // Queued after the input lock is released: queueing takes the pack lock.
    if (SubstanceSystem* system = GetSubstanceSystemPtr())
        system->QueryClearCache(this);
}

std::vector<std::string> ProceduralMaterial::GetSubstanceProperties() const
{
    std::vector<std::string> names;
    names.reserve(m_Inputs.size());
    for (const SubstanceInput& input : m_Inputs)
        names.push_back(input.name);
    return names;
}

// Stores the size in the two fields and, if the material has the input, in its first two scalars.
// It writes directly instead of queueing, marks nothing as modified and requests no rebuild.
void ProceduralMaterial::SetSize(int width, int height)
{
    Mutex::AutoLock lock(m_InputMutex);
    m_Width = width;
    m_Height = height;
    if (SubstanceInput* input = FindSubstanceInput("$outputsize"))
    {
        input->value.scalar[0] = float(width);
        input->value.scalar[1] = float(height);
    }
}

// Applies one value to its input; this is where queued values end up. It runs under the pack lock
// and then the input lock, marks what changed, and relinks the material when a size or seed that
// was held constant is set.
void ProceduralMaterial::Callback_SetSubstanceInput(const std::string& name, SubstanceValue& value)
{
    // The thread may be linking the material, reading these inputs.
    SubstanceSystem* system = GetSubstanceSystemPtr();
    // Optional because there is a pack lock only when a system exists. It is declared before the
    // input lock, so it is taken first and released last.
    std::optional<Mutex::AutoLock> pack;
    if (system != nullptr)
        pack.emplace(system->GetPackMutex());
    Mutex::AutoLock lock(m_InputMutex);
    SubstanceInput* input = FindSubstanceInput(name);
    if (input == nullptr)
        return;
    // Done before the comparison, so an out-of-range number that is clamped to the current value
    // counts as no change.
    ClampSubstanceInputValues(*input, value);
    bool modified = true;
    if (input->type == kSubstancePropertyTexture)
    {
        // Unlike numbers, a texture input stays marked as modified even when the same texture is
        // set again.
        if (value.texture.GetInstanceID() != input->value.texture.GetInstanceID())
            input->value.texture = value.texture;
    }
    else
    {
        // Only the components the input has are compared and copied: three components make 12
        // bytes, and a difference in the fourth scalar is ignored. The comparison is of bits, so
        // 0.0 and -0.0 count as different.
        const size_t bytes = 4 * size_t(SubstanceInputComponentCount(input->internalType));
        if (std::memcmp(value.scalar, input->value.scalar, bytes) == 0)
            modified = false;
        else
            std::memcpy(input->value.scalar, value.scalar, bytes);
    }
    if (modified)
    {
        input->flags |= kSubstanceInputModified;
        // The two caching behaviors also need to know that the inputs have changed since loading
        // or caching.
        if (m_LoadingBehavior == kProceduralCache || m_LoadingBehavior == kProceduralDoNothingAndCache)
            EnableFlag(kProceduralInputsChanged);
    }

    // This test does not look at the modified mark, so setting size or seed to its present value
    // ends the constant state too.
    if (!IsFlag(kProceduralConstantSizeAndSeed) || !IsConstantSizeOrSeed(name))
        return;
    // Cleared before relinking, so later size or seed changes return above and do not relink
    // again.
    EnableFlag(kProceduralConstantSizeAndSeed, false);
    for (SubstanceInput& each : m_Inputs)
        each.flags |= kSubstanceInputPushPending;
    // Two packing steps never overlap: off the generation thread the thread
    // packs it at its next step.
    if (system == nullptr)
        RelinkNow();
    else if (system->IsGenerationThread())
        system->RelinkUnderPackLock(this);
    else
        system->QueueRelink(this);
}

// Drops the linked record and packs this material alone. Every input is marked for pushing in
// between, because the new record has received none of the values yet.
void ProceduralMaterial::RelinkNow()
{
    ReleaseLinkedRecord();
    {
        // The caller holds the pack lock; the main thread marks inputs cached.
        Mutex::AutoLock lock(m_InputMutex);
        for (SubstanceInput& each : m_Inputs)
            each.flags |= kSubstanceInputPushPending;
    }
    // PackSubstances works on a list, so a single material is wrapped in one.
    std::vector<ProceduralMaterial*> alone(1, this);
    PackSubstances(alone);
}

// Requests new textures without waiting for them. Clones take their own path, a bake-and-discard
// material is left alone while the world plays, and without a system nothing is queued.
void ProceduralMaterial::RebuildTextures()
{
    if (IsFlag(kProceduralClone))
    {
        RebuildClone();
        return;
    }
    if (IsWorldPlaying() && m_LoadingBehavior == kProceduralBakeAndDiscard)
        return;
    if (SubstanceSystem* system = GetSubstanceSystemPtr())
        system->QueueSubstance(this);
}

void ProceduralMaterial::RebuildTexturesImmediately()
{
    RebuildTextures();
    // Blocks the caller until the system has finished this material.
    if (SubstanceSystem* system = GetSubstanceSystemPtr())
        system->WaitFinished(this);
}

// Sets the time input and requests a rebuild at most once per update interval. The rate is in
// milliseconds: at 40, after an update at 1.0 seconds, the next comes once time passes 1.04. A
// rate of 0 or less turns this off.
void ProceduralMaterial::UpdateAnimation(float time)
{
    if (m_AnimationUpdateRate <= 0)
        return;
    // Time that runs backwards, as after a restart, updates at once; otherwise the animation would
    // stand still until the old time was reached again.
    if (!(time < m_LastAnimationTime || time > m_LastAnimationTime + float(m_AnimationUpdateRate) / 1000.0f))
        return;
    m_LastAnimationTime = time;
    SetSubstanceVector("$time", Vector4f(time, 0, 0, 0));
    RebuildTextures();
}

// Unloads, reloads or does both for the textures of all materials. Bake-and-discard materials get
// their stored pixels back; the others are generated again.
void ProceduralMaterial::ReloadAll(bool unload, bool load)
{
    std::vector<Object*> objects;
    Object::FindObjectsOfType(ClassID(ProceduralMaterial), &objects, true);
    if (objects.empty())
        return;
    SubstanceSystem* system = GetSubstanceSystemPtr();
    // Waits for running work first, so that no generation is under way while the textures are
    // changed below.
    if (system != nullptr)
        system->WaitFinished(static_cast<LoadProgress*>(nullptr));
    for (Object* object : objects)
    {
        ProceduralMaterial& material = *static_cast<ProceduralMaterial*>(object);
        bool rebuild = false;
        std::vector<ProceduralTexture*> textures;
        for (const PPtr<ProceduralTexture>& reference : material.m_Textures)
            if (ProceduralTexture* texture = ResolveReference<ProceduralTexture>(reference.GetInstanceID(), false))
                textures.push_back(texture);
        for (ProceduralTexture* texture : textures)
        {
            const int state = texture->GetUploadState();
            // Textures that show only the placeholder or nothing have no content to restore, so
            // they ask for no rebuild.
            if (state == ProceduralTexture::kUploadBaked || state == ProceduralTexture::kUploadGenerated)
            {
                // Forgetting the uploaded layout makes the next generated upload create the device
                // texture afresh.
                texture->Invalidate();
                rebuild = load;
            }
        }
        // With both unload and load, only bake-and-discard textures are handled here, since the
        // others are replaced by the rebuild. With unload alone every texture is dropped.
        if (material.m_LoadingBehavior == kProceduralBakeAndDiscard || (unload && !load))
            for (ProceduralTexture* texture : textures)
            {
                if (unload)
                    texture->UnloadFromGfxDevice(false);
                if (load)
                    texture->UploadToGfxDevice();
            }
        if (rebuild)
        {
            // The same choice as in RebuildTextures, made with the system pointer fetched once
            // above.
            if (material.IsFlag(kProceduralClone))
                material.RebuildClone();
            else if (!(IsWorldPlaying() && material.m_LoadingBehavior == kProceduralBakeAndDiscard) && system != nullptr)
                system->QueueSubstance(&material);
        }
    }
    // The second wait lets the queued rebuilds finish before the caller goes on.
    if (system != nullptr)
        system->WaitFinished(static_cast<LoadProgress*>(nullptr));
}

void ProceduralMaterial::SetProceduralMemoryBudget(ProceduralCacheSize size)
{
    m_SleepingCacheSize = size;
    static const ProceduralCacheSize kWorking[4] = {1, 2, 3, 3};
    // The working size is one step above the sleeping size, up to 3: sizes 0, 1, 2 and 3 give 1,
    // 2, 3 and 3. A size outside that range gives 0, while the sleeping size keeps it unchanged.
    m_WorkingCacheSize = size >= 0 && size < 4 ? kWorking[size] : 0;
}

bool ProceduralMaterial::IsProcessing() const
{
    SubstanceSystem* system = GetSubstanceSystemPtr();
    return system != nullptr && system->IsSubstanceProcessing(const_cast<ProceduralMaterial*>(this));
}

void ProceduralMaterial::SetProceduralProcessorUsage(int usage)
{
    if (SubstanceSystem* system = GetSubstanceSystemPtr())
        system->SetProcessorUsage(usage);
}

int ProceduralMaterial::GetProceduralProcessorUsage()
{
    SubstanceSystem* system = GetSubstanceSystemPtr();
    // Without a system the answer is 1, whatever was set before.
    return system != nullptr ? system->GetProcessorUsage() : 1;
}

void ProceduralMaterial::StopProcessing(bool wait)
{
    SubstanceSystem* system = GetSubstanceSystemPtr();
    if (system == nullptr)
        return;
    // Emptying the queue first means the optional wait is only for work already begun.
    system->ClearProcessingQueue();
    if (wait)
        system->WaitFinished(static_cast<LoadProgress*>(nullptr));
}
