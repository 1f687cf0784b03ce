// The material asset: its stored form after the engine material's, what
// loading does to its flags, sizes and prototype name, resolving its
// dependencies, clones for renderers and the shared handle record.

#include "Runtime/Graphics/ProceduralMaterial/Tests/ProceduralTestSupport.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "External/tessaline/Library/Tessaline.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Tests/Support/LogMessageCapture.h"

#include <algorithm>
#include <cstring>

namespace
{
// The stored form of an older player (version 2): one "m_MaximumSize", no
// "m_GenerateMipmaps" and no "m_LoadingBehavior".
struct VersionTwoMaterial
{
    explicit VersionTwoMaterial(ProceduralMaterial* engineMaterial) : material(engineMaterial) {}

    // Borrowed: the test's object must stay alive while this struct is written.
    ProceduralMaterial* material; // gives the engine material's part
    // The one stored size; a read gives it to both width and height.
    int maximumSize = 10;
    std::vector<PPtr<ProceduralTexture>> textures;
    // 0x10000 | 0x4 | 0x1, of which a read keeps only 0x4.
    uint32_t flags = 0x10005;
    PPtr<SubstanceArchive> package;
    std::vector<SubstanceInput> inputs;
    std::string prototype;
    int animationUpdateRate = 30;

    // The asset's own type name, so that the generated tree describes an older form of that type
    // and not this struct.
    static const char* GetTypeString() { return "ProceduralMaterial"; }
    template<class T> void Transfer(T& transfer)
    {
        // The qualified call writes only the engine material's part. It goes first because the
        // asset's own fields follow it in the stored form.
        material->Tovix::Material::Transfer(transfer);
        // The tree generated from this struct carries the 2, which tells the reader that the data
        // is older than the present version 3.
        transfer.SetVersion(2);
        transfer.Transfer(maximumSize, "m_MaximumSize");
        transfer.Transfer(textures, "m_Textures");
        transfer.Transfer(flags, "m_Flags");
        transfer.Transfer(package, "m_SubstancePackage");
        transfer.Transfer(inputs, "m_Inputs");
        transfer.Transfer(prototype, "m_PrototypeName");
        transfer.Transfer(animationUpdateRate, "m_AnimationUpdateRate");
    }
};

// Adds nothing to the base fixture; it gives these tests a suite name of their own.
class ProceduralMaterialAsset : public ProceduralTest
{
};
} // namespace

// Looks at the layout through a type tree, without writing bytes. Field names and their order are
// part of the stored form, so renaming or moving one breaks data already saved, unless the version
// goes up and the old form is still read.
TEST_F(ProceduralMaterialAsset, StoredAfterTheEngineMaterialWithItsVersion)
{
    ProceduralMaterial* material = Make<ProceduralMaterial>();
    TypeTree tree;
    ProxyTransfer proxy(tree, 0, material, int(sizeof(ProceduralMaterial)));
    material->VirtualRedirectTransfer(proxy);
    EXPECT_EQ(3, tree.m_Version);
    const std::vector<std::string> names = FieldNames(tree);
    // Only the last 11 names are compared, so the engine material can change its own fields
    // without touching this list. The check on the twelfth from the end then makes sure that
    // nothing slips in between the two parts.
    EXPECT_EQ((std::vector<std::string>{"m_Width", "m_Height", "m_GenerateMipmaps", "m_Textures", "m_Flags",
                                        "m_LoadingBehavior", "m_SubstancePackage", "m_Inputs", "m_PrototypeName",
                                        "m_AnimationUpdateRate", "m_Hash"}),
              std::vector<std::string>(names.end() - 11, names.end()));
    EXPECT_EQ("m_SavedProperties", *(names.end() - 12));
    const TypeTree& hash = ChildNamed(tree, "m_Hash");
    EXPECT_EQ("Hash128", hash.m_Type);
    // The hash is stored as 16 separate byte fields, not as an array with a count.
    ASSERT_EQ(16u, hash.m_Children.size());
    EXPECT_EQ("bytes[15]", hash.m_Children.back().m_Name);
    EXPECT_EQ("UInt8", hash.m_Children.back().m_Type);
}

