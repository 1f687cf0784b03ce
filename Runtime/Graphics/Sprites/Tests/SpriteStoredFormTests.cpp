// The sprite in its stored form: the field layout with position-only
// vertices, round trips, and meshes whose indices break their vertices.
#include "Runtime/Graphics/Sprites/SpriteFrame.h"

#include "Runtime/Graphics/Textures/Tests/TextureTestSupport.h"
#include "Runtime/Graphics/Transform/Tests/StoredFormTestSupport.h"

#include <cstring>

namespace
{
// Each row gives a field's name, type, byte size and flags, with -1 where the size depends on the
// data. SpriteVertex is 12 bytes because only pos is stored; a UV field added there would move all
// the byte offsets used by the tests below.
const char* const kSpriteTypeTreeGolden = R"(Base Sprite -1 8000
  m_Name string -1 8001
    Array Array -1 4001
      size int 4 1
      data char 1 1
  m_Rect Rectf 16 0
    x float 4 0
    y float 4 0
    width float 4 0
    height float 4 0
  m_Offset Vector2f 8 0
    x float 4 0
    y float 4 0
  m_Border Vector4f 16 0
    x float 4 0
    y float 4 0
    z float 4 0
    w float 4 0
  m_PixelsToUnits float 4 0
  m_Extrude unsigned int 4 0
  m_RD SpriteRenderData -1 c000
    texture PPtr<Texture2D> 8 0
      m_FileID int 4 1
      m_PathID int 4 1
    vertices vector -1 0
      Array Array -1 0
        size int 4 0
        data SpriteVertex 12 0
          pos Vector3f 12 0
            x float 4 0
            y float 4 0
            z float 4 0
    indices vector -1 4000
      Array Array -1 0
        size int 4 0
        data UInt16 2 0
    textureRect Rectf 16 0
      x float 4 0
      y float 4 0
      width float 4 0
      height float 4 0
    textureRectOffset Vector2f 8 0
      x float 4 0
      y float 4 0
    settingsRaw unsigned int 4 0
    uvTransform Vector4f 16 0
      x float 4 0
      y float 4 0
      z float 4 0
      w float 4 0
)";

// Copies the value in the machine's own byte order, and memcpy lets it land at any alignment. The
// caller must keep at + 4 within the buffer, since nothing here checks it.
void PutWord(Bytes& bytes, size_t at, uint32_t value) { std::memcpy(&bytes[at], &value, 4); }

class SpriteStoredForm : public TextureTest
{
protected:
    // A quad sprite named "s" on a 128 x 64 texture. Its bytes: name 8,
    // rect 16, offset 8, border 16, scale and extrude 8, texture 8, then the
    // vertex count at 64, four 12-byte positions, the index count at 116 and
    // six indices from 120.
    Sprite& QuadSprite()
    {
        Texture2D* texture = Make<Texture2D>();
        EXPECT_TRUE(texture->InitTexture(128, 64, kTexFormatRGBA32, 0, 1, 0));
        Sprite* sprite = Make<Sprite>();
        // The one-letter name fills 8 bytes: a 4-byte length, one character and 3 bytes of
        // padding. A name longer than four characters would shift every later offset, and the log
        // checks quote 's' too.
        sprite->SetName("s");
        sprite->Initialize(texture, Rectf(10, 20, 64, 32), Vector2f(0.5f, 0.5f), 100.0f, 0, kSpriteMeshTypeFullRect, Vector4f(1, 2, 3, 4));
        sprite->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        return *sprite;
    }
};

// Compares the whole description as text, so a renamed, reordered or resized field fails here, as
// does a changed flag. Such a change also alters how existing stored sprites are read.
TEST_F(SpriteStoredForm, TypeTreeStoresOnlyVertexPositions)
{
    TypeTree tree;
    BuildTypeTree(QuadSprite(), tree);
    EXPECT_EQ(kSpriteTypeTreeGolden, DescribeTree(tree));
}

