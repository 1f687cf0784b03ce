/*
 * Supplies the fixture and helpers with which tests build procedural materials in code and pass
 * values through their stored form. ProceduralTest starts the generation system when there is none
 * yet. Its factories then make a package, output textures and a material from them, which the test
 * itself links with PackSubstances. Work left to the generation thread is finished with Drain.
 * WriteStreamed and ReadStreamed are a pair: bytes from one can be altered and handed to the
 * other.
 */
#pragma once
// Procedural assets made from code over the recording device, the kit's
// fixture package in a package asset, and stored-form round trips.

#include "External/Substance/Tests/SubstanceFixture.h"
#include "Runtime/Graphics/ProceduralMaterial/ProceduralMaterial.h"
#include "Runtime/Graphics/ProceduralMaterial/ProceduralTexture.h"
#include "Runtime/Graphics/ProceduralMaterial/SubstanceArchive.h"
#include "Runtime/Graphics/ProceduralMaterial/SubstanceSystem.h"
#include "Runtime/Graphics/Textures/Tests/TextureTestSupport.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"

#include <cstdint>
#include <string>
#include <vector>

typedef std::vector<uint8_t> Bytes;

// Serves both engine objects, which transfer themselves through a virtual call, and plain values,
// which go through SerializeTraits.
template<class T>
Bytes WriteStreamed(T& value)
{
    Bytes bytes;
    MemoryCacheWriter sink(bytes);
    StreamedBinaryWrite<false> writer;
    writer.Init(0).InitWrite(sink);
    // The branch not taken is discarded at compile time for each T, so a plain value needs no
    // VirtualRedirectTransfer.
    if constexpr (std::is_base_of_v<Object, T>)
        value.VirtualRedirectTransfer(writer);
    else
        SerializeTraits<T>::Transfer(value, writer);
    // The writer works through a cache, so the bytes are complete only after this call.
    EXPECT_TRUE(writer.GetCachedWriter().CompleteWriting());
    return bytes;
}

template<class T>
void ReadStreamed(T& value, const Bytes& bytes)
{
    MemoryCacheReader source(bytes);
    StreamedBinaryRead<false> reader;
    reader.Init(0).InitRead(source, 0, bytes.size());
    if constexpr (std::is_base_of_v<Object, T>)
        value.VirtualRedirectTransfer(reader);
    else
        SerializeTraits<T>::Transfer(value, reader);
    // The read has to end exactly at the last byte. A field that is read but was never written, or
    // the reverse, shows up here even when the values look right.
    EXPECT_EQ(bytes.size(), reader.GetCachedReader().End());
}

// The field names of a type tree node, in order.
inline std::vector<std::string> FieldNames(const TypeTree& node)
{
    // Direct children only; the fields of nested types are not listed.
    std::vector<std::string> names;
    for (const TypeTree& child : node.m_Children)
        names.push_back(child.m_Name);
    return names;
}

// The child of that name; fails the test when there is none.
inline const TypeTree& ChildNamed(const TypeTree& node, const std::string& name)
{
    for (const TypeTree& child : node.m_Children)
        if (child.m_Name == name)
            return child;
    // A non-fatal failure, so the function still has to return something. The node itself keeps
    // the reference valid while the test runs on.
    ADD_FAILURE() << "no field " << name;
    return node;
}

// Components not given are 0. Integers are kept as floats too, so a seed of 5 is stored as 5.0f.
inline SubstanceInput MakeInput(const char* name, int internalType, uint32_t identifier, float x = 0, float y = 0,
                                float z = 0, float w = 0)
{
    SubstanceInput input;
    input.name = name;
    input.internalType = internalType;
    input.internalIdentifier = identifier;
    input.value.scalar[0] = x;
    input.value.scalar[1] = y;
    input.value.scalar[2] = z;
    input.value.scalar[3] = w;
    // Only image inputs get their property type here; a test that wants an enum sets the type and
    // items itself.
    if (internalType == kSubstanceInputImage)
        input.type = kSubstancePropertyTexture;
    return input;
}