TEST_F(ProceduralMaterialAsset, AReadDropsTheLegacyAndChangedBitsAndNamesAnEmptyPrototype)
{
    ProceduralMaterial* source = Make<ProceduralMaterial>();
    source->SetName("Stones");
    // 0x10005 in all. Writing puts it out whole and then clears 0x10000 on the source, leaving
    // 0x5; reading also drops 0x1, leaving 0x4.
    source->SetSubstanceFlags(0x10000 | 0x4 | 0x1);
    source->SetLoadingBehavior(4);
    source->SetStoredSize(8, 7);
    source->GetSubstanceInputs().push_back(MakeInput("tint", 3, 103));
    // 0x14 is 0x10 | 0x4. A read drops 0x4 and sets 0x8, giving 0x10 | 0x8 = 0x18.
    source->GetSubstanceInputs().back().flags = 0x14;
    const Bytes bytes = WriteStreamed(*source);
    EXPECT_EQ(0x5u, source->GetSubstanceFlags()); // written as it was, then cleared

    ProceduralMaterial* read = Make<ProceduralMaterial>();
    read->SetName("Stones");
    ReadStreamed(*read, bytes);
    EXPECT_EQ(0x4u, read->GetSubstanceFlags());
    EXPECT_EQ(4, read->GetLoadingBehavior()); // the stored field replaces the legacy default
    EXPECT_EQ(8, read->GetWidth());
    EXPECT_EQ(7, read->GetHeight());
    // The source had no prototype name, so the read takes the material's name instead.
    EXPECT_EQ("Stones", read->GetPrototypeName());
    EXPECT_EQ(0x18u, read->GetSubstanceInputs().at(0).flags);
}

// Writes bytes in the old form together with a tree that describes them, then reads them into a
// present-day material. What the old form lacks has to come from a default or be derived from an
// older field.
TEST_F(ProceduralMaterialAsset, VersionTwoDataGivesBothSizesAndTheLegacyLoadingBehaviour)
{
    // Gives only the engine material's part and the name; the fields under test come from the
    // struct.
    ProceduralMaterial* shape = Make<ProceduralMaterial>();
    shape->SetName("Old");
    VersionTwoMaterial legacy{shape};
    TypeTree tree;
    GenerateTypeTreeOf(legacy, tree, 0);
    ASSERT_EQ(2, tree.m_Version);
    const Bytes bytes = WriteStreamed(legacy);

    ProceduralMaterial* read = Make<ProceduralMaterial>();
    MemoryCacheReader source(bytes);
    SafeBinaryRead reader;
    // The reader gets the old tree, so it follows the layout the bytes were written in and not the
    // present one.
    reader.Init(tree, 0, bytes.size(), 0).InitRead(source, 0, bytes.size());
    read->VirtualRedirectTransfer(reader);
    EXPECT_EQ(10, read->GetWidth());
    EXPECT_EQ(10, read->GetHeight());
    // Absent from the old data, so this is the default.
    EXPECT_TRUE(read->GetGenerateMipmaps());
    EXPECT_EQ(0x4u, read->GetSubstanceFlags());
    // No behaviour is stored either; 1 is what a read settles on for old data with these flags.
    EXPECT_EQ(1, read->GetLoadingBehavior());
    EXPECT_EQ(30, read->GetAnimationUpdateRate());
    EXPECT_EQ("Old", read->GetPrototypeName());
}