TEST_F(SpriteStoredForm, RoundTripKeepsEveryFieldAndRecomputesTheUVs)
{
    Sprite& source = QuadSprite();
    const Bytes bytes = WriteStored(source);
    // The six 2-byte indices end at 120 + 12 = 132. The texture rectangle, its offset, the
    // settings and the UV transform add 16 + 8 + 4 + 16 = 44, which gives 176.
    EXPECT_EQ(176u, bytes.size());
    Sprite* read = Make<Sprite>();
    EXPECT_EQ(bytes.size(), ReadStored<false>(*read, bytes));
    // The stored vertices hold no UVs, so a freshly read sprite must stay marked dirty until
    // AwakeFromLoad works them out again.
    EXPECT_TRUE(read->GetRenderData().AreUVsDirty());
    read->AwakeFromLoad(kDefaultAwakeFromLoad);
    // Writing again after the awake shows that recomputing the UVs changes none of the stored
    // fields.
    EXPECT_EQ(bytes, WriteStored(*read));
    const SpriteRenderData& a = source.GetRenderData();
    const SpriteRenderData& b = read->GetRenderData();
    // Fatal on a mismatch, because the loop indexes both arrays by the first one's size.
    ASSERT_EQ(a.vertices.size(), b.vertices.size());
    // Compares whole vertices bit for bit, including the UVs that were never stored, so the
    // recomputed values must match exactly and not just closely.
    for (size_t i = 0; i < a.vertices.size(); ++i)
        EXPECT_EQ(0, std::memcmp(&a.vertices[i], &b.vertices[i], sizeof(SpriteVertex))) << i;
    EXPECT_EQ(a.indices, b.indices);
    EXPECT_EQ(a.settingsRaw, b.settingsRaw);
    EXPECT_EQ(source.GetBorder(), read->GetBorder());
    EXPECT_EQ(source.GetRect(), read->GetRect());
}

// The texture is the sprite's only object reference, so a remapping pass must hand exactly one ID
// to the functor, and it must be the texture's.
TEST_F(SpriteStoredForm, RemappingVisitsOnlyTheTexture)
{
    Sprite& sprite = QuadSprite();
    const int textureID = sprite.GetRenderData().texture.GetInstanceID();
    RecordingRemap remap;
    RemapPPtrTransfer transfer(0, true);
    transfer.SetGenerateIDFunctor(&remap);
    sprite.VirtualRedirectTransfer(transfer);
    // Must stop the test when nothing was recorded, as the next line reads the first entry.
    ASSERT_EQ(1u, remap.seen.size());
    EXPECT_EQ(textureID, remap.seen[0].first);
}

TEST_F(SpriteStoredForm, IndicesThatBreakTheVerticesLeaveNoMesh)
{
    struct Case
    {
        const char* name;
        size_t at;
        uint32_t value;
        const char* message;
    };
    // Offset 128 is 8 bytes into the index data, so the word covers indices 4 and 5. On a
    // little-endian machine 0x00040001 leaves index 4 at 1 and turns index 5 from 3 into 4, one
    // past the last of four vertices. A count of 5 leaves two indices over after one triangle.
    const Case cases[] = {
        {"index past the vertices", 128, 0x00040001u, "index 4 is not below the vertex count 4"},
        {"no vertices for the indices", 64, 0, "index 0 is not below the vertex count 0"},
        {"not whole triangles", 116, 5, "5 indices are not whole triangles"},
    };
    const Bytes good = WriteStored(QuadSprite());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Bytes bytes = good;
        PutWord(bytes, c.at, c.value);
        // With a vertex count of 0 the reader expects the index count right after it, at 68.
        // Leaving the 4 x 12 = 48 position bytes in place would make it take a float for that
        // count, and the case would test something else.
        if (c.at == 64) // drop the four positions with the count
            bytes.erase(bytes.begin() + 68, bytes.begin() + 116);
        Sprite* read = Make<Sprite>();
        LogMessageCapture logged;
        // AwakeFromLoad is not called, so the read itself must drop the mesh. Both arrays have to
        // be emptied, since either one alone would still be inconsistent.
        ReadStored<false>(*read, bytes);
        EXPECT_TRUE(logged.Contains("Sprite 's' has a broken mesh")) << logged.Last();
        EXPECT_TRUE(logged.Contains(c.message)) << logged.Last();
        EXPECT_TRUE(read->GetRenderData().vertices.empty());
        EXPECT_TRUE(read->GetRenderData().indices.empty());
    }
}

TEST_F(SpriteStoredForm, HostileCountsReadNoMoreThanTheBytesPresent)
{
    const Bytes good = WriteStored(QuadSprite());
    // These are the offsets of the vertex count and the index count, each replaced in turn by the
    // largest positive 32-bit integer.
    for (size_t at : {size_t(64), size_t(116)})
    {
        Bytes bytes = good;
        PutWord(bytes, at, 0x7fffffffu);
        Sprite* read = Make<Sprite>();
        LogMessageCapture logged;
        ReadStored<false>(*read, bytes);
        EXPECT_FALSE(logged.Empty()) << at;
        // Whatever is kept must fit the 176 bytes given: at most 14 positions of 12 bytes, or 88
        // indices of 2 bytes. The exact number is left open.
        EXPECT_LE(read->GetRenderData().vertices.size() * 12, bytes.size()) << at;
        EXPECT_LE(read->GetRenderData().indices.size() * 2, bytes.size()) << at;
    }
}
} // namespace
