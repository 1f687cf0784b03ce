// Compute shaders and buffers: kernels, constant values, bindings, dispatch
// and the limits of the stored description.
#include "Runtime/Graphics/Transform/Tests/StoredFormTestSupport.h"
#include "Runtime/Shaders/Assets/ComputeShader.h"
#include "Runtime/Shaders/Assets/Tests/ShaderAssetTestSupport.h"

#include <climits>

namespace
{
// Records what the shader and buffer code sends to the graphics device, so a test can check which
// calls arrived and with what sizes and masks.
class ComputeDevice : public RecordingGfxDevice
{
public:
    ComputeProgramHandle CreateComputeProgram(const uint8_t*, size_t) override
    {
        ++programs;
        return ComputeProgramHandle(reinterpret_cast<void*>(uintptr_t(programs)));
    }
    void UpdateComputeConstantBuffers(unsigned, ConstantBufferHandle*, uint32_t dirty, size_t, const uint8_t*, const uint32_t*,
                                      const uint32_t*, const int*) override
    {
        // Holds the mask of the last call only, which shows the dirty bits as they were before the
        // dispatch cleared them.
        dirtyAtDispatch = dirty;
    }
    void UpdateComputeResources(unsigned, const TextureID*, const int*, unsigned, const unsigned*, unsigned, const ComputeBufferID*,
                                const int*, unsigned, const ComputeBufferID*, const TextureID*, const uint32_t*) override
    {
    }
    void DispatchComputeProgram(ComputeProgramHandle, unsigned x, unsigned, unsigned) override { dispatched.push_back(x); }
    void SetComputeBufferData(ComputeBufferID, const void*, size_t size) override { uploaded.push_back(size); }
    void CopyComputeBufferCount(ComputeBufferID, ComputeBufferID, uint32_t) override { ++copies; }

    int programs = 0;
    uint32_t dirtyAtDispatch = 0;
    std::vector<unsigned> dispatched;
    std::vector<size_t> uploaded;
    int copies = 0;
};

class ComputeShaderTest : public ShaderAssetTest
{
protected:
    void SetUp() override
    {
        ShaderAssetTest::SetUp();
        SetGfxDevice(&compute);
        gGraphicsCaps.hasComputeShaders = true;
    }
    void TearDown() override
    {
        ShaderAssetTest::TearDown();
    }

    static ComputeShaderResource Resource(const char* name, int bindPoint)
    {
        ComputeShaderResource r;
        r.name = Name(name);
        r.bindPoint = bindPoint;
        return r;
    }
    static ComputeShaderParam Param(const char* name, int offset)
    {
        ComputeShaderParam p;
        p.name = Name(name);
        p.offset = offset;
        return p;
    }
    // Two 64-byte buffers; kernel "Main" binds the first only, "Other" both.
    ComputeShader* MakeCompute()
    {
        ComputeShader* shader = Make<ComputeShader>();
        ComputeShaderCB first, second;
        first.name = Name("CB0");
        first.byteSize = 64;
        first.params = {Param("_Value", 0), Param("_Late", 56)};
        second.name = Name("CB1");
        second.byteSize = 64;
        second.params = {Param("_Value", 4)};
        shader->GetConstantBuffers() = {first, second};
        ComputeShaderKernel main, other, duplicate;
        main.name = Name("Main");
        main.cbs = {Resource("CB0", 0)};
        // One name for a texture and an output buffer of the same kernel, so a single set call by
        // name can reach both lists.
        main.textures = {Resource("_Shared", 1)};
        main.outBuffers = {Resource("_Shared", 2)};
        main.code = {1, 2, 3};
        other.name = Name("Other");
        other.cbs = {Resource("CB0", 0), Resource("CB1", 1)};
        other.code = {4};
        // A second kernel named "Main", at index 2: a lookup by name must still give index 0.
        duplicate = main;
        shader->GetKernels() = {main, other, duplicate};
        // Runs last because loading builds the kernel records and programs from the lists filled
        // above.
        shader->AwakeFromLoad(kDefaultAwakeFromLoad);
        return shader;
    }
    ComputeDevice compute;
};
} // namespace

