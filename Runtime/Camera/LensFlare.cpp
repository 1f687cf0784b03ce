/*
 * Connects two components to the flare manager: a lens flare owns a slot there, known by its
 * handle, and a flare layer registers its camera by instance ID. The flare's setters store a value
 * and push the whole state if a slot is held, so changes made without one wait for AddToManager.
 * Both destructors give back what is still held.
 */
#include "Runtime/Camera/LensFlare.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Flare.h"
#include "Runtime/Camera/FlareManager.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/BitField.h"
#include "Runtime/Math/FiniteChecks.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <cmath>

namespace
{
const int kCompactViewMetaFlag = 2048;
// Layers 1 and 2.
const uint32_t kDefaultIgnoreLayers = 6;

// The change mask is ignored: a directional flare depends on rotation and another on position, so
// the state is pushed either way.
void OnLensFlareTransformChanged(void* receiver, int, MessageData&)
{
    static_cast<LensFlare*>(receiver)->TransformChanged();
}
} // namespace

// These defaults are repeated in Reset, and in part in CheckConsistency, so change them together.
// Handle -1 means no slot, which keeps the destructor and PushIfHeld away from the manager.
LensFlare::LensFlare(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_Color(1, 1, 1, 0)
    , m_Brightness(1.0f)
    , m_FadeSpeed(3.0f)
    , m_IgnoreLayers(kDefaultIgnoreLayers)
    , m_Directional(false)
    , m_Handle(-1)
{
}

LensFlare::~LensFlare()
{
    if (m_Handle != -1)
        FlareManager::Get().DeleteFlare(m_Handle);
}

void LensFlare::InitializeClass()
{
    Tovix::GameObject::RegisterMessageHandler(ClassID(LensFlare), kTransformChanged, &OnLensFlareTransformChanged, kIntParameter);
}

// Leaves m_Handle alone: it records ownership, not a setting, and clearing it here would lose the
// slot.
void LensFlare::Reset()
{
    Super::Reset();
    m_Flare = PPtr<Flare>();
    m_Color = ColorRGBAf(1, 1, 1, 0);
    m_Brightness = 1.0f;
    m_FadeSpeed = 3.0f;
    m_IgnoreLayers = kDefaultIgnoreLayers;
    m_Directional = false;
}

void LensFlare::CheckConsistency()
{
    Super::CheckConsistency();
    bool repaired = false;
    // The limit applies to the magnitude, so negative brightness is kept within the same bound.
    if (!IsFinite(m_Brightness) || std::fabs(m_Brightness) > kMaxFlareBrightness)
    {
        m_Brightness = 1.0f;
        repaired = true;
    }
    if (!IsFinite(m_FadeSpeed))
    {
        m_FadeSpeed = 3.0f;
        repaired = true;
    }
    if (!IsFinite(m_Color))
    {
        m_Color = ColorRGBAf(1, 1, 1, 0);
        repaired = true;
    }
    // One warning covers all repairs of this pass; without a game object the name is left empty.
    if (repaired)
    {
        const Tovix::GameObject* go = GetGameObjectPtr();
        DebugStringToFile(Format("LensFlare of game object '%s' has a brightness, fade speed or colour that is not finite or out "
                                 "of range; it takes its default",
                                 go != nullptr ? go->GetName() : "")
                              .c_str(),
                          0, __FILE__, __LINE__, kLogModeWarning, GetInstanceID());
    }
}

template<class TransferFunction>
void LensFlare::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Flare, "m_Flare", kCompactViewMetaFlag);
    transfer.Transfer(m_Color, "m_Color", kCompactViewMetaFlag);
    // Flags the node of the field transferred last, so this must directly follow the transfer of
    // m_Color.
    if constexpr (TransferFunction::IsTypeTreeTransfer())
        transfer.GetActiveNode()->m_Children.back().m_MetaFlag |= kTransferAsPlainVectorMask;
    transfer.Transfer(m_Brightness, "m_Brightness");
    transfer.Transfer(m_FadeSpeed, "m_FadeSpeed");
    // The layers travel through a temporary bit field; copying its bits back is what stores a
    // loaded value.
    BitField ignoreLayers(m_IgnoreLayers);
    transfer.Transfer(ignoreLayers, "m_IgnoreLayers");
    m_IgnoreLayers = ignoreLayers.m_Bits;
    transfer.Transfer(m_Directional, "m_Directional");
}

