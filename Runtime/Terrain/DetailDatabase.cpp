/*
 * Keeps how many detail objects stand in each cell of a square grid of patches, along with the
 * prototypes' geometry and the atlas their textures share. Each patch lists the prototypes it uses
 * and stores one block of byte counts for each, in the same order. Window reads and writes go
 * through one walker that cuts the window into patch-local ranges. Setting prototypes rebuilds
 * their geometry, packs the atlas and moves their UVs into it; a loading thread may pack the atlas
 * beforehand. The resolution and prototypes must be set before counts are written, and the owner
 * is told after a change.
 */
#include "Runtime/Terrain/DetailDatabase.h"

#include "Runtime/BaseClasses/CreateObjectFromCode.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Graphics/Textures/TextureAtlas.h"
#include "Runtime/GraphicsTypes/TextureFormat.h"
#include "Runtime/Shaders/Assets/Material.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainTextures.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace
{
const int kRuntimeHideFlags = 13;
// Both packing paths, on the main thread and on the loading thread, pass this same limit.
const int kAtlasMaxSize = 2048;

int ClampInt(int v, int lo, int hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

// A 64-bit window coordinate into [lo, hi]: corners and sizes are any
// script ints, whose sums and differences leave the int range.
int ClampWide(std::int64_t v, int lo, int hi)
{
    // The cast is reached only for values already between two ints, so it loses nothing.
    return v < lo ? lo : (v > hi ? hi : int(v));
}

// Gives null for a zero ID and for an object that is not a Texture2D. GenerateTextureAtlasThreaded
// relies on that null to back out.
Texture2D* ResolveTexture(const PPtr<Texture2D>& reference)
{
    return reference.GetInstanceID() != 0 ? dynamic_cast<Texture2D*>(InstanceIDToObjectThreadSafe(reference.GetInstanceID()))
                                          : nullptr;
}

// Maps UVs from the unit square into an atlas rectangle, in place: (1, 1) in a rectangle at (0.5,
// 0) of size 0.5 x 0.25 becomes (1, 0.25). A second call would map them again, so it may run only
// on UVs freshly written by RefreshPrototypesStep1. An all-zero rectangle moves every UV to (0,
// 0).
void MapUVs(DetailPrototype& prototype, const Rectf& rect)
{
    for (Vector2f& uv : prototype.uvs)
        uv = Vector2f(uv.x * rect.width + rect.x, uv.y * rect.height + rect.y);
}
} // namespace

DetailDatabase::~DetailDatabase()
{
    // The database owns the atlas, whether it was created by RefreshPrototypes or on the loading
    // thread.
    DestroyOwnedObject(m_AtlasTexture, m_AtlasInstanceID);
}

void DetailDatabase::UpdateUsers(int flags)
{
    // Without an owner a change is still made; it is just reported to nobody.
    if (m_Owner != nullptr)
        m_Owner->UpdateUsers(TerrainData::ChangedFlags(flags));
}

// ---- the patch grid --------------------------------------------------------

std::int64_t DetailDatabase::GetDetailStoreBytes(int resolution, int resolutionPerPatch)
{
    // Guards the division below.
    if (resolutionPerPatch <= 0)
        return 0;
    // Integer division drops a partial patch: 100 samples at 16 per patch give 6 patches a side,
    // not 7. A negative resolution clamps to none.
    const std::int64_t patches = ClampInt(resolution / resolutionPerPatch, 0, kMaxPatchCount);
    const std::int64_t samples = ClampInt(resolutionPerPatch, kMinPatchSamples, kMaxPatchSamples);
    // One patch record plus a single layer of one-byte counts for each patch. The product is taken
    // in 64 bits because patches and samples are both squared.
    return patches * patches * (std::int64_t(sizeof(DetailPatch)) + samples * samples);
}

bool DetailDatabase::SetDetailResolution(int resolution, int resolutionPerPatch)
{
    if (resolutionPerPatch <= 0)
    {
        ErrorString("The detail resolution per patch must be positive");
        return false;
    }
    // Checked before any member changes, so a refused call leaves the old grid and its counts as
    // they were.
    const std::int64_t bytes = GetDetailStoreBytes(resolution, resolutionPerPatch);
    if (bytes > kMaxDetailStoreBytes)
    {
        const std::string message =
            "TerrainData '" + std::string(m_Owner != nullptr ? m_Owner->GetName() : "") + "': SetDetailResolution(" +
            std::to_string(resolution) + ", " + std::to_string(resolutionPerPatch) + ") is refused; its patches need " +
            std::to_string(bytes >> 20) + " MB, more than the detail store's 256 MB";
        ErrorString(message.c_str());
        return false;
    }
    // These two clamps must match the ones in GetDetailStoreBytes, or the limit would be checked
    // against a different grid than the one allocated.
    m_PatchCount = ClampInt(resolution / resolutionPerPatch, 0, kMaxPatchCount);
    m_PatchSamples = ClampInt(resolutionPerPatch, kMinPatchSamples, kMaxPatchSamples);
    // Clearing first makes every patch start empty; resize alone would keep the layers of the
    // patches that remain, laid out for the old size.
    m_Patches.clear();
    m_Patches.resize(size_t(m_PatchCount) * size_t(m_PatchCount));
    return true;
}

const DetailPatch* DetailDatabase::PatchAt(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_PatchCount || y >= m_PatchCount)
        return nullptr;
    // Patches are stored row by row: with 4 a side, patch (1, 2) is at 1 + 2 * 4 = 9. The size
    // test below covers a patch list shorter than the patch count implies.
    const size_t index = size_t(x) + size_t(y) * size_t(m_PatchCount);
    return index < m_Patches.size() ? &m_Patches[index] : nullptr;
}