TEST_F(ComputeShaderTest, KernelsAndValues)
{
    ComputeShader* shader = MakeCompute();
    EXPECT_EQ(0, shader->FindKernel(Name("Main")));
    EXPECT_EQ(1, shader->FindKernel(Name("Other")));
    EXPECT_EQ(-1, shader->FindKernel(Name("Absent")));
    EXPECT_EQ(3, compute.programs);

    const float vector[4] = {1, 2, 3, 4};
    shader->SetValueParam(Name("_Late"), 16, vector); // 56 + 16 > 64
    // A write that doesn't fit is dropped whole: nothing is cut to size and no buffer turns dirty.
    EXPECT_EQ(0u, shader->GetDirtyMask());
    shader->SetValueParam(Name("_Late"), 8, vector);
    // 56 + 8 is exactly 64, so this one fits; bit 0 stands for the first buffer.
    EXPECT_EQ(1u, shader->GetDirtyMask());
    float read[2];
    std::memcpy(read, shader->GetConstantData().data() + 56, 8);
    EXPECT_EQ(1.0f, read[0]);

    // A name in both buffers is written in both.
    shader->SetValueParam(Name("_Value"), 4, vector + 3);
    EXPECT_EQ(3u, shader->GetDirtyMask());
    // The buffers' data lie one after the other: the second starts at byte 64, and its "_Value" is
    // 4 bytes in.
    std::memcpy(read, shader->GetConstantData().data() + 64 + 4, 4);
    EXPECT_EQ(4.0f, read[0]);
}

TEST_F(ComputeShaderTest, DispatchClearsOnlyTheBuffersTheKernelBinds)
{
    ComputeShader* shader = MakeCompute();
    const float value = 1.0f;
    shader->SetValueParam(Name("_Value"), 4, &value);
    shader->DispatchComputeShader(0, 8, 1, 1);
    // The device gets the whole mask, 1 | 2 = 3, even though kernel 0 binds the first buffer only.
    EXPECT_EQ(3u, compute.dirtyAtDispatch);
    // Bit 1 stays set, so the second buffer's new value is still pending for a kernel that binds
    // it.
    EXPECT_EQ(2u, shader->GetDirtyMask());
    shader->DispatchComputeShader(1, 4, 1, 1);
    EXPECT_EQ(0u, shader->GetDirtyMask());
    EXPECT_EQ((std::vector<unsigned>{8, 4}), compute.dispatched);

    LogMessageCapture logged;
    // The last valid index is 2, so this is the first one out of range; it is ignored without a
    // message.
    shader->DispatchComputeShader(3, 1, 1, 1); // the kernel count
    EXPECT_EQ(0u, logged.Count());
    EXPECT_EQ(2u, compute.dispatched.size());
}

TEST_F(ComputeShaderTest, WithoutComputeSupportDispatchOnlyLogs)
{
    ComputeShader* shader = MakeCompute();
    // Turned off after the load, so the kernels exist and it is the dispatch itself that has to
    // notice.
    gGraphicsCaps.hasComputeShaders = false;
    LogMessageCapture logged;
    shader->DispatchComputeShader(0, 1, 1, 1);
    ASSERT_EQ(1u, logged.Count());
    EXPECT_EQ("Platform does not support compute shaders", logged.Entries()[0].message);
    EXPECT_TRUE(compute.dispatched.empty());
}

TEST_F(ComputeShaderTest, OutputSlotsSwitchBetweenTextureAndBuffer)
{
    ComputeShader* shader = MakeCompute();
    shader->SetTextureParam(0, Name("_Shared"), TextureID(9));
    // The reference is kept over the next set call and shows its change only because the records
    // are updated in place.
    const ComputeShader::KernelRecord& record = shader->GetKernelRecords()[0];
    EXPECT_EQ(TextureID(9), record.textures[0]);
    EXPECT_EQ(TextureID(9), record.outTextures[0]);
    // The bit marks the slot as holding a texture, beside bind point 2; setting a buffer below
    // takes the bit away again.
    EXPECT_EQ(ComputeShader::kOutputTextureBit | 2u, record.outBindPoints[0]);
    shader->SetBufferParam(0, Name("_Shared"), 5);
    EXPECT_EQ(5u, record.outBuffers[0]);
    EXPECT_EQ(2u, record.outBindPoints[0]);
    shader->SetTextureParam(7, Name("_Shared"), TextureID(1)); // no such kernel
}