// Goes through the references AwakeDependencies resolves: output textures, package and input
// textures. A lost output texture or package breaks the material, the package with an exception by
// loading behaviour, while a lost input texture does not.
TEST_F(ProceduralMaterialAsset, DependenciesDecideWhetherTheMaterialIsBroken)
{
    using namespace SubstanceFixture;
    SubstanceArchive* package = MakePackage();

    // No textures.
    ProceduralMaterial* empty = MakeMaterial(package, {});
    EXPECT_TRUE(empty->IsFlag(kProceduralBroken));

    // Loading behaviour 3 goes on without its package; textures are owned.
    ProceduralTexture* kept = MakeTexture(kNoise);
    ProceduralMaterial* baked = Make<ProceduralMaterial>();
    baked->SetLoadingBehavior(kProceduralBakeAndDiscard);
    baked->GetTexturePPtrs().push_back(PPtr<ProceduralTexture>(kept));
    // Called by hand because Make, unlike MakeMaterial, leaves the dependencies unresolved.
    baked->AwakeDependencies(false);
    EXPECT_FALSE(baked->IsFlag(kProceduralBroken));
    EXPECT_EQ(baked, kept->GetOwner());
    // Other behaviours do not.
    ProceduralMaterial* missing = Make<ProceduralMaterial>();
    missing->GetTexturePPtrs().push_back(PPtr<ProceduralTexture>(MakeTexture(kNoise)));
    missing->AwakeDependencies(false);
    EXPECT_TRUE(missing->IsFlag(kProceduralBroken));

    // A missing texture breaks the material; it and those after it are null.
    ProceduralTexture* first = MakeTexture(kNoise);
    ProceduralTexture* third = MakeTexture(kGradient);
    ProceduralMaterial* holed = MakeMaterial(package, {first});
    // An instance ID that no object has.
    holed->GetTexturePPtrs().push_back(PPtr<ProceduralTexture>(987654));
    holed->GetTexturePPtrs().push_back(PPtr<ProceduralTexture>(third));
    // The references have changed since MakeMaterial resolved them, so they are resolved again.
    holed->AwakeDependencies(false);
    EXPECT_TRUE(holed->IsFlag(kProceduralBroken));
    // The list keeps one entry per reference, so an index means the same texture in both lists.
    // The third is null although its object exists.
    ASSERT_EQ(3u, holed->GetTextures().size());
    EXPECT_EQ(first, holed->GetTextures()[0]);
    EXPECT_EQ(nullptr, holed->GetTextures()[1]);
    EXPECT_EQ(nullptr, holed->GetTextures()[2]);
    // The stored reference is cleared too, not just the resolved pointer.
    EXPECT_EQ(0, holed->GetTexturePPtrs()[1].GetInstanceID());

    // A missing input texture clears the reference; the slot feeds nothing.
    ProceduralMaterial* fine = MakeMaterial(package, {MakeTexture(kDetail)});
    // Input 3 is the package's image input; the ID again belongs to no object.
    fine->GetSubstanceInputs()[3].value.texture.SetInstanceID(987655);
    fine->AwakeDependencies(false);
    EXPECT_FALSE(fine->IsFlag(kProceduralBroken));
    // The slot stays in the list with a null texture, so the number of slots does not depend on
    // what could be loaded.
    ASSERT_EQ(1u, fine->GetTextureInputs().size());
    EXPECT_EQ(nullptr, fine->GetTextureInputs()[0].texture);
    EXPECT_EQ(0, fine->GetSubstanceInputs()[3].value.texture.GetInstanceID());
}

// The colour texture asks for alpha from type 5. The material looks among its own textures for one
// of that type, finds the opacity texture and takes its graph output, 204. The opacity texture
// asks for no alpha source and keeps 0.
TEST_F(ProceduralMaterialAsset, AlphaSourcesTakeTheGraphOutputOfTheirType)
{
    ProceduralTexture* colour = MakeTexture(201);
    colour->SetType(1);
    colour->SetAlphaSource(5);
    ProceduralTexture* opacity = MakeTexture(204);
    opacity->SetType(5);
    ProceduralMaterial* material = MakeMaterial(MakePackage(), {colour, opacity});
    // Needs the material's textures to be resolved, which MakeMaterial has done.
    material->FixAlphaSourcesUIDs();
    EXPECT_EQ(204u, colour->GetAlphaGraphUID());
    EXPECT_EQ(0u, opacity->GetAlphaGraphUID());
}