bool DetailDatabase::HasCounts(const DetailPatch& patch, size_t localLayer) const
{
    // Layer blocks lie one after another, so a layer is readable only if its whole block fits:
    // with 16 samples a side, local layer 1 needs 2 * 256 = 512 bytes.
    return (localLayer + 1) * size_t(Samples()) * size_t(Samples()) <= patch.numberOfObjects.size();
}

bool DetailDatabase::IsPatchEmpty(int x, int y) const
{
    const DetailPatch* patch = PatchAt(x, y);
    // A patch outside the grid counts as empty. Setting a layer to zero can also empty a patch,
    // since SetLayer drops a layer whose counts are all zero.
    return patch == nullptr || patch->layerIndices.empty();
}

bool DetailDatabase::IsPatchDirty(int x, int y) const
{
    const DetailPatch* patch = PatchAt(x, y);
    // SetLayer raises this flag and clears it after notifying, so its users must read it during
    // the notification.
    return patch != nullptr && patch->dirty;
}

void DetailDatabase::ResetDirtyDetails()
{
    for (DetailPatch& patch : m_Patches)
        patch.dirty = false;
}

// Turns a prototype index into its position within this patch, adding the layer if needed. With
// layerIndices {3, 0}, prototype 0 gives local layer 1. The counts must already match the layer
// list, or the new block would not line up with its index.
int DetailDatabase::AddLayerIndex(int prototypeIndex, DetailPatch& patch)
{
    for (size_t l = 0; l < patch.layerIndices.size(); ++l)
        if (patch.layerIndices[l] == prototypeIndex)
            return int(l);
    // The index is stored in one byte, which is why SetLayer refuses prototypes above 255.
    patch.layerIndices.push_back(uint8_t(prototypeIndex));
    // The new block goes at the end, zeroed, matching the index just appended.
    patch.numberOfObjects.resize(patch.numberOfObjects.size() + size_t(Samples()) * size_t(Samples()), 0);
    return int(patch.layerIndices.size()) - 1;
}

// Removes a layer's index and its block of counts together, so the two lists stay in step. Later
// layers move down by one, so a caller removing several has to walk backwards.
void DetailDatabase::RemoveLocalLayerIndex(int localLayer, DetailPatch& patch)
{
    const size_t cells = size_t(Samples()) * size_t(Samples());
    if (localLayer < 0 || size_t(localLayer) >= patch.layerIndices.size())
        return;
    const size_t first = size_t(localLayer) * cells;
    // An incomplete block is not erased, though its index still goes.
    if (first + cells <= patch.numberOfObjects.size())
        patch.numberOfObjects.erase(patch.numberOfObjects.begin() + ptrdiff_t(first),
                                    patch.numberOfObjects.begin() + ptrdiff_t(first + cells));
    patch.layerIndices.erase(patch.layerIndices.begin() + localLayer);
}

