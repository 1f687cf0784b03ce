#pragma once
// The lens flare component puts a flare at its game object (or, directional,
// infinitely far along its facing direction) through a slot of the flare
// manager; a flare layer on a camera's game object makes that camera test
// and draw the flares. Main thread only.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Color.h"

#include <cstdint>

class Flare;

class LensFlare : public Behaviour
{
    REGISTER_DERIVED_CLASS(LensFlare, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    static void InitializeClass();
    static void CleanupClass() {}

    void Reset() override;
    // A stored brightness, fade speed or colour channel that is not finite,
    // or a brightness beyond kMaxFlareBrightness, takes Reset's value.
    void CheckConsistency() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AddToManager() override;
    void RemoveFromManager() override;
    void TransformChanged();
    // Pushes the whole state into the slot.
    void UpdateFlare();

    Flare* GetFlare() const;
    void SetFlare(Flare* flare);
    float GetBrightness() const { return m_Brightness; }
    void SetBrightness(float brightness);
    float GetFadeSpeed() const { return m_FadeSpeed; }
    void SetFadeSpeed(float speed);
    const ColorRGBAf& GetColor() const { return m_Color; }
    void SetColor(const ColorRGBAf& color);
    uint32_t GetIgnoreLayers() const { return m_IgnoreLayers; }
    void SetIgnoreLayers(uint32_t layers) { m_IgnoreLayers = layers; PushIfHeld(); }
    bool GetDirectional() const { return m_Directional; }
    void SetDirectional(bool directional) { m_Directional = directional; PushIfHeld(); }
    // -1 while it has no slot.
    int GetHandle() const { return m_Handle; }

private:
    void PushIfHeld();

    PPtr<Flare> m_Flare;
    ColorRGBAf m_Color;
    float m_Brightness;
    float m_FadeSpeed;
    uint32_t m_IgnoreLayers;
    bool m_Directional;
    int m_Handle;
};

class FlareLayer : public Behaviour
{
    REGISTER_DERIVED_CLASS(FlareLayer, Behaviour)
public:
    // Gives the camera of this game object fresh fade values.
    void AddToManager() override;
    // Drops them: the camera is remembered, so this works also after the
    // camera itself is gone.
    void RemoveFromManager() override;

private:
    int m_CameraInstanceID = 0;
};
