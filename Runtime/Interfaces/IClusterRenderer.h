#pragma once
// A cluster renderer would drive time from outside; no module of this player
// installs one, so the slot stays null and the player loop updates time itself.

class IClusterRenderer
{
public:
    // The destructor pair takes the first two slots; the loop calls the third.
    virtual ~IClusterRenderer() {}
    // True when the loop may advance time this frame.
    virtual bool ShouldUpdateTime() = 0;
};

IClusterRenderer* GetIClusterRenderer();
void SetIClusterRenderer(IClusterRenderer* renderer);