void LensFlare::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // With bit 0 of the mode set nothing is pushed here; AddToManager pushes the full state when
    // it takes a slot.
    if ((int(mode) & 1) == 0)
        PushIfHeld();
}

void LensFlare::AddToManager()
{
    // Expects that no slot is held, since the handle is overwritten. It must be set before
    // UpdateFlare, which passes it on.
    m_Handle = FlareManager::Get().AddFlare();
    UpdateFlare();
}

void LensFlare::RemoveFromManager()
{
    if (m_Handle != -1)
        FlareManager::Get().DeleteFlare(m_Handle);
    // With -1 a second call, later setters and the destructor leave the manager alone.
    m_Handle = -1;
}

void LensFlare::TransformChanged()
{
    PushIfHeld();
}

void LensFlare::PushIfHeld()
{
    if (m_Handle != -1)
        UpdateFlare();
}

void LensFlare::UpdateFlare()
{
    const Tovix::GameObject* go = GetGameObjectPtr();
    // Without a game object there is no transform or layer to read, so the slot keeps its last
    // state.
    if (go == nullptr)
        return;
    const Transform& transform = go->GetTransform();
    // For a directional flare this argument carries the world direction of the local z axis
    // instead of a point.
    const Vector3f position = m_Directional ? transform.TransformDirection(Vector3f(0, 0, 1)) : transform.GetPosition();
    // The layer goes over as a single bit, layer 5 as 32, in the same form as the ignore mask.
    FlareManager::Get().UpdateFlare(m_Handle, GetFlare(), position, m_Directional, m_Brightness, m_Color, m_FadeSpeed,
                                    1u << go->GetLayer(), m_IgnoreLayers);
}

Flare* LensFlare::GetFlare() const
{
    return m_Flare;
}

void LensFlare::SetFlare(Flare* flare)
{
    m_Flare = PPtr<Flare>(flare);
    PushIfHeld();
}

void LensFlare::SetBrightness(float brightness)
{
    m_Brightness = brightness;
    PushIfHeld();
}

void LensFlare::SetFadeSpeed(float speed)
{
    m_FadeSpeed = speed;
    PushIfHeld();
}

void LensFlare::SetColor(const ColorRGBAf& color)
{
    m_Color = color;
    PushIfHeld();
}

FlareLayer::FlareLayer(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

FlareLayer::~FlareLayer()
{
    if (m_CameraInstanceID != 0)
        FlareManager::Get().RemoveCamera(m_CameraInstanceID);
}

void FlareLayer::AddToManager()
{
    const Tovix::GameObject* go = GetGameObjectPtr();
    const Object* camera = go != nullptr ? go->QueryComponentExactTypeImplementation(ClassID(Camera)) : nullptr;
    // Without a camera the remembered ID stays, so a camera registered earlier can still be
    // removed.
    if (camera == nullptr)
        return;
    // If the game object now has another camera, the old one is taken out first, because only one
    // ID is remembered.
    if (m_CameraInstanceID != 0 && m_CameraInstanceID != camera->GetInstanceID())
        FlareManager::Get().RemoveCamera(m_CameraInstanceID);
    m_CameraInstanceID = camera->GetInstanceID();
    FlareManager::Get().AddCamera(m_CameraInstanceID);
}

void FlareLayer::RemoveFromManager()
{
    if (m_CameraInstanceID != 0)
        FlareManager::Get().RemoveCamera(m_CameraInstanceID);
    // Zero stands for no registered camera and keeps the destructor from removing it a second
    // time.
    m_CameraInstanceID = 0;
}

IMPLEMENT_OBJECT_SERIALIZE(LensFlare)
IMPLEMENT_CLASS_HAS_INIT(LensFlare)
IMPLEMENT_CLASS(FlareLayer)
