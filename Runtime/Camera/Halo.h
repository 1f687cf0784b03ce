#pragma once
// Halos: soft glowing discs around points. A Halo component puts one at its
// game object, a light with its halo on puts one at the light. Every halo of
// the level is an entry of the level's HaloManager, a camera renderable at
// queue 3000 that draws all halos a camera sees as small camera-facing fans
// in one dynamic vertex buffer draw, fading them in between one and two
// radii from the eye. Entries are identified by handles, never reused.
// Main thread only.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Camera/HaloEntryHandle.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>
#include <vector>

namespace Tovix
{
class Material;
}

class HaloManager : public LevelGameManager, public Renderable
{
    REGISTER_DERIVED_CLASS(HaloManager, LevelGameManager)
public:
    struct Halo
    {
        Vector3f position = Vector3f(0, 0, 0);
        ColorRGBA32 color = ColorRGBA32(0, 0, 0, 255);
        float size = 1.0f;
        int handle = 0;
        uint32_t layers = 1;
    };
    // 21 vertices each stay below 65536.
    enum { kMaxDrawnHalos = 3120 };

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Handles start at 1, each one past the last entry's.
    int AddHalo();
    // An unknown handle changes nothing.
    void UpdateHalo(int handle, const Vector3f& position, const ColorRGBA32& color, float size, unsigned layers);
    void DeleteHalo(int handle);
    void RenderRenderable(const CullResults& cullResults) override;
    const std::vector<Halo>& GetHalos() const { return m_Halos; }

private:
    std::vector<Halo> m_Halos;
};

// Null outside a level, or while its level has none.
HaloManager* GetHaloManagerPtr();
// The material over "Hidden/Internal-Halo", made once; null without the shader.
Tovix::Material* LoadHaloMaterial();

class Halo : public Behaviour
{
    REGISTER_DERIVED_CLASS(Halo, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    static void InitializeClass();
    static void CleanupClass() {}

    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AddToManager() override;
    void RemoveFromManager() override;
    void TransformChanged();

    const ColorRGBA32& GetColor() const { return m_Color; }
    void SetColor(const ColorRGBA32& color) { m_Color = color; }
    float GetSize() const { return m_Size; }
    void SetSize(float size) { m_Size = size; }
    // 0 while the halo has no entry in the level's manager.
    int GetHandle() const { return m_Entry.GetHandle(); }
    // A survivor of a level change takes an entry from the new level's manager.
    void LevelWasLoaded();

private:
    void PushToManager();

    ColorRGBA32 m_Color;
    float m_Size;
    HaloEntryHandle m_Entry;
};

// Halos are drawn for every camera: the layer only marks a camera.
class HaloLayer : public Behaviour
{
    REGISTER_DERIVED_CLASS(HaloLayer, Behaviour)
public:
    void AddToManager() override {}
    void RemoveFromManager() override {}
};
