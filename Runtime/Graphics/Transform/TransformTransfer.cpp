// The stored form of a transform: the component's link, the three local
// values, then the children and the father (left out for copies, 0x4000).
// Reading sends no change notification; links stay unresolved until used.

#include "Runtime/Graphics/Transform/Transform.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Serialize/SwapEndianBytes.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstring>
#include <string>
#include <type_traits>

namespace
{
const int kValueFieldMetaFlags = 0x800;
const int kFatherMetaFlags = kHideInEditorMask | kIgnoreWithInspectorUndoMask;

template<class TransferFunction>
constexpr bool IsStreamedReader()
{
    return std::is_same_v<TransferFunction, StreamedBinaryRead<false>> || std::is_same_v<TransferFunction, StreamedBinaryRead<true>>;
}

template<class TransferFunction, class T>
void TransferValueField(TransferFunction& transfer, T& value, const char* name)
{
    transfer.Transfer(value, name, kValueFieldMetaFlags);
    // The type tree marks the plain vector structs on their own node.
    if constexpr (TransferFunction::IsTypeTreeTransfer())
        transfer.GetActiveNode()->m_Children.back().m_MetaFlag |= kTransferAsPlainVectorMask;
}
} // namespace

template<class TransferFunction>
void Transform::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TransferValueField(transfer, m_LocalRotation, "m_LocalRotation");
    TransferValueField(transfer, m_LocalPosition, "m_LocalPosition");
    TransferValueField(transfer, m_LocalScale, "m_LocalScale");
    CompleteTransformTransfer(transfer);
}

template<class TransferFunction>
void Transform::CompleteTransformTransfer(TransferFunction& transfer)
{
    if constexpr (TransferFunction::IsReading())
        m_LocalScaleKind = uint8_t(CalculateTransformType(m_LocalScale));
    if (transfer.IsCopySerialized())
        return;
    bool childrenDone = false;
    if constexpr (IsStreamedReader<TransferFunction>())
    {
        if (transfer.GetCachedReader().GetActiveResourceImage() != nullptr)
        {
            ReadChildrenFromResourceImage(transfer);
            childrenDone = true;
        }
    }
    if (!childrenDone)
        transfer.Transfer(m_Children, "m_Children", kHierarchyLinkMetaFlags);
    transfer.Transfer(m_Father, "m_Father", kFatherMetaFlags);
}

// A resource image holds the children as 32-bit link words (an instance ID
// with bit 0 set, 0 for null) after a count and a byte offset. The words are
// converted into links here: a 32-bit image can never be used as an array of
// native links. A word without bit 0 was an address when it was written and
// means nothing now: it reads as a null link, which the consistency pass drops.
template<class Reader>
void Transform::ReadChildrenFromResourceImage(Reader& reader)
{
    std::int32_t count = 0;
    std::int32_t offset = 0;
    reader.TransferBasicData(count);
    reader.TransferBasicData(offset);
    CachedReader& cache = reader.GetCachedReader();
    m_Children.clear();
    if (count < 0)
    {
        cache.ClearActiveResourceImage();
        ErrorStringObject(("Transform children in resource image have a negative count (" + std::to_string(count) + ")").c_str(),
                          GetInstanceID());
        return;
    }
    // Fetch checks that the whole range lies inside the image.
    const size_t bytes = size_t(count) * sizeof(std::uint32_t);
    const std::uint8_t* words = cache.FetchResourceImageData(size_t(std::uint32_t(offset)), bytes);
    cache.ClearActiveResourceImage();
    if (words == nullptr)
        return;
    m_Children.resize(size_t(count));
    bool sawAddress = false;
    for (size_t i = 0; i < size_t(count); ++i)
    {
        std::uint32_t word;
        std::memcpy(&word, words + i * sizeof(word), sizeof(word));
        if constexpr (std::is_same_v<Reader, StreamedBinaryRead<true>>)
            SwapEndianBytes(word);
        if ((word & 1u) == 0 && word != 0)
        {
            sawAddress = true;
            word = 0;
        }
        m_Children[i].SetInstanceID(int(word & ~1u));
    }
    if (sawAddress)
        ErrorStringObject("Transform children in resource image hold addresses instead of instance IDs", GetInstanceID());
}

IMPLEMENT_OBJECT_SERIALIZE(Transform)

// Derived transforms store their own fields after these.
template void Transform::Transfer(StreamedBinaryWrite<false>&);
template void Transform::Transfer(StreamedBinaryRead<false>&);
template void Transform::Transfer(StreamedBinaryRead<true>&);
template void Transform::Transfer(RemapPPtrTransfer&);
template void Transform::Transfer(ProxyTransfer&);
template void Transform::Transfer(SafeBinaryRead&);
