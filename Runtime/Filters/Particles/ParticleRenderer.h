#pragma once
// Draws the particles of the legacy emitter on its game object as camera-
// facing, stretched or axis-aligned quads with texture-sheet frames, in one
// dynamic vertex-buffer chunk and one draw, and keeps the renderer's bounds
// around them. It holds no particles: it reads the emitter's array and shared
// info each time (the sorted mode reorders that array in place). Visible only
// while the emitter has particles. Main thread only.

#include "Runtime/Filters/Particles/ParticleStruct.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"

class ParticleEmitter;

enum ParticleRenderMode
{
    kParticleBillboard = 0,
    kParticleStretchedAhead = 1,
    kParticleSortedBillboard = 2,
    kParticleStretched = 3,
    kParticleHorizontalBillboard = 4,
    kParticleVerticalBillboard = 5
};

// One vertex of the chunk: position, normal, colour, first texture coordinate.
struct ParticleVertex
{
    Vector3f position;
    Vector3f normal;
    ColorRGBA32 color;
    float u, v;
};
static_assert(sizeof(ParticleVertex) == 36, "the device reads 36-byte vertices");

// What the quads of one draw depend on besides the particles.
struct ParticleQuadSetup
{
    Matrix4x4f toView;        // the view matrix, times the emitter's transform for local particles
    Vector3f cameraVelocity;  // in the particles' space
    int mode = kParticleBillboard;
    float slope = 0.0f;       // a quad at view depth z is at most slope * z + offset wide
    float offset = 0.0f;
    float lengthScale = 2.0f;
    float velocityScale = 0.0f;
    float cameraVelocityScale = 0.0f;
    Vector3f right, up;       // the axes of the horizontal and vertical billboards
    const RectT<float>* frames = nullptr;
    int frameCount = 0;
    int framesPerLife = 0;    // frames times cycles
    bool swapRedBlue = false;
};

// Writes four vertices per particle.
void FillParticleQuads(const Particle* particles, size_t count, const ParticleQuadSetup& setup, ParticleVertex* out);
// Reorders the particles themselves by view depth, farthest first, keeping
// equal depths in their order: nearly free while the view changes slowly
// (the array stays sorted between frames), n log n after a sudden turn.
void SortParticlesBackToFront(ParticleArray& particles, const Matrix4x4f& toView);
// The texture-sheet frame of a particle: its age share times frames per life,
// wrapped; not a number reads as newborn.
int ParticleFrameIndex(float energy, float startEnergy, int framesPerLife, int frameCount);

class ParticleRenderer : public Renderer
{
    REGISTER_DERIVED_CLASS(ParticleRenderer, Renderer)
    DECLARE_OBJECT_SERIALIZE()
public:
    // More frames than this are refused: tile counts from scripts would
    // otherwise ask for unbounded memory.
    static constexpr int kMaxUVFrames = 1048576;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    void CheckConsistency() override;
    void UpdateTransformInfo() override;
    void UpdateRenderer() override;
    void Render(int subsetIndex, const ChannelAssigns& channels) override;

    // Called by the emitter each update: the render manager updates this
    // renderer in the frame.
    void UpdateParticleRenderer();
    void GenerateUVFrames();
    // A copy of the rectangles; a count too large leaves no frames.
    void SetUVFrames(const RectT<float>* frames, int count);
    const dynamic_array<RectT<float>>& GetUVFrames() const { return m_UVFrames; }
    // Grows the box by the tails of stretched particles.
    void AdjustBoundsForStretch(const ParticleEmitter& emitter, MinMaxAABB& box) const;

    int GetRenderMode() const { return m_StretchParticles; }
    void SetRenderMode(int mode) { m_StretchParticles = mode; }
    float GetLengthScale() const { return m_LengthScale; }
    void SetLengthScale(float value) { m_LengthScale = value; }
    float GetVelocityScale() const { return m_VelocityScale; }
    void SetVelocityScale(float value) { m_VelocityScale = value; }
    float GetCameraVelocityScale() const { return m_CameraVelocityScale; }
    void SetCameraVelocityScale(float value) { m_CameraVelocityScale = value; }
    float GetMaxParticleSize() const { return m_MaxParticleSize; }
    void SetMaxParticleSize(float value) { m_MaxParticleSize = value; }
    int GetUVAnimationXTile() const { return m_UVAnimation.xTile; }
    void SetUVAnimationXTile(int tiles);
    int GetUVAnimationYTile() const { return m_UVAnimation.yTile; }
    void SetUVAnimationYTile(int tiles);
    float GetUVAnimationCycles() const { return m_UVAnimation.cycles; }
    void SetUVAnimationCycles(float cycles) { m_UVAnimation.cycles = cycles < 0.0f ? 0.0f : cycles; }

    struct UVAnimation
    {
        int xTile = 1;
        int yTile = 1;
        float cycles = 1.0f;

        static const char* GetTypeString() { return "UVAnimation"; }
        template<class TransferFunction> void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(xTile, "x Tile", 0x800);
            transfer.Transfer(yTile, "y Tile", 0x800);
            transfer.Transfer(cycles, "cycles", 0x800);
        }
    };

private:
    ParticleEmitter* GetEmitter() const;

    float m_CameraVelocityScale = 0.0f;
    int m_StretchParticles = kParticleBillboard;
    float m_LengthScale = 2.0f;
    float m_VelocityScale = 0.0f;
    float m_MaxParticleSize = 0.25f; // of the view's width at the particle's depth
    UVAnimation m_UVAnimation;
    dynamic_array<RectT<float>> m_UVFrames;
};