TEST_F(ProceduralMaterialAsset, ClonesShareTexturesUntilRebuiltAndCarryTheCloneBits)
{
    using namespace SubstanceFixture;
    ProceduralTexture* texture = MakeTexture(kNoise);
    ProceduralMaterial* source = MakeMaterial(MakePackage(), {texture}, "Tiles", kProceduralConstantSizeAndSeed | kProceduralReadable);
    source->SetLoadingBehavior(kProceduralBakeAndKeep);

    // Returns the base type, but the clone has the class of its source, so the cast holds; the
    // class ID is checked below.
    ProceduralMaterial* clone = static_cast<ProceduralMaterial*>(Tovix::Material::GetInstantiatedMaterial(source, MakeTexture(kGradient)));
    ASSERT_NE(nullptr, clone);
    // Objects the fixture did not make itself are added to its list, so that they are cleaned up
    // with the rest.
    made.push_back(clone);
    ASSERT_NE(source, clone);
    EXPECT_EQ(ClassID(ProceduralMaterial), clone->GetClassID());
    // The clone keeps the readable bit, loses the constant size and seed bit and gains the two
    // clone bits.
    EXPECT_EQ(kProceduralReadable | kProceduralClone | kProceduralPackageData, clone->GetSubstanceFlags());
    EXPECT_EQ(kProceduralBakeAndKeep, clone->GetLoadingBehavior());
    EXPECT_EQ(source->GetSubstanceInputs().size(), clone->GetSubstanceInputs().size());
    ASSERT_EQ(1u, clone->GetTextures().size());
    EXPECT_EQ(texture, clone->GetTextures()[0]);
    EXPECT_EQ(source, texture->GetOwner()); // the owner stays the first

    // Gives the clone textures of its own and ends its state as a clone. Up to here it points at
    // the source's textures without owning them.
    clone->RebuildClone();
    EXPECT_FALSE(clone->IsFlag(kProceduralClone));
    ASSERT_EQ(1u, clone->GetTextures().size());
    ProceduralTexture* own = clone->GetTextures()[0];
    ASSERT_NE(nullptr, own);
    made.push_back(own);
    EXPECT_NE(texture, own);
    EXPECT_EQ(clone, own->GetOwner());
    EXPECT_EQ(texture->GetSubstanceTextureUID(), own->GetSubstanceTextureUID());
    // The new texture remembers which texture it stands in for, and waits to be put in its place
    // in the material's properties.
    EXPECT_EQ(texture->GetTextureID(), own->GetCloneSourceTextureID());
    EXPECT_TRUE(own->NeedsRebind());
}

// Scripts keep textures after destroying the material (often a renderer's
// clone): the textures then have no owner rather than a freed one.
TEST_F(ProceduralMaterialAsset, ADestroyedMaterialLeavesItsTexturesWithoutAnOwner)
{
    using namespace SubstanceFixture;
    // Takes the object off the fixture's list before destroying it, since the list would otherwise
    // hold a freed pointer at clean-up. The object must be on the list: erasing at end() is
    // undefined.
    auto destroy = [&](Object* object) {
        made.erase(std::find(made.begin(), made.end(), object));
        DestroySingleObject(object);
    };
    ProceduralTexture* texture = MakeTexture(kNoise);
    ProceduralMaterial* material = MakeMaterial(MakePackage(), {texture}, "Tiles", kProceduralReadable);
    ASSERT_EQ(material, texture->GetOwner());
    destroy(material);
    EXPECT_EQ(nullptr, texture->GetOwner());
    ColorRGBA32 pixel;
    // Reading pixels goes through the owner; without one it has to return false and not follow a
    // stale pointer.
    EXPECT_FALSE(texture->GetPixels32(0, 0, 1, 1, &pixel));

    // A rebuilt clone's own texture loses its owner; the shared one keeps the source.
    ProceduralTexture* shared = MakeTexture(kNoise);
    ProceduralMaterial* source = MakeMaterial(MakePackage(), {shared}, "Tiles", kProceduralReadable);
    source->SetLoadingBehavior(kProceduralBakeAndKeep);
    ProceduralMaterial* clone = static_cast<ProceduralMaterial*>(Tovix::Material::GetInstantiatedMaterial(source, MakeTexture(kGradient)));
    ASSERT_NE(nullptr, clone);
    made.push_back(clone);
    // A second clone that is never rebuilt, so it still shares the source's texture when it is
    // destroyed.
    ProceduralMaterial* unbuilt = static_cast<ProceduralMaterial*>(Tovix::Material::GetInstantiatedMaterial(source, MakeTexture(kGradient)));
    ASSERT_NE(nullptr, unbuilt);
    made.push_back(unbuilt);
    clone->RebuildClone();
    ProceduralTexture* own = clone->GetTextures()[0];
    ASSERT_NE(nullptr, own);
    // Kept on the list by itself because destroying the material does not destroy its textures.
    made.push_back(own);
    destroy(clone);
    destroy(unbuilt);
    EXPECT_EQ(nullptr, own->GetOwner());
    EXPECT_EQ(source, shared->GetOwner()) << "a clone that shares the source's texture leaves its owner alone";
}