template<class Visit>
void DetailDatabase::ForEachPatchInWindow(int xBase, int yBase, int totalWidth, int totalHeight, Visit visit) const
{
    // In 64 bits: a corner near the int limit plus a size overflowed int.
    const int S = Samples(), N = m_PatchCount;
    const std::int64_t left = xBase, bottom = yBase, right = left + totalWidth, top = bottom + totalHeight;
    // The last patch is found from the exclusive end, so it may be one too many. With 16 samples a
    // side, a window from 10 to 32 reaches patch 2, whose range is then 0 to 0 and is skipped.
    const int x0 = ClampWide(left / S, 0, N - 1), x1 = ClampWide(right / S, 0, N - 1);
    const int y0 = ClampWide(bottom / S, 0, N - 1), y1 = ClampWide(top / S, 0, N - 1);
    for (int i = y0; i <= y1; ++i)
    {
        // Subtracting the patch's first row turns window rows into rows of this patch, from 0 to S
        // with the end excluded.
        const std::int64_t rowBase = std::int64_t(i) * S;
        // A window that starts past this patch starts at its end: empty.
        const int rowStart = ClampWide(bottom - rowBase, 0, S), rowEnd = ClampWide(top - rowBase, 0, S);
        if (rowStart >= rowEnd)
            continue;
        for (int j = x0; j <= x1; ++j)
        {
            const std::int64_t colBase = std::int64_t(j) * S;
            const int colStart = ClampWide(left - colBase, 0, S), colEnd = ClampWide(right - colBase, 0, S);
            // This check lets the visitors index m_Patches directly.
            if (colStart >= colEnd || PatchAt(j, i) == nullptr)
                continue;
            // The visitor gets the patch column, the patch row, then the column and row ranges
            // within the patch, ends excluded.
            visit(j, i, colStart, colEnd, rowStart, rowEnd);
        }
    }
}

// Lists the prototypes used by the patches the window touches, each once and in ascending order.
// It looks at whole patches, so a prototype can be listed though it has no objects inside the
// window. Passing null for out only counts them, which tells a caller how much room to provide.
int DetailDatabase::GetSupportedLayers(int xBase, int yBase, int totalWidth, int totalHeight, int* out) const
{
    if (m_PatchCount <= 0)
    {
        ErrorString("Terrain has zero detail resolution");
        return 0;
    }
    // Flags by prototype remove duplicates between patches and give the ascending order.
    std::vector<int> used(m_DetailPrototypes.size(), 0);
    ForEachPatchInWindow(xBase, yBase, totalWidth, totalHeight, [&](int j, int i, int, int, int, int) {
        for (uint8_t prototype : m_Patches[size_t(j + i * m_PatchCount)].layerIndices)
            if (IsUsableLayer(prototype)) // a shortened list leaves stale layers: not reported
                used[prototype] = 1;
    });
    int count = 0;
    for (size_t k = 0; k < used.size(); ++k)
        if (used[k] != 0)
        {
            if (out != nullptr)
                out[count] = int(k);
            ++count;
        }
    return count;
}

// Copies one prototype's counts into out, row by row with totalWidth entries a row. Cells outside
// the grid, or in patches without this layer, are not written and keep what the caller put there.
void DetailDatabase::GetLayer(int xBase, int yBase, int totalWidth, int totalHeight, int prototypeIndex, int* out) const
{
    if (m_PatchCount <= 0)
    {
        ErrorString("Terrain has zero detail resolution");
        return;
    }
    const int S = Samples();
    ForEachPatchInWindow(xBase, yBase, totalWidth, totalHeight, [&](int j, int i, int c0, int c1, int r0, int r1) {
        const DetailPatch& patch = m_Patches[size_t(j + i * m_PatchCount)];
        for (size_t l = 0; l < patch.layerIndices.size(); ++l)
        {
            // A layer whose counts are cut short is passed over instead of being read past its
            // end.
            if (patch.layerIndices[l] != prototypeIndex || !HasCounts(patch, l))
                continue;
            const uint8_t* counts = patch.numberOfObjects.data() + l * size_t(S) * size_t(S);
            for (int cy = r0; cy < r1; ++cy)
                for (int cx = c0; cx < c1; ++cx)
                {
                    // From patch cell to window cell: with 16 samples a side and xBase 10, column
                    // 3 of patch 1 is 16 + 3 - 10 = 9.
                    const std::int64_t x = std::int64_t(j) * S + cx - xBase, y = std::int64_t(i) * S + cy - yBase;
                    if (x >= 0 && x < totalWidth && y >= 0 && y < totalHeight)
                        out[size_t(y) * size_t(totalWidth) + size_t(x)] = counts[cy * S + cx];
                }
        }
    });
}

