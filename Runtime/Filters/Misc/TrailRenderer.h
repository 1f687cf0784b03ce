#pragma once
// A renderer that draws the recent path of its game object: world positions
// recorded while the object moves (each further than the minimum distance
// from the last), forgotten once older than the trail time, drawn newest
// first as a camera-facing strip with a five-colour gradient and a width
// from head to tail. It can destroy its game object once a trail that was
// long has shrunk to one point. Updated every renderer-update pass. Main
// thread only.

#include "Runtime/Filters/Misc/LineBuilder.h"
#include "Runtime/Filters/Renderer.h"

#include <list>

class TrailRenderer : public Renderer
{
    REGISTER_DERIVED_CLASS(TrailRenderer, Renderer)
    DECLARE_OBJECT_SERIALIZE()
public:
    static void InitializeClass();
    // Destroys a game object through the delayed destruction (the scene code
    // above installs it); without one, autodestruct does nothing.
    typedef void DestroyObjectFunction(Object* object, float delay);
    static void SetDestroyObjectFunction(DestroyObjectFunction* function);

    void Reset() override;
    void CheckConsistency() override;
    void UpdateTransformInfo() override;
    void UpdateRenderer() override;
    void Render(int subsetIndex, const ChannelAssigns& channels) override;
    void TransformChanged();

    float GetTime() const { return m_Time; }
    void SetTime(float time) { m_Time = time; }
    float GetStartWidth() const { return m_LineParameters.startWidth; }
    void SetStartWidth(float width) { m_LineParameters.startWidth = width; }
    float GetEndWidth() const { return m_LineParameters.endWidth; }
    void SetEndWidth(float width) { m_LineParameters.endWidth = width; }
    bool GetAutodestruct() const { return m_Autodestruct; }
    void SetAutodestruct(bool autodestruct) { m_Autodestruct = autodestruct; }
    float GetMinVertexDistance() const { return m_MinVertexDistance; }
    void SetMinVertexDistance(float distance) { m_MinVertexDistance = distance; }
    const ColorRGBA32* GetColors() const { return m_Colors.color; }
    void SetColor(int index, const ColorRGBA32& color) { m_Colors.color[index] = color; }
    // Half the larger width, at most kMaxTrailWidth / 2: it grows the bounds.
    float GetHalfMaxLineWidth() const;

    // The largest width and time a trail keeps: a width grows the bounds
    // around every point, and a time beyond this never expires a point anyway.
    static constexpr float kMaxTrailWidth = 1e6f;
    static constexpr float kMaxTrailTime = 1e9f;

    const std::list<Vector3f>& GetTrailPositions() const { return m_TrailPositions; }
    const std::list<float>& GetTimeStamps() const { return m_TimeStamps; }
    const MinMaxAABB& GetTrailBounds() const { return m_TrailBounds; }

    // "m_Colors": five colours "m_Color[0]" .. "m_Color[4]".
    struct Gradient
    {
        ColorRGBA32 color[5];
        static const char* GetTypeString() { return "Gradient"; }
        template<class TransferFunction> void Transfer(TransferFunction& transfer)
        {
            static const char* const kNames[5] = {"m_Color[0]", "m_Color[1]", "m_Color[2]", "m_Color[3]", "m_Color[4]"};
            for (int i = 0; i < 5; ++i)
                transfer.Transfer(color[i], kNames[i]);
        }
    };

private:
    // NaN takes the default; widths, time and minimum vertex distance are
    // clamped into what the trail can use. Runs on every read.
    void RepairSettings();

    std::list<Vector3f> m_TrailPositions; // newest first
    std::list<float> m_TimeStamps;
    bool m_Moved;
    bool m_WasLong;
    MinMaxAABB m_TrailBounds;
    LineParameters m_LineParameters;
    Gradient m_Colors;
    float m_Time;
    float m_MinVertexDistance;
    bool m_Autodestruct;
};