// Builds a record by hand and gives it to two materials, to follow the count from 2 to 1 to
// release without linking anything.
TEST_F(ProceduralMaterialAsset, ASharedRecordIsFreedByItsLastRelease)
{
    ProceduralMaterial* a = Make<ProceduralMaterial>();
    ProceduralMaterial* b = Make<ProceduralMaterial>();
    a->GetSubstanceInputs().push_back(MakeInput("tint", 3, 103));
    a->GetSubstanceInputs().back().flags = 0;
    // This is raw memory, so a default record is assigned to it before any field is used.
    auto* record = static_cast<SubstanceLinkedHandleRecord*>(TOVIX_MALLOC_ALIGNED(kMemSubstance, sizeof(SubstanceLinkedHandleRecord), 32));
    *record = SubstanceLinkedHandleRecord();
    record->data = static_cast<uint8_t*>(TOVIX_MALLOC_ALIGNED(kMemSubstance, 64, 32));
    // Set by hand because SetLinkedRecord does not count: after two calls and one Clean the value
    // is 1.
    record->refCount = 2;
    a->SetLinkedRecord(record);
    b->SetLinkedRecord(record);

    a->Clean();
    EXPECT_EQ(nullptr, a->GetLinkedRecord());
    EXPECT_EQ(1u, record->refCount);
    // Clean also sets the 0x8 bit on the inputs, the same bit a read sets. It was zeroed above so
    // that the change can be seen.
    EXPECT_EQ(0x8u, a->GetSubstanceInputs()[0].flags);

    // The data belongs to a package (not the record's own): the record goes,
    // the data stays.
    uint8_t* data = record->data;
    // Checked before the last Clean, because the record is gone afterwards. If the record owned
    // the data, the free at the end would release it a second time.
    ASSERT_FALSE(record->ownsData);
    b->Clean();
    EXPECT_EQ(nullptr, b->GetLinkedRecord());
    // The address was copied out while the record still existed; the test made the block and frees
    // it.
    TOVIX_FREE(kMemSubstance, data);
}

TEST_F(ProceduralMaterialAsset, APackageStoresItsBytesAndRefusesDamagedOnes)
{
    SubstanceArchive* package = MakePackage();
    package->SetName("Rocks");
    const Bytes bytes = WriteStreamed(*package);
    SubstanceArchive* read = Make<SubstanceArchive>();
    ReadStreamed(*read, bytes);
    EXPECT_EQ(package->GetBufferSize(), read->GetBufferSize());
    EXPECT_EQ(0, std::memcmp(package->GetBufferData(), read->GetBufferData(), package->GetBufferSize()));
    // The byte buffer is padded to a multiple of four, which the offset below relies on.
    EXPECT_EQ(0u, bytes.size() % 4);

    // A count past the end of the data is refused before anything is allocated for it.
    Bytes damaged = bytes;
    // The buffer comes last in the data, so its count lies four bytes before the padded bytes. A
    // buffer of 10 bytes takes 12, which puts the count at the size minus 16.
    const size_t countAt = bytes.size() - ((package->GetBufferSize() + 3) / 4 * 4) - 4;
    // Words are stored low byte first, so this is the count's highest byte and the count becomes
    // at least 0x7F000000.
    damaged[countAt + 3] = 0x7F;
    SubstanceArchive* refused = Make<SubstanceArchive>();
    MemoryCacheReader source(damaged);
    StreamedBinaryRead<false> reader;
    reader.Init(0).InitRead(source, 0, damaged.size());
    LogMessageCapture log;
    refused->VirtualRedirectTransfer(reader);
    // The size must not have been taken from the damaged count.
    EXPECT_LT(refused->GetBufferSize(), size_t(0x7F000000));
}