void DetailDatabase::SetLayer(int xBase, int yBase, int totalWidth, int totalHeight, int prototypeIndex, const int* values)
{
    // Checked before any patch is touched, because the index is about to be stored as a byte and
    // used to look up the prototype list.
    if (prototypeIndex < 0 || prototypeIndex >= int(m_DetailPrototypes.size()) || prototypeIndex > 255)
    {
        ErrorString("Detail index out of bounds in DetailDatabase.SetLayers");
        return;
    }
    if (m_PatchCount <= 0)
    {
        ErrorString("Terrain has zero detail resolution");
        return;
    }
    const int S = Samples();
    ForEachPatchInWindow(xBase, yBase, totalWidth, totalHeight, [&](int j, int i, int c0, int c1, int r0, int r1) {
        DetailPatch& patch = m_Patches[size_t(j + i * m_PatchCount)];
        // Counts that disagree with the layers are made whole before writing.
        patch.numberOfObjects.resize(patch.layerIndices.size() * size_t(S) * size_t(S), 0);
        const int layer = AddLayerIndex(prototypeIndex, patch);
        // Taken only after AddLayerIndex, whose resize can move the counts to new memory.
        uint8_t* counts = patch.numberOfObjects.data() + size_t(layer) * size_t(S) * size_t(S);
        for (int cy = r0; cy < r1; ++cy)
            for (int cx = c0; cx < c1; ++cx)
            {
                const std::int64_t x = std::int64_t(j) * S + cx - xBase, y = std::int64_t(i) * S + cy - yBase;
                if (x < 0 || x >= totalWidth || y < 0 || y >= totalHeight)
                    continue;
                // Counts are bytes, so out-of-range input saturates: 300 becomes 255 and -3
                // becomes 0.
                const uint8_t value = uint8_t(ClampInt(values[size_t(y) * size_t(totalWidth) + size_t(x)], 0, 255));
                // Only a real change marks the patch, so writing the same values again leaves it
                // unmarked.
                if (value != counts[cy * S + cx])
                {
                    counts[cy * S + cx] = value;
                    patch.dirty = true;
                }
            }
        // Summed over the whole patch, not just the window, because cells outside the window may
        // still hold objects. A layer just added and given only zeros is dropped again here.
        int sum = 0;
        for (int k = 0; k < S * S; ++k)
            sum += counts[k];
        if (sum == 0)
            RemoveLocalLayerIndex(layer, patch);
    });
    // The notification must come before the reset, as the dirty flags tell users which patches
    // changed.
    UpdateUsers(TerrainData::kReloadDirtyDetails);
    ResetDirtyDetails();
}

// ---- prototypes and the atlas ----------------------------------------------

void DetailDatabase::UpdateDetailPrototypesIfDirty()
{
    if (m_IsPrototypesDirty)
        RefreshPrototypes();
}

// Replaces the list, drops layers that no longer have a prototype, then rebuilds geometry and
// atlas before telling users. The layers are walked backwards because each removal shifts the ones
// after it.
void DetailDatabase::SetDetailPrototypes(const std::vector<DetailPrototype>& prototypes)
{
    m_DetailPrototypes = prototypes;
    // Layers of prototypes past the new list would be read past it: they go.
    for (DetailPatch& patch : m_Patches)
        for (size_t l = patch.layerIndices.size(); l-- > 0;)
            if (!IsUsableLayer(patch.layerIndices[l]))
                RemoveLocalLayerIndex(int(l), patch);
    RefreshPrototypes();
    UpdateUsers(TerrainData::kFlushAll);
}

void DetailDatabase::RemoveDetailPrototype(int)
{
    ErrorString("only implemented in editor");
}

// The entry itself stays in the list, without geometry to draw, so the prototype indices stored in
// the patches keep their meaning.
void DetailDatabase::CleanupPrototype(DetailPrototype& prototype, const char*)
{
    prototype.vertices.clear();
    prototype.uvs.clear();
    prototype.colors.clear();
    prototype.triangles.clear();
}

