#pragma once
// Collects consecutive renderer draws that share a shader pass, so that the
// renderer type's multi-draw can batch them. One per render-loop invocation;
// the instance array keeps its storage between flushes. Main thread only.
#include "Runtime/Math/Matrix4x4.h"

#include <cstdint>
#include <vector>

class BaseRenderer;
class ChannelAssigns;

struct BatchInstanceData
{
    Matrix4x4f xform;
    BaseRenderer* renderer;
    int32_t subsetIndex;
    int32_t xformType; // TransformType bits, kOddNegativeScaleTransform among them
};

class BatchRenderer
{
public:
    BatchRenderer();

    // Flushes first when the channels (compared by address) or the renderer
    // type change; draws at once what cannot be batched.
    void Add(BaseRenderer* renderer, int subsetIndex, const ChannelAssigns* channels, const Matrix4x4f& xform, int transformType);
    // Draws what was collected and empties the renderer.
    void Flush();

    size_t GetInstanceCount() const { return m_Instances.size(); }

private:
    std::vector<BatchInstanceData> m_Instances;
    const ChannelAssigns* m_ActiveChannels;
    uint8_t m_ActiveType;
};
