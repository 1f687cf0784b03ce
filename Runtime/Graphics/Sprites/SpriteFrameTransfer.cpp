// The sprite's stored form. Vertices store only their position; data older
// than "SpriteVertex" version 2 also stores the uv.
#include "Runtime/Graphics/Sprites/SpriteFrame.h"

#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Utilities/LogAssert.h"

#include <string>

template<>
struct SerializeTraits<SpriteVertex>
{
    static constexpr bool kIsBasicType = false;
    // A vertex in memory holds pos and uv but stores only pos, so it cannot be moved as one raw
    // block.
    static constexpr bool kAllowTransferOptimization = false;
    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString(const void* = nullptr) { return "SpriteVertex"; }
    template<class TransferFunction>
    static void Transfer(SpriteVertex& data, TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(data.pos, "pos");
        // The old UVs still count: without kSpriteUVsFromTransformBit, CalculateUVs keeps the
        // loaded ones.
        if constexpr (TransferFunction::IsSafeBinaryRead())
            if (transfer.IsOldVersion(1))
                transfer.Transfer(data.uv, "uv");
    }
};

template<class TransferFunction>
void SpriteRenderData::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(texture, "texture");
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return; // only the texture refers to other objects
    transfer.Transfer(vertices, "vertices");
    transfer.Transfer(indices, "indices");
    // Three 16-bit indices take 6 bytes; without the alignment the floats that follow could start
    // off a four-byte boundary.
    transfer.Align();
    transfer.Transfer(textureRect, "textureRect");
    transfer.Transfer(textureRectOffset, "textureRectOffset");
    transfer.Transfer(settingsRaw, "settingsRaw");
    transfer.Transfer(uvTransform, "uvTransform");
    if (transfer.IsReading())
        m_UVsDirty = true;
}

template<class TransferFunction>
void Sprite::Transfer(TransferFunction& transfer)
{
    // Reading replaces the arrays, which a render thread may still be using.
    if (transfer.IsReading())
        WaitOnRenderThreadUse();
    Super::Transfer(transfer);
    transfer.Transfer(m_Rect, "m_Rect");
    transfer.Transfer(m_Offset, "m_Offset");
    transfer.Transfer(m_Border, "m_Border");
    transfer.Transfer(m_PixelsToUnits, "m_PixelsToUnits");
    transfer.Transfer(m_Extrude, "m_Extrude");
    transfer.Transfer(m_RD, "m_RD");
    transfer.Align();
    if constexpr (TransferFunction::IsReading())
    {
        // Batching reads vertices by these indices: a mesh that breaks them is
        // dropped rather than drawn.
        std::string problem;
        // The index test runs first and short-circuits, so the message names the first problem
        // found. An empty mesh passes both tests.
        if (!m_RD.CheckIndices(problem) || !m_RD.CheckVertices(problem))
        {
            std::string message = "Sprite '" + std::string(GetName()) + "' has a broken mesh (" + problem + "); its mesh is not loaded";
            ErrorStringObject(message.c_str(), GetInstanceID());
            // Both arrays go together, since indices without vertices would break the same rule.
            // The rest of the sprite stays loaded.
            m_RD.vertices.clear();
            m_RD.indices.clear();
        }
        // Runs after m_RD is read, as it repairs that object's rectangles and uvTransform too, and
        // before CalculateUVs uses them.
        RepairStoredValues();
    }
}

IMPLEMENT_OBJECT_SERIALIZE(Sprite)