// Rebuilds each prototype's geometry and sets textures[i] to the texture it wants in the atlas, or
// null. The caller provides one slot per prototype. UVs are written afresh, so atlas mapping from
// an earlier refresh is not applied twice.
void DetailDatabase::RefreshPrototypesStep1(Texture2D** textures)
{
    for (size_t i = 0; i < m_DetailPrototypes.size(); ++i)
    {
        DetailPrototype& prototype = m_DetailPrototypes[i];
        textures[i] = nullptr;
        if (prototype.usePrototypeMesh != 0)
        {
            Tovix::GameObject* go = prototype.prototype.Get();
            Renderer* renderer = go != nullptr ? go->QueryComponent<Renderer>() : nullptr;
            // Only a renderer with exactly one material is accepted, since a prototype gets one
            // slot in the atlas.
            Tovix::Material* material =
                renderer != nullptr && renderer->GetMaterialCount() == 1 ? renderer->GetMaterial(0).Get() : nullptr;
            MeshFilter* filter = go != nullptr ? go->QueryComponent<MeshFilter>() : nullptr;
            Mesh* mesh = filter != nullptr ? filter->GetSharedMesh().Get() : nullptr;
            if (material == nullptr || mesh == nullptr || mesh->GetVertexCount() == 0 ||
                (mesh->GetAvailableChannels() & (1u << kShaderChannelTexCoord0)) == 0)
            {
                CleanupPrototype(prototype, "Missing prototype");
                continue;
            }
            const uint32_t count = mesh->GetVertexCount();
            const uint32_t channels = mesh->GetAvailableChannels();
            prototype.vertices.resize(count);
            mesh->ExtractVertexArray(prototype.vertices.data());
            // White is filled in first and overwritten only when the mesh has colors; normals
            // likewise default to straight up.
            prototype.colors.assign(count, ColorRGBA32(255, 255, 255, 255));
            if ((channels & (1u << kShaderChannelColor)) != 0)
                mesh->ExtractColorArray(prototype.colors.data());
            prototype.normals.assign(count, Vector3f(0, 1, 0));
            if ((channels & (1u << kShaderChannelNormal)) != 0)
                mesh->ExtractNormalArray(prototype.normals.data());
            prototype.uvs.resize(count);
            mesh->ExtractUvArray(0, prototype.uvs.data());
            std::vector<uint32_t> triangles;
            mesh->GetTriangles(triangles);
            if (triangles.empty())
            {
                CleanupPrototype(prototype, "No triangles available ");
                continue;
            }
            prototype.triangles.assign(triangles.begin(), triangles.end());
            // A material without a usable texture leaves null here; the geometry stays, but its
            // UVs later collapse to (0, 0).
            textures[i] = dynamic_cast<Texture2D*>(material->GetTexture(Tessaline::MakeFastPropertyName("_MainTex")));
            continue;
        }
        if (Texture2D* texture = prototype.prototypeTexture.Get())
        {
            // A unit quad standing on its bottom center, listed from bottom left through the top
            // to bottom right. The bottom corners are gray with zero alpha, the top ones white
            // with full alpha.
            prototype.vertices = {Vector3f(-0.5f, 0, 0), Vector3f(-0.5f, 1, 0), Vector3f(0.5f, 1, 0), Vector3f(0.5f, 0, 0)};
            prototype.colors = {ColorRGBA32(160, 160, 160, 0), ColorRGBA32(255, 255, 255, 255),
                                ColorRGBA32(255, 255, 255, 255), ColorRGBA32(160, 160, 160, 0)};
            prototype.uvs = {Vector2f(0, 0), Vector2f(0, 1), Vector2f(1, 1), Vector2f(1, 0)};
            // Two triangles sharing the diagonal from corner 0 to corner 2.
            prototype.triangles = {0, 1, 2, 2, 3, 0};
            textures[i] = texture;
            continue;
        }
        CleanupPrototype(prototype, "Missing prototype");
    }
}