// The runtime model has 16 slots a list; the stored form can say anything.
TEST_F(ComputeShaderTest, DescriptionsBeyondTheModelAreRefusedAtLoad)
{
    struct Case
    {
        const char* what;
        // Applied to a description that has already loaded well, so the refusal can only come from
        // what it changes.
        void (*spoil)(ComputeShader&);
    } cases[] = {
        {"17 textures", [](ComputeShader& s) { s.GetKernels()[0].textures.resize(17); }},
        {"17 buffers", [](ComputeShader& s) { s.GetConstantBuffers().resize(17); }},
        {"negative size", [](ComputeShader& s) { s.GetConstantBuffers()[0].byteSize = -8; }},
        {"negative offset", [](ComputeShader& s) { s.GetConstantBuffers()[0].params[0].offset = -4; }},
        {"negative bind point", [](ComputeShader& s) { s.GetKernels()[1].cbs[0].bindPoint = -1; }},
        {"one buffer above 64 KB", [](ComputeShader& s) { s.GetConstantBuffers()[0].byteSize = INT_MAX; }},
        {"sizes whose sum wraps 32 bits",
         [](ComputeShader& s) {
             // 2 * 2147483647 + 6 is 4294967300, which wraps to 4 in 32 bits. A total of 4 bytes
             // would look small enough, while the parameter at offset 4096 would lie far outside
             // it.
             std::vector<ComputeShaderCB>& cbs = s.GetConstantBuffers();
             cbs.push_back(cbs[1]);
             cbs[0].byteSize = cbs[1].byteSize = INT_MAX;
             cbs[2].byteSize = 6;
             cbs[0].params[0].offset = 4096;
         }},
    };
    for (const Case& c : cases)
    {
        ComputeShader* shader = MakeCompute();
        c.spoil(*shader);
        LogMessageCapture logged;
        // The shader loaded once in MakeCompute, so this second load must also throw away the
        // records of the first.
        shader->AwakeFromLoad(kDidLoadFromDisk);
        EXPECT_EQ(1u, logged.Count()) << c.what;
        EXPECT_TRUE(shader->GetKernelRecords().empty()) << c.what;
        shader->DispatchComputeShader(0, 1, 1, 1);
        const float value = 1;
        shader->SetValueParam(Name("_Value"), 4, &value);
        EXPECT_EQ(0u, shader->GetDirtyMask()) << c.what;
    }
    EXPECT_TRUE(compute.dispatched.empty());
}

TEST_F(ComputeShaderTest, ValueWritesNearTheTopOfIntDoNotWrap)
{
    ComputeShader* shader = MakeCompute();
    // 60 + INT_MAX overflows a 32-bit int to a negative number, which would pass a plain check
    // against 64. The write has to be refused before anything is copied, as the source holds only
    // 8 bytes.
    shader->GetConstantBuffers()[0].params[1].offset = 60;
    shader->AwakeFromLoad(kDidLoadFromDisk);
    const uint8_t bytes[8] = {};
    shader->SetValueParam(Name("_Late"), INT_MAX, bytes);
    EXPECT_EQ(0u, shader->GetDirtyMask());
}

TEST_F(ComputeShaderTest, StoredComputeShaderRoundTrips)
{
    ComputeShader* shader = MakeCompute();
    const Bytes stored = WriteStored(*shader);
    ComputeShader* read = Make<ComputeShader>();
    EXPECT_EQ(stored.size(), ReadStored<false>(*read, stored));
    read->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(1, read->FindKernel(Name("Other")));
    EXPECT_EQ(stored, WriteStored(*read));
    TypeTree tree;
    BuildTypeTree(*shader, tree);
    EXPECT_NE(std::string::npos, DescribeTree(tree).find("data ComputeShaderKernel"));
    ComputeShader* safe = Make<ComputeShader>();
    ReadSafe(*safe, tree, stored);
    EXPECT_EQ(stored, WriteStored(*safe));

    // Cuts the data at every fifth length from zero up. Whether a partial description logs
    // anything is not checked; loading it must return and leave no more than the three kernels
    // stored.
    for (size_t cut = 0; cut < stored.size(); cut += 5)
    {
        LogMessageCapture logged;
        ComputeShader* partial = Make<ComputeShader>();
        ReadStored<false>(*partial, Bytes(stored.begin(), stored.begin() + long(cut)));
        partial->AwakeFromLoad(kDidLoadFromDisk);
        EXPECT_LE(partial->GetKernels().size(), 3u);
    }
}

TEST_F(ComputeShaderTest, BuffersUploadWholeElementsAndCopyCountsOnlyWithACounter)
{
    // Both hold 4 elements of 4 bytes, 16 in all; only the second has a counter.
    ComputeBuffer buffer(4, 4, 0);
    ComputeBuffer counted(4, 4, 2);
    uint8_t data[100] = {};
    buffer.SetData(data, 10);
    buffer.SetData(data, 100);
    buffer.SetData(data, 0);
    // 10 bytes round down to two whole elements, 8; 100 are held to the buffer's 16; 0 uploads
    // nothing.
    EXPECT_EQ((std::vector<size_t>{8, 16}), compute.uploaded);
    ComputeBuffer::CopyCount(&buffer, &counted, 0);
    // The source is what needs the counter: one in the destination alone copies nothing.
    EXPECT_EQ(0, compute.copies);
    ComputeBuffer::CopyCount(&counted, &buffer, 0);
    EXPECT_EQ(1, compute.copies);

    ComputeBuffer::UnloadAllFromGfxDevice();
    // Unloading zeroes the handle while the object lives on; reloading gives each buffer one of
    // its own again.
    EXPECT_EQ(0u, buffer.GetBufferHandle());
    ComputeBuffer::ReloadAllToGfxDevice();
    EXPECT_NE(0u, buffer.GetBufferHandle());
    EXPECT_NE(buffer.GetBufferHandle(), counted.GetBufferHandle());
}
