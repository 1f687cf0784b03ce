#pragma once
// A renderer that draws a polyline kept in the component: a camera-facing
// strip through its positions, in world space or in the transform's space,
// tapering from a start width and colour to an end width and colour. Drawn
// one renderer at a time into the device's dynamic vertex buffer. Visible
// exactly while it has at least two positions. Main thread only.

#include "Runtime/Filters/Misc/LineBuilder.h"
#include "Runtime/Filters/Renderer.h"

#include <vector>

class LineRenderer : public Renderer
{
    REGISTER_DERIVED_CLASS(LineRenderer, Renderer)
    DECLARE_OBJECT_SERIALIZE()
public:
    static void InitializeClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Stored positions and widths that are not finite, which a script could
    // not set, would make the strip and the bounds NaN: a position takes the
    // one before it (the first one the origin), a width 1; one warning.
    void CheckConsistency() override;
    void Reset() override;
    void UpdateTransformInfo() override;
    void UpdateRenderer() override;
    void Render(int subsetIndex, const ChannelAssigns& channels) override;

    // A negative count logs an error and is taken as 0; new positions are
    // (0, 0, 0).
    void SetVertexCount(int count);
    // An index outside the positions logs an error and changes nothing.
    void SetPosition(int index, const Vector3f& position);
    void SetUseWorldSpace(bool useWorldSpace);
    bool GetUseWorldSpace() const { return m_UseWorldSpace; }
    void SetWidth(float startWidth, float endWidth);
    void SetColors(const ColorRGBAf& start, const ColorRGBAf& end);

    const std::vector<Vector3f>& GetPositions() const { return m_Positions; }
    const LineParameters& GetParameters() const { return m_Parameters; }

private:
    LineParameters m_Parameters;
    std::vector<Vector3f> m_Positions;
    bool m_UseWorldSpace;
};