void DetailDatabase::RefreshPrototypes()
{
    const size_t count = m_DetailPrototypes.size();
    std::vector<Texture2D*> textures(count, nullptr);
    RefreshPrototypesStep1(textures.data());
    // Taken once for an atlas packed by the loading thread. The flag is cleared, so a later
    // refresh packs again into the same texture.
    if (m_AtlasTexture != nullptr && m_AtlasPackedOnLoadingThread)
    {
        // Packed on the loading thread: adopt it; its rectangles follow the preload list.
        m_AtlasPackedOnLoadingThread = false;
        SetTerrainTextureClamped(*m_AtlasTexture);
        // Rectangles are matched by position, and a prototype beyond the list gets an empty one.
        for (size_t i = 0; i < count; ++i)
            MapUVs(m_DetailPrototypes[i], i < m_AtlasUVRects.size() ? m_AtlasUVRects[i] : Rectf(0, 0, 0, 0));
        m_AtlasTexture->AwakeFromLoad(kDefaultAwakeFromLoad);
        m_IsPrototypesDirty = false;
        return;
    }
    // The atlas object is created once and reused by later refreshes.
    if (m_AtlasTexture == nullptr)
    {
        m_AtlasTexture = CreateObjectFromCode<Texture2D>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
        m_AtlasInstanceID = m_AtlasTexture->GetInstanceID();
        m_AtlasTexture->SetHideFlags(kRuntimeHideFlags);
        m_AtlasTexture->InitTexture(2, 2, kTexFormatARGB32, 1, 1);
        SetTerrainTextureClamped(*m_AtlasTexture);
    }
    // The atlas has a single color space, so one source with a nonzero stored space sets it for
    // all of them.
    bool anySRGB = false;
    for (Texture2D* texture : textures)
        anySRGB = anySRGB || (texture != nullptr && texture->GetStoredColorSpace() != 0);
    m_AtlasTexture->SetStoredColorSpaceNoDirtyNoApply(TextureColorSpace(anySRGB ? 1 : 0));
    std::vector<Rectf> rects(count, Rectf(0, 0, 0, 0));
    if (count > 0 && !PackTextureAtlasSimple(m_AtlasTexture, kAtlasMaxSize, int(count), textures.data(), rects.data(), 0,
                                             true, false))
        std::fill(rects.begin(), rects.end(), Rectf(0, 0, 0, 0)); // a failed pack maps everything to nothing
    // A prototype without a texture took no place in the atlas, so its UVs are mapped to nothing.
    for (size_t i = 0; i < count; ++i)
        MapUVs(m_DetailPrototypes[i], textures[i] != nullptr ? rects[i] : Rectf(0, 0, 0, 0));
    m_IsPrototypesDirty = false;
}

void DetailDatabase::GenerateTextureAtlasThreaded()
{
    // An atlas that already exists is left alone.
    if (m_PreloadTextureAtlasData.empty() || m_AtlasTexture != nullptr)
        return;
    std::vector<Texture2D*> textures;
    for (const PPtr<Texture2D>& reference : m_PreloadTextureAtlasData)
    {
        Texture2D* texture = ResolveTexture(reference);
        // Giving up before anything is created leaves m_AtlasTexture null, which sends
        // RefreshPrototypes down its own packing path.
        if (texture == nullptr)
            return; // the main thread packs instead
        textures.push_back(texture);
    }
    m_AtlasTexture = static_cast<Texture2D*>(
        Object::Produce(ClassID(Texture2D), 0, kMemBaseObject, kCreateObjectFromNonMainThread));
    m_AtlasInstanceID = m_AtlasTexture->GetInstanceID();
    m_AtlasTexture->SetHideFlags(kRuntimeHideFlags);
    // This flag is how RefreshPrototypes knows to adopt the texture and its rectangles instead of
    // packing again.
    m_AtlasPackedOnLoadingThread = true;
    m_AtlasTexture->Reset();
    m_AtlasTexture->AwakeFromLoadThreaded();
    // One rectangle for each preloaded texture, in list order, sized before the packer writes
    // through the pointer.
    m_AtlasUVRects.assign(textures.size(), Rectf(0, 0, 0, 0));
    bool anySRGB = false;
    for (Texture2D* texture : textures)
        anySRGB = anySRGB || texture->GetStoredColorSpace() != 0;
    m_AtlasTexture->SetStoredColorSpaceNoDirtyNoApply(TextureColorSpace(anySRGB ? 1 : 0));
    PackTextureAtlasSimple(m_AtlasTexture, kAtlasMaxSize, int(textures.size()), textures.data(), m_AtlasUVRects.data(), 0,
                           false, false);
}