// Follows a texture from the source's shader properties to those of a rebuilt clone. The clone
// starts with the source's values; after the rebuild, AwakeClone puts the new texture wherever the
// one it replaces was set.
TEST_F(ProceduralMaterialAsset, ARebuiltClonesTexturesTakeTheSourcesPlacesInItsProperties)
{
    using namespace SubstanceFixture;
    Tessaline::InitTessaline();
    Shader* shader = Make<Shader>();
    // Two properties are needed: one for the texture that gets replaced and one for a texture that
    // must stay.
    shader->SetScript(R"(Shader "Test/Procedural" { Properties { _MainTex ("Base", 2D) = "white" {} _Detail ("Detail", 2D) = "white" {} }
        SubShader { Pass { } } })");
    ProceduralTexture* texture = MakeTexture(kNoise);
    ProceduralTexture* other = MakeTexture(kGradient);
    ProceduralMaterial* source = MakeMaterial(MakePackage(), {texture}, "Tiles");
    source->SetShader(shader);
    Tessaline::FastPropertyName mainTex, detail;
    mainTex.Init("_MainTex");
    detail.Init("_Detail");
    source->SetTexture(mainTex, texture);
    source->SetTexture(detail, other);

    ProceduralMaterial* clone = static_cast<ProceduralMaterial*>(Tovix::Material::GetInstantiatedMaterial(source, other));
    made.push_back(clone);
    // Before the rebuild the clone's property still refers to the source's texture.
    ASSERT_EQ(texture, clone->GetTexture(mainTex));
    clone->RebuildClone();
    ProceduralTexture* own = clone->GetTextures().at(0);
    ASSERT_NE(nullptr, own);
    made.push_back(own);
    // The replacement happens here and not in RebuildClone, and it clears the pending rebind.
    own->AwakeClone();
    EXPECT_EQ(own, clone->GetTexture(mainTex));
    // This texture is not one of the material's own outputs, so it stays.
    EXPECT_EQ(other, clone->GetTexture(detail));
    // The source's properties must not change along with the clone's.
    EXPECT_EQ(texture, source->GetTexture(mainTex));
    EXPECT_FALSE(own->NeedsRebind());
}

namespace
{
// Writes a word low byte first on any host: 0x1004 becomes 04 10 00 00.
void PutWord(Bytes& out, uint32_t word)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(word >> (8 * i)));
}
// Copies the bit pattern and does not convert the value: 0.5 is 0x3F000000 and is written as 00 00
// 00 3F.
void PutFloatWord(Bytes& out, float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    PutWord(out, bits);
}
// The length, the characters, then zeros up to a multiple of four; the length leaves out the
// padding. "abc" takes 8 bytes, 03 00 00 00 61 62 63 00, and an empty text is a single zero word.
// Padding goes by the size of the whole buffer, so the buffer must be aligned on entry.
void PutText(Bytes& out, const std::string& text)
{
    PutWord(out, uint32_t(text.size()));
    out.insert(out.end(), text.begin(), text.end());
    while (out.size() % 4 != 0)
        out.push_back(0);
}
} // namespace

