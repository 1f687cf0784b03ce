#pragma once
// Every lens flare of the process is a slot of the one FlareManager; lens
// flare components and lights with a flare own slots. Each camera with an
// enabled flare layer has one fade value per slot, kept by the camera's
// instance ID (never reused, so a new camera inherits nothing). While such a
// camera renders, each flare in view is tested with a ray from the eye and
// fades towards visible or hidden, and its sprites are drawn over the image.
// Main thread only.

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>
#include <map>
#include <vector>

class Flare;
namespace Tovix
{
class Material;
}

class FlareManager
{
public:
    struct FlareEntry
    {
        ColorRGBAf color = ColorRGBAf(0, 0, 0, 0);
        Vector3f position = Vector3f(0, 0, 0); // the direction for a directional flare
        int flare = 0;                         // instance ID of the Flare
        uint32_t layerMask = ~0u;
        uint32_t ignoreLayers = ~0u;
        float brightness = 0.0f;
        float fadeSpeed = 3.0f;
        bool directional = false;
        bool used = true;
    };

    // Made on first use; also makes the flare material once its shader exists.
    static FlareManager& Get();

    // The lowest free slot, or a new one; its fade starts at 0 for every camera.
    int AddFlare();
    void UpdateFlare(int slot, Flare* flare, const Vector3f& position, bool directional, float brightness, const ColorRGBAf& color,
                     float fadeSpeed, unsigned layerMask, unsigned ignoreLayers);
    // The slot is free; its fade values stay until it is reused.
    void DeleteFlare(int slot);
    // A fresh array of zeros, replacing one the camera had.
    void AddCamera(int cameraInstanceID);
    void RemoveCamera(int cameraInstanceID);

    // Visibility and fading for the render manager's current camera.
    void Update();
    // Updates, then draws every flare for the render manager's current camera.
    void RenderFlares();

    const std::vector<FlareEntry>& GetFlares() const { return m_Flares; }
    // Null when the camera has no fade array.
    const std::vector<float>* GetFadeValues(int cameraInstanceID) const;

private:
    std::vector<FlareEntry> m_Flares;
    std::map<int, std::vector<float>> m_FadeValues;
};

// The material over "Hidden/Internal-Flare", or null without the shader.
Tovix::Material* GetFlareMaterial();