class ProceduralTest : public TextureTest
{
protected:
    void SetUp() override
    {
        TextureTest::SetUp();
        // The system is shared by the tests of the process: the first SetUp starts it and later
        // ones find it running.
        if (GetSubstanceSystemPtr() == nullptr)
            SubstanceArchive::PostInitializeClass();
        ASSERT_NE(nullptr, GetSubstanceContext());
    }

    // Until the generation system has nothing queued, current or to upload.
    void Drain()
    {
        SubstanceSystem& system = GetSubstanceSystem();
        system.WaitFinished(static_cast<LoadProgress*>(nullptr));
        // At most 5000 rounds with a sleep of 1 ms, so about five seconds of sleeping before a
        // stuck queue fails the test instead of hanging it. Update is called from here because
        // waiting for the thread alone does not empty all queues.
        for (int i = 0; i < 5000 && !system.AreQueuesEmpty(); ++i)
        {
            system.Update(false);
            Thread::Sleep(0.001);
        }
        // A fatal assertion leaves only Drain; the calling test goes on with its next line.
        ASSERT_TRUE(system.AreQueuesEmpty());
    }
    SubstanceArchive* MakePackage(const Bytes& data = SubstanceFixture::FixturePackage())
    {
        SubstanceArchive* package = Make<SubstanceArchive>();
        package->SetPackageData(data.data(), data.size());
        return package;
    }
    // An output texture of the graph output; Format 1 (raw: RGBA32).
    ProceduralTexture* MakeTexture(uint32_t graphOutput, int format = 1)
    {
        ProceduralTexture* texture = Make<ProceduralTexture>();
        // The graph output goes into the upper 32 bits: 201 becomes 0xC900000000. The cast must
        // come before the shift, since shifting a 32-bit value by 32 is undefined.
        texture->SetSubstanceTextureUID(uint64_t(graphOutput) << 32);
        texture->SetSubstanceFormat(format);
        texture->SetMipmapCountRequested(1);
        // Derives the runtime format from the stored format and the usage, so it follows
        // SetSubstanceFormat and must be repeated when either changes.
        texture->FixNormalUsageAndFormatAtRuntime();
        return texture;
    }
    // A material of the "Tiles" prototype (or "Plain"), its inputs with
    // their package identifiers, dependencies awakened.
    ProceduralMaterial* MakeMaterial(SubstanceArchive* package, const std::vector<ProceduralTexture*>& textures,
                                     const char* prototype = "Tiles", uint32_t flags = 0)
    {
        using namespace SubstanceFixture;
        ProceduralMaterial* material = Make<ProceduralMaterial>();
        material->SetSubstancePackage(package);
        material->SetPrototypeName(prototype);
        material->SetSubstanceFlags(flags);
        for (ProceduralTexture* texture : textures)
            material->GetTexturePPtrs().push_back(PPtr<ProceduralTexture>(texture));
        std::vector<SubstanceInput>& inputs = material->GetSubstanceInputs();
        // Any name other than "Tiles" gets the inputs of "Plain".
        if (std::string(prototype) == "Tiles")
        {
            inputs.push_back(MakeInput("$outputsize", kSubstanceInputInteger2, kTilesSize, 3, 2));
            inputs.push_back(MakeInput("$randomseed", kSubstanceInputInteger, kTilesSeed, 5));
            inputs.push_back(MakeInput("tint", kSubstanceInputFloat4, kTilesTint, 1, 0, 0, 1));
            inputs.push_back(MakeInput("detail", kSubstanceInputImage, kTilesDetail));
        }
        else
        {
            inputs.push_back(MakeInput("$outputsize", kSubstanceInputInteger2, kPlainSize, 2, 2));
            inputs.push_back(MakeInput("colour", kSubstanceInputFloat4, kPlainColour, 0, 1, 0, 1));
        }
        // Comes last, when package, textures and inputs are in place. Afterwards the textures know
        // the material as their owner, but nothing is linked yet.
        material->AwakeDependencies(false);
        return material;
    }
};