// Spells out the stored bytes one by one, so that a change in order, width or alignment shows even
// when writer and reader change together and still agree with each other.
TEST_F(ProceduralMaterialAsset, TheStoredBytesFollowTheEngineMaterialsInOrder)
{
    Tovix::Material* plain = Make<Tovix::Material>();
    // Both materials need the same name, as the engine material's bytes have to match exactly to
    // be cut off as a prefix.
    plain->SetName("M");
    const Bytes prefix = WriteStreamed(*plain);

    ProceduralMaterial* material = Make<ProceduralMaterial>();
    material->SetName("M");
    material->SetStoredSize(10, 11);
    material->SetSubstanceFlags(0x1004);
    material->SetLoadingBehavior(2);
    material->SetPrototypeName("Tiles");
    material->SetAnimationUpdateRate(42);
    // Mostly distinct values, so that two swapped fields give different bytes. The 4 is written
    // just before internalIndex, 0x99 just after it, and the 3 is the first component of the
    // value.
    SubstanceInput input = MakeInput("s", 4, 0x99, 3);
    input.type = 7;
    input.internalIndex = 5;
    input.flags = 0x12;
    input.componentLabels = {"x"};
    input.minimum = -1;
    input.maximum = 1;
    input.step = 0.5f;
    input.alteredTexturesUID = {9, 2};
    input.enumValues = {{3, "abc"}};
    material->GetSubstanceInputs().push_back(input);
    const Bytes bytes = WriteStreamed(*material);
    ASSERT_GT(bytes.size(), prefix.size());
    ASSERT_TRUE(std::equal(prefix.begin(), prefix.end(), bytes.begin()));

    Bytes expected;
    PutWord(expected, 10);
    PutWord(expected, 11);
    expected.insert(expected.end(), {1, 0, 0, 0}); // m_GenerateMipmaps, aligned
    PutWord(expected, 0);                           // no textures
    PutWord(expected, 0x1004);
    PutWord(expected, 2);
    PutWord(expected, 0); // package: file ID (the instance ID in memory) and path ID
    PutWord(expected, 0);
    PutWord(expected, 1); // one input
    PutText(expected, "s");
    PutText(expected, "");
    PutText(expected, "");
    PutWord(expected, 7);
    // Four components are written whatever the input's type; the unused ones are zero.
    PutFloatWord(expected, 3);
    PutFloatWord(expected, 0);
    PutFloatWord(expected, 0);
    PutFloatWord(expected, 0);
    // The input's texture reference: like the package above, two words that are zero when it
    // refers to nothing.
    PutWord(expected, 0);
    PutWord(expected, 0);
    PutWord(expected, 4);
    PutWord(expected, 5);
    PutWord(expected, 0x99);
    PutWord(expected, 1);
    PutText(expected, "x");
    PutFloatWord(expected, -1);
    PutFloatWord(expected, 1);
    PutFloatWord(expected, 0.5f);
    PutWord(expected, 0x12);
    // A count, then the UIDs in ascending order: 9, 2 were given and 2, 9 are written.
    PutWord(expected, 2);
    PutWord(expected, 2);
    PutWord(expected, 9);
    // One enum entry: its value, then its text.
    PutWord(expected, 1);
    PutWord(expected, 3);
    PutText(expected, "abc");
    PutText(expected, "Tiles");
    PutWord(expected, 42);
    // The hash, 16 bytes without a count.
    expected.insert(expected.end(), 16, 0);
    // Compares only what follows the engine material's part.
    EXPECT_EQ(expected, Bytes(bytes.begin() + std::ptrdiff_t(prefix.size()), bytes.end()));
}

TEST_F(ProceduralMaterialAsset, TheTexturesStoredBytes)
{
    ProceduralTexture* texture = Make<ProceduralTexture>();
    texture->SetName("T");
    // The two halves differ so that their order shows: the low word, 6, is written before the high
    // word, 5. The alpha UID does the same with 8 and 7.
    texture->SetSubstanceTextureUID(0x0000000500000006ull);
    texture->SetType(2);
    texture->SetAlphaSource(3);
    texture->SetAlphaSourceUID(0x0000000700000008ull);
    texture->SetMipmapCountRequested(4);
    texture->SetSubstanceFormat(1);
    // Five bytes, not a multiple of four, so that the three bytes of padding after them are
    // covered too.
    texture->GetBakedData() = {1, 2, 3, 4, 5};
    texture->GetBakedParameters() = {1, 1, 1, 4};
    const Bytes bytes = WriteStreamed(*texture);

    Bytes expected;
    PutText(expected, "T");
    PutWord(expected, 0); // the material: file ID and path ID
    PutWord(expected, 0);
    PutWord(expected, 6);
    PutWord(expected, 5);
    PutWord(expected, 2);
    PutWord(expected, 3);
    PutWord(expected, 8);
    PutWord(expected, 7);
    expected.insert(expected.end(), {1, 0, 0, 0}); // AlphaSourceIsGrayscale, aligned
    PutWord(expected, 4);
    PutWord(expected, 1);
    // Taken from the texture itself, so this checks the place and order of the settings and not
    // their default values.
    const TextureSettings& settings = texture->GetSettings();
    PutWord(expected, uint32_t(settings.m_FilterMode));
    PutWord(expected, uint32_t(settings.m_Aniso));
    PutFloatWord(expected, settings.m_MipBias);
    PutWord(expected, uint32_t(settings.m_WrapMode));
    PutWord(expected, 5);
    expected.insert(expected.end(), {1, 2, 3, 4, 5, 0, 0, 0});
    // Written without a count, unlike the baked bytes: there are always four of them.
    for (uint32_t word : {1u, 1u, 1u, 4u})
        PutWord(expected, word);
    PutWord(expected, uint32_t(texture->GetUsageMode()));
    PutWord(expected, uint32_t(texture->GetStoredColorSpace()));
    // The texture's bytes are compared from the start, name included, with no prefix cut off.
    EXPECT_EQ(expected, bytes);
}
