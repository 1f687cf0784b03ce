/*
 * Rebuilds a canvas's meshes from its instruction list. CreateBatchOutput drives the work: it
 * destroys the previous meshes and property blocks, sorts the instructions into a scratch array,
 * has PrepareBatches cut that array into runs, and hands groups of runs to GenerateInternalBatch.
 * That function sizes the mesh, reserves indices, writes vertices, bounds and quads, then fills
 * the per-run arrays. Runs point into the sorted scratch array, so they must not outlive the
 * CreateBatchOutput call that made them. Run i, sub-mesh i and array entry i describe the same
 * thing, and each loop here depends on that.
 */
#include "Runtime/UI/BatchGeneration.h"

#include "External/tessaline/Library/FastPropertyName.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/CreateObjectFromCode.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/Graphics/Textures/Texture.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Math/FiniteChecks.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/UI/BatchSorting.h"
#include "Runtime/UI/CanvasData.h"
#include "Runtime/UI/UIScratchArray.h"
#include "Runtime/UI/UIVertex.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace UI
{
namespace
{
const ProfilerInformation kGenerateBatchedMeshSample("Canvas.GenerateBatchedMesh", kProfilerRender);
const ProfilerInformation kFillBatchMeshSample("Canvas.FillBatchMesh", kProfilerRender);
const ProfilerInformation kDoIndiciesSample("Canvas.DoIndicies", kProfilerRender);
const ProfilerInformation kFillVertsSample("Canvas.FillVerts", kProfilerRender);
const ProfilerInformation kFillQuadsSample("Canvas.FillQuads", kProfilerRender);

const int kHideAndDontSave = 13;
// Used with a null index pointer: SetIndicesComplex reserves the space, the quad loop writes the
// indices later, and the bounds come from the vertex fill.
const int kReserveIndicesFlags = Mesh::k16BitIndices | Mesh::kDontAssignIndices | Mesh::kDontRecalculateBounds;

// Maps one sRGB channel to linear: 0.5 becomes ((0.5 + 0.055) / 1.055)^2.4, about 0.214. From 1
// upwards a plain power is used; it also gives 1 at 1, so the curve does not jump there.
float SRGBToLinear(float c)
{
    if (c <= 0.04045f)
        return c / 12.92f;
    if (c < 1.0f)
        return std::pow((c + 0.055f) / 1.055f, 2.4f);
    return std::pow(c, 2.4f);
}

// Vertex colour bytes as channel values, converted or not.
struct ByteToChannel
{
    // Both tables are indexed by the colour byte, which spares the vertex loop a pow per channel:
    // byte 128 reads about 0.502 from gamma and about 0.216 from linear.
    float gamma[256];
    float linear[256];
    ByteToChannel()
    {
        for (int i = 0; i < 256; ++i)
        {
            gamma[i] = float(i) / 255.0f;
            linear[i] = SRGBToLinear(gamma[i]);
        }
    }
};

const ByteToChannel& ByteTable()
{
    // Built on the first call and shared from then on. FillInstruction fetches its table pointers
    // before its vertex loop.
    static const ByteToChannel table;
    return table;
}

// Clamped to [0, 1], NaN to 0, then to the nearest byte.
inline std::uint8_t ToByte(float value)
{
    // The cast truncates, so the added 0.5 does the rounding: 0.5 gives 127.5 + 0.5 = 128.
    // Clamping has to come first, because converting a float outside the byte's range is
    // undefined.
    return std::uint8_t(ClampOrLow(value, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// Where each channel of the output mesh's vertex 0 lives, and the strides.
struct VertexTarget
{
    std::uint8_t* channel[kShaderChannelCount];
    std::uint32_t stride[kShaderChannelCount];

    // Captures raw pointers, so build it after the last ResizeVertices; a later resize could leave
    // them pointing at old storage.
    explicit VertexTarget(const VertexData& data)
    {
        for (int c = 0; c < kShaderChannelCount; ++c)
        {
            channel[c] = data.GetChannelPointer(ShaderChannel(c));
            stride[c] = data.GetChannelStride(ShaderChannel(c));
        }
    }
};

// One channel's cursor, advanced vertex by vertex.
struct ChannelCursor
{
    std::uint8_t* at;
    std::uint32_t stride;

    ChannelCursor(const VertexTarget& target, ShaderChannel c, int first)
        : at(target.channel[c] + size_t(first) * target.stride[c]), stride(target.stride[c])
    {
    }
    template<class T>
    void Write(const T& value)
    {
        // A byte copy puts no alignment demand on the address. The step is the stride, not
        // sizeof(T), so it also works for channels interleaved in one stream.
        std::memcpy(at, &value, sizeof(T));
        at += stride;
    }
};

// One instruction's vertices into the mesh at `offset`; the colour handling
// is fixed per loop so that no vertex tests the settings.
template<bool kSwizzle, bool kLinear>
void FillInstruction(const UIInstruction& instruction, float alphaFactor, const VertexTarget& target, int offset, MinMaxAABB& box)
{
    const Matrix4x4f& m = instruction.transform;
    // Undoes uniform scaling for normals and tangents: with a transform that scales by 2, a unit
    // normal comes out with length 2 and is multiplied by 0.5. A nearly zero axis keeps the factor
    // 1 and so avoids dividing by zero.
    const float axisLength = std::sqrt(m.Get(0, 0) * m.Get(0, 0) + m.Get(1, 0) * m.Get(1, 0) + m.Get(2, 0) * m.Get(2, 0));
    const float scale = axisLength > 1e-6f ? 1.0f / axisLength : 1.0f;

    ColorRGBAf element = instruction.color;
    if (kLinear)
    {
        // The tint is converted here and the vertex bytes through the linear table, so the two are
        // multiplied as linear values.
        element.r = SRGBToLinear(element.r);
        element.g = SRGBToLinear(element.g);
        element.b = SRGBToLinear(element.b);
    }
    // Three alphas combine once per instruction. With 0.5, 0.5 and 1 the product is 0.25, and a
    // vertex alpha of 255 is stored as 64.
    const float alpha = instruction.color.a * alphaFactor * instruction.inheritedAlpha;
    const float* channel = kLinear ? ByteTable().linear : ByteTable().gamma;
    const float* alphaChannel = ByteTable().gamma; // alpha is never converted

    ChannelCursor position(target, kShaderChannelVertex, offset), normal(target, kShaderChannelNormal, offset),
        color(target, kShaderChannelColor, offset), uv0(target, kShaderChannelTexCoord0, offset),
        uv1(target, kShaderChannelTexCoord1, offset), tangent(target, kShaderChannelTangent, offset);
    // Starting from the box passed in lets it grow over all instructions of a run.
    Vector3f low = box.GetMin(), high = box.GetMax();
    const UIVertex* in = instruction.vertices;
    for (int i = 0; i < instruction.vertexCount; ++i)
    {
        const UIVertex& v = in[i];
        const Vector3f p = m.MultiplyPoint3(v.position);
        position.Write(p);
        low = min(low, p);
        high = max(high, p);
        normal.Write(m.MultiplyVector3(v.normal) * scale);
        const Vector3f t = m.MultiplyVector3(Vector3f(v.tangent.x, v.tangent.y, v.tangent.z)) * scale;
        // The w component is no part of the direction, so it is neither transformed nor scaled.
        tangent.Write(Vector4f(t.x, t.y, t.z, v.tangent.w));
        uv0.Write(v.uv0);
        uv1.Write(v.uv1);

        const std::uint8_t r = ToByte(channel[v.color.r] * element.r);
        const std::uint8_t g = ToByte(channel[v.color.g] * element.g);
        const std::uint8_t b = ToByte(channel[v.color.b] * element.b);
        const std::uint8_t a = ToByte(alphaChannel[v.color.a] * alpha);
        color.Write(kSwizzle ? ColorRGBA32(b, g, r, a) : ColorRGBA32(r, g, b, a));
    }
    box = MinMaxAABB(low, high);
}

typedef void FillFunction(const UIInstruction&, float, const VertexTarget&, int, MinMaxAABB&);

// Picks one of the four FillInstruction variants. GenerateInternalBatch asks once per mesh, before
// filling, so all its runs get the same colour handling.
FillFunction* ChooseFill()
{
    const bool swizzle = gGraphicsCaps.needsToSwizzleVertexColors;
    const bool linear = GetActiveColorSpace() == kLinearColorSpace;
    if (swizzle)
        return linear ? &FillInstruction<true, true> : &FillInstruction<true, false>;
    return linear ? &FillInstruction<false, true> : &FillInstruction<false, false>;
}

AABB BoxOf(const MinMaxAABB& box)
{
    // A run that wrote no vertices leaves its box invalid; it gets a zero box rather than a centre
    // and extent computed from unset limits.
    if (!box.IsValid())
        return AABB(Vector3f::zero, Vector3f::zero);
    return AABB(box.GetCenter(), box.GetExtent());
}

// The arrays are resized without initialisation, so every slot must be written, including the null
// blocks: DestroyBatchOutput later deletes whatever pointers it finds. Old blocks must already be
// gone, since their pointers are overwritten here.
void FillOutputArrays(const BatchInstructions* runs, BatchOutput& output, int runCount)
{
    const Tessaline::FastPropertyName mainTex = Tessaline::MakeFastPropertyName("_MainTex");
    output.materials.resize_uninitialized(size_t(runCount));
    output.propertyBlocks.resize_uninitialized(size_t(runCount));
    output.nestedCanvasFlags.resize_uninitialized(size_t(runCount));
    for (int i = 0; i < runCount; ++i)
    {
        const BatchInstructions& run = runs[i];
        output.materials[size_t(i)] = run.batchable ? run.firstInstruction->material : 0;
        output.propertyBlocks[size_t(i)] = nullptr;
        output.nestedCanvasFlags[size_t(i)] = run.batchable ? 0 : 1;
        if (!run.batchable || run.firstInstruction->texture == 0)
            continue;
        // The texture is held as an instance ID and may resolve to nothing; the run then keeps its
        // null block.
        if (Tovix::Texture* texture = PPtr<Tovix::Texture>(run.firstInstruction->texture))
        {
            MaterialPropertyBlock* block = TOVIX_NEW(MaterialPropertyBlock, kMemRenderer);
            block->AddPropertyTexture(mainTex.index, texture->GetDimension(), texture->GetTextureID());
            output.propertyBlocks[size_t(i)] = block;
        }
    }
}
} // namespace

// Needs first != end, as the first instruction is read unconditionally. Only neighbours merge,
// which preserves the sorted order: materials A, A, B, A with equal textures give three runs, of
// 2, 1 and 1 instructions. A nested canvas always stands alone and ends the run before it.
const UIInstruction* PrepareBatchData(const UIInstruction* first, const UIInstruction* end, BatchInstructions& run)
{
    run.vertexCount = 0;
    run.firstInstruction = first;
    run.instructionCount = 1;
    if (first->isNestedCanvas)
    {
        run.batchable = false;
        return first + 1;
    }
    run.batchable = true;
    run.vertexCount = first->vertexCount;
    const UIInstruction* next = first + 1;
    for (; next != end && !next->isNestedCanvas && next->material == first->material && next->texture == first->texture; ++next)
    {
        run.vertexCount += next->vertexCount;
        ++run.instructionCount;
    }
    return next;
}

void PrepareBatches(const UIInstruction* first, const UIInstruction* end, dynamic_array<BatchInstructions>& runs)
{
    // Terminates because PrepareBatchData consumes at least one instruction per call.
    while (first != end)
    {
        BatchInstructions run;
        first = PrepareBatchData(first, end, run);
        runs.push_back(run);
    }
}

void EnsureBatchMesh(BatchOutput& output)
{
    if (output.mesh != nullptr)
        return;
    output.mesh = CreateObjectFromCode<Mesh>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
    output.mesh->SetHideFlags(kHideAndDontSave);
    output.mesh->SetName("BatchedMesh");
}

void GenerateInternalBatch(const BatchInstructions* runs, BatchOutput& output, int runCount, float canvasAlpha)
{
    ProfilerScope sample(kFillBatchMeshSample);
    long long total = 0;
    for (int i = 0; i < runCount; ++i)
        total += runs[i].vertexCount;
    Mesh* mesh = output.mesh;
    // CreateBatchOutput splits before the sum passes the limit, so from there only a single run
    // too large by itself gets here. Its mesh is left unfilled, but the arrays below still receive
    // their entries.
    if (total > kMaxUIVerticesPerMesh)
    {
        char message[128];
        std::snprintf(message, sizeof(message), "Canvas element contains more than %d vertices. This is not supported",
                      int(kMaxUIVerticesPerMesh));
        ErrorString(message);
        mesh = nullptr;
    }
    if (mesh != nullptr)
    {
        mesh->ResizeVertices(std::uint32_t(total), kAllVertexChannelsMask, mesh->GetStreamsLayout(), mesh->GetChannelsLayout());
        // The fill writes plain floats and colour bytes.
        if (!mesh->GetVertexData().ConformsToChannelsLayout(VertexDataInfo::kVertexChannelsDefault))
            mesh->ResizeVertices(std::uint32_t(total), kAllVertexChannelsMask, mesh->GetStreamsLayout(),
                                 VertexDataInfo::kVertexChannelsDefault);
        // The sub-meshes must exist before indices are reserved for them. A placeholder has no
        // vertices and reserves 0 indices, yet keeps its sub-mesh so that later runs keep their
        // numbers.
        mesh->SetSubMeshCount(std::uint32_t(runCount), false);
        {
            ProfilerScope indices(kDoIndiciesSample);
            for (int i = 0; i < runCount; ++i)
                mesh->SetIndicesComplex(nullptr, std::uint32_t(runs[i].vertexCount / 4 * 6), std::uint32_t(i), kPrimitiveTriangles,
                                        kReserveIndicesFlags);
        }

        // Canvas alpha is rounded to a byte step before use: 0.5 becomes 128, hence a factor of
        // 128 / 255, about 0.502.
        const int a = FloatToIntSaturated(std::floor(canvasAlpha * 255.0f + 0.5f)) & 0xFF;
        const float alphaFactor = float(a) / 255.0f;
        FillFunction* fill = ChooseFill();
        const VertexTarget target(mesh->GetVertexData());
        MinMaxAABB meshBox;
        {
            ProfilerScope verts(kFillVertsSample);
            int offset = 0;
            for (int i = 0; i < runCount; ++i)
            {
                const BatchInstructions& run = runs[i];
                if (!run.batchable)
                    continue;
                MinMaxAABB runBox;
                int written = 0;
                for (int k = 0; k < run.instructionCount; ++k)
                {
                    const UIInstruction& instruction = run.firstInstruction[k];
                    if (instruction.vertexCount == 0 || instruction.vertices == nullptr)
                        continue;
                    fill(instruction, alphaFactor, target, offset + written, runBox);
                    written += instruction.vertexCount;
                }
                mesh->SetBounds(std::uint32_t(i), BoxOf(runBox));
                meshBox.Encapsulate(runBox);
                // Advances by the run's whole count, the same step the quad loop takes, so indices
                // and vertices agree on where the next run starts.
                offset += run.vertexCount;
            }
        }
        {
            // Run by run and whole quads only: each run reserved
            // vertexCount / 4 * 6 indices, so leftover vertices of a count
            // that is not a multiple of 4 stay unindexed.
            ProfilerScope quads(kFillQuadsSample);
            int first = 0;
            for (int i = 0; i < runCount; ++i)
            {
                const int quadCount = runs[i].vertexCount / 4;
                std::uint16_t* out = const_cast<std::uint16_t*>(quadCount != 0 ? mesh->GetSubMeshBuffer16(std::uint32_t(i)) : nullptr);
                for (int q = 0; out != nullptr && q < quadCount; ++q, out += 6)
                {
                    // Two triangles share the diagonal from v to v + 2. For a run starting at
                    // vertex 8, quad 1 has v = 12 and indices 12, 13, 14, 14, 15, 12. The 65535
                    // vertex limit keeps these values within 16 bits.
                    const std::uint16_t v = std::uint16_t(first + q * 4);
                    out[0] = v;
                    out[1] = std::uint16_t(v + 1);
                    out[2] = std::uint16_t(v + 2);
                    out[3] = std::uint16_t(v + 2);
                    out[4] = std::uint16_t(v + 3);
                    out[5] = v;
                }
                first += runs[i].vertexCount;
            }
        }
        for (int i = 0; i < runCount; ++i)
            mesh->UpdateSubMeshVertexRange(std::uint32_t(i));
        mesh->SetBounds(BoxOf(meshBox));
        mesh->SetChannelsDirty(kAllVertexChannelsMask, true);
    }
    FillOutputArrays(runs, output, runCount);
}

void CreateBatchOutput(const UIInstruction* instructions, int count, float canvasAlpha, std::map<unsigned, BatchOutput>& outputs)
{
    ProfilerScope sample(kGenerateBatchedMeshSample);
    DestroyBatchOutput(outputs);
    UIScratchArray<UIInstruction> sorted(size_t(count > 0 ? count : 0));
    const int drawn = count > 0 ? SortForBatching(instructions, count, sorted.data()) : 0;
    dynamic_array<BatchInstructions> runs(kMemTempAlloc);
    PrepareBatches(sorted.data(), sorted.data() + drawn, runs);

    unsigned k = 0;
    EnsureBatchMesh(outputs[k]);
    size_t start = 0;
    long long total = 0;
    for (size_t i = 0; i < runs.size(); ++i)
    {
        total += runs[i].vertexCount;
        // Cuts between runs, never inside one. Runs of 40000, 20000 and 10000 vertices reach 70000
        // at the third, so the first two go to the current output and the third opens the next
        // with a total of 10000.
        if (total > kMaxUIVerticesPerMesh)
        {
            GenerateInternalBatch(runs.data() + start, outputs[k], int(i - start), canvasAlpha);
            ++k;
            EnsureBatchMesh(outputs[k]);
            total = runs[i].vertexCount;
            start = i;
        }
    }
    // Writes the last group, which the loop leaves pending. Without any runs, output 0 still has a
    // mesh but its arrays stay empty.
    if (!runs.empty())
        GenerateInternalBatch(runs.data() + start, outputs[k], int(runs.size() - start), canvasAlpha);
}
} // namespace UI
