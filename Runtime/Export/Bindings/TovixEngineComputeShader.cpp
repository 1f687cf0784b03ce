// Internal calls of TovixEngine.ComputeShader and TovixEngine.ComputeBuffer.
// Names become property names first; kernel indices pass on unchecked (the
// shader ignores those it does not have). A compute buffer is the native
// record behind the managed object's pointer field: DestroyBuffer swaps the
// field to null, so a destroyed buffer raises "GetRef" and is freed once.
#include "Runtime/Export/BindingSupport/BindingFrame.h"
#include "Runtime/Export/BindingSupport/InternalCallRegistration.h"
#include "Runtime/Export/RegisterAllInternalCalls.h"
#include "Runtime/Graphics/Textures/Texture.h"
#include "Runtime/Misc/Strings/ScriptingStringToProperty.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/Scripting_Mono.h"
#include "Runtime/Shaders/Assets/ComputeShader.h"

#include <algorithm>
#include <mono/metadata/object.h>

namespace
{
typedef ReadOnlyScriptingObjectOfType<ComputeShader> ComputeShaderArg;
typedef ReadOnlyScriptingObjectOfType<Tovix::Texture> TextureArg;
// A buffer is reached through the pointer field of its managed object, not resolved like the
// shader and the texture. That is why the calls below use its own GetRef or GetPtr instead of
// GetRefOrRaise.
typedef ScriptingObjectWithIntPtrField<ComputeBuffer> ComputeBufferArg;

// Turns a script's name into the index under which the shader looks it up. Kernel names take the
// same path as parameter names.
Tessaline::FastPropertyName PropertyOf(ICallString name)
{
    Tessaline::FastPropertyName property;
    property.index = ScriptingStringToProperty(name.GetScriptingString());
    return property;
}

// length x elementSize, but never more than the array holds: the size comes
// from the caller and must not carry a copy past the array's end.
size_t ArrayBytes(MonoArray* array, int elementSize)
{
    const size_t length = size_t(scripting_array_length_safe(array));
    // Leaving early for an empty array also keeps a null one away from the class lookup below. A
    // negative element size would become a huge number in size_t, so it counts as no data.
    if (length == 0 || elementSize <= 0)
        return 0;
    // The true element size comes from the array's own class. Ten floats with a claimed size of 16
    // give min(160, 40) = 40 bytes; with a claimed size of 2 they give 20.
    const size_t stored = length * size_t(mono_array_element_size(mono_object_get_class(reinterpret_cast<MonoObject*>(array))));
    return std::min(length * size_t(elementSize), stored);
}

// Yields the address of the array's own storage, not of a copy, so writing through it changes the
// script's array. For an empty or null array the null pointer goes together with the zero that
// ArrayBytes returns.
void* ArrayStart(MonoArray* array, int elementSize)
{
    if (scripting_array_length_safe(array) == 0)
        return nullptr;
    return scripting_array_element_ptr(array, 0, elementSize);
}

// ---- ComputeShader

int ComputeShader_CUSTOM_FindKernel(ComputeShaderArg self, ICallString name)
{
    TOVIX_BINDING_MAIN_THREAD("FindKernel");
    // The name is converted before the shader is resolved, an order that the parameter setters
    // below share.
    const Tessaline::FastPropertyName kernel = PropertyOf(name);
    return GetRefOrRaise(self).FindKernel(kernel);
}

void ComputeShader_CUSTOM_SetFloat(ComputeShaderArg self, ICallString name, float value)
{
    TOVIX_BINDING_MAIN_THREAD("SetFloat");
    const Tessaline::FastPropertyName property = PropertyOf(name);
    // Passes the address of a parameter of this function, which is gone after the return: the
    // shader has to take the four bytes during the call.
    GetRefOrRaise(self).SetValueParam(property, int(sizeof(value)), &value);
}

void ComputeShader_CUSTOM_SetInt(ComputeShaderArg self, ICallString name, int value)
{
    TOVIX_BINDING_MAIN_THREAD("SetInt");
    const Tessaline::FastPropertyName property = PropertyOf(name);
    // The same call as for a float, with a size and raw bytes. Nothing in it says that the value
    // is an integer, so the bits arrive unconverted.
    GetRefOrRaise(self).SetValueParam(property, int(sizeof(value)), &value);
}

void ComputeShader_CUSTOM_INTERNAL_CALL_SetVector(ComputeShaderArg self, ICallString name, const Vector4f& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_SetVector");
    const Tessaline::FastPropertyName property = PropertyOf(name);
    // For a reference, sizeof gives the size of the vector and not of a pointer, so all of its
    // components are passed.
    GetRefOrRaise(self).SetValueParam(property, int(sizeof(value)), &value);
}

// Four bytes per element, from element 0; null counts as empty.
void SetValues(ComputeShaderArg self, ICallString name, MonoArray* values)
{
    const Tessaline::FastPropertyName property = PropertyOf(name);
    // Three values give 12 bytes. Count and pointer are worked out from the same array with the
    // same element size and have to stay in step.
    const int byteCount = int(ArrayBytes(values, 4));
    const void* data = ArrayStart(values, 4);
    GetRefOrRaise(self).SetValueParam(property, byteCount, data);
}

void ComputeShader_CUSTOM_Internal_SetFloats(ComputeShaderArg self, ICallString name, MonoArray* values)
{
    TOVIX_BINDING_MAIN_THREAD("Internal_SetFloats");
    // Floats and ints share one body because both take four bytes. The thread check stays out
    // here, where the name of the called member is known.
    SetValues(self, name, values);
}

void ComputeShader_CUSTOM_Internal_SetInts(ComputeShaderArg self, ICallString name, MonoArray* values)
{
    TOVIX_BINDING_MAIN_THREAD("Internal_SetInts");
    SetValues(self, name, values);
}

void ComputeShader_CUSTOM_SetTexture(ComputeShaderArg self, int kernelIndex, ICallString name, TextureArg texture)
{
    TOVIX_BINDING_MAIN_THREAD("SetTexture");
    const Tessaline::FastPropertyName property = PropertyOf(name);
    // The texture is resolved before the shader, so if both are missing the texture's error is the
    // one raised. What goes on to the shader is the texture's ID, not the object.
    const Tovix::Texture& tex = GetRefOrRaise(texture);
    GetRefOrRaise(self).SetTextureParam(unsigned(kernelIndex), property, tex.GetUnscaledTextureID());
}

void ComputeShader_CUSTOM_SetBuffer(ComputeShaderArg self, int kernelIndex, ICallString name, ComputeBufferArg buffer)
{
    TOVIX_BINDING_MAIN_THREAD("SetBuffer");
    const Tessaline::FastPropertyName property = PropertyOf(name);
    ComputeShader& shader = GetRefOrRaise(self);
    // A destroyed buffer raises in GetRef, before the shader is changed. A kernel index of -1
    // becomes 4294967295 in the cast, an index the shader does not have and therefore ignores.
    shader.SetBufferParam(unsigned(kernelIndex), property, buffer.GetRef().GetBufferHandle());
}

void ComputeShader_CUSTOM_Dispatch(ComputeShaderArg self, int kernelIndex, int threadsX, int threadsY, int threadsZ)
{
    TOVIX_BINDING_MAIN_THREAD("Dispatch");
    GetRefOrRaise(self).DispatchComputeShader(unsigned(kernelIndex), threadsX, threadsY, threadsZ);
}

// ---- ComputeBuffer

void ComputeBuffer_CUSTOM_InitBuffer(MonoObject* self, int count, int stride, int type)
{
    TOVIX_BINDING_MAIN_THREAD("InitBuffer");
    // This test and the next one come before the new: an exception raised after it would leave a
    // native buffer that no managed object points to.
    if (self == nullptr)
        Scripting::RaiseNullException("GetRef");
    // A negative count or stride would be stored as a huge unsigned one and
    // read back negative: no buffer is made.
    if (count < 0 || stride < 0)
        Scripting::RaiseArgumentException("A compute buffer's count (%d) and stride (%d) cannot be negative", count, stride);
    ComputeBuffer* buffer = new ComputeBuffer(uint32_t(count), uint32_t(stride), uint32_t(type));
    // A buffer made twice on one object frees the first one.
    delete static_cast<ComputeBuffer*>(ExchangeScriptingIntPtrField(self, buffer));
}

void ComputeBuffer_CUSTOM_DestroyBuffer(MonoObject* self)
{
    TOVIX_BINDING_MAIN_THREAD("DestroyBuffer");
    // The field is cleared before the buffer is freed, so it does not hold a dangling pointer. A
    // second call gets null back from the exchange, and deleting null does nothing.
    delete static_cast<ComputeBuffer*>(ExchangeScriptingIntPtrField(self, nullptr));
}

int ComputeBuffer_Get_Custom_PropCount(ComputeBufferArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_count");
    // The cast back to int keeps the value, because InitBuffer turns negative counts away before
    // they are stored as unsigned. The same holds for the stride.
    return int(self.GetRef().GetCount());
}

int ComputeBuffer_Get_Custom_PropStride(ComputeBufferArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_stride");
    return int(self.GetRef().GetStride());
}

void ComputeBuffer_CUSTOM_InternalSetData(ComputeBufferArg self, MonoArray* data, int elementSize)
{
    TOVIX_BINDING_MAIN_THREAD("InternalSetData");
    ComputeBuffer& buffer = self.GetRef();
    // Five elements of 12 bytes pass 60 bytes. The buffer is resolved first, so a destroyed one
    // raises even when the array is null or empty.
    buffer.SetData(ArrayStart(data, elementSize), ArrayBytes(data, elementSize));
}

void ComputeBuffer_CUSTOM_InternalGetData(ComputeBufferArg self, MonoArray* data, int elementSize)
{
    TOVIX_BINDING_MAIN_THREAD("InternalGetData");
    ComputeBuffer& buffer = self.GetRef();
    // Here the buffer writes into the script's array, so the limit in ArrayBytes is what keeps an
    // overstated element size from overwriting managed memory behind it.
    buffer.GetData(ArrayStart(data, elementSize), ArrayBytes(data, elementSize));
}

void ComputeBuffer_CUSTOM_CopyCount(ComputeBufferArg source, ComputeBufferArg dest, int destOffset)
{
    TOVIX_BINDING_MAIN_THREAD("CopyCount");
    // Uses GetPtr where the other calls use GetRef, so a destroyed buffer does not raise here but
    // reaches CopyCount as a null pointer.
    ComputeBuffer::CopyCount(source.GetPtr(), dest.GetPtr(), uint32_t(destOffset));
}

// Each line ties a managed name to a function above. A new call needs a line here, with the string
// spelled just as the managed class declares it.
#define TOVIX_COMPUTE_ICALLS(X)                                                                   \
    X("TovixEngine.ComputeShader::FindKernel", ComputeShader_CUSTOM_FindKernel)                   \
    X("TovixEngine.ComputeShader::SetFloat", ComputeShader_CUSTOM_SetFloat)                       \
    X("TovixEngine.ComputeShader::SetInt", ComputeShader_CUSTOM_SetInt)                           \
    X("TovixEngine.ComputeShader::INTERNAL_CALL_SetVector", ComputeShader_CUSTOM_INTERNAL_CALL_SetVector) \
    X("TovixEngine.ComputeShader::Internal_SetFloats", ComputeShader_CUSTOM_Internal_SetFloats)   \
    X("TovixEngine.ComputeShader::Internal_SetInts", ComputeShader_CUSTOM_Internal_SetInts)       \
    X("TovixEngine.ComputeShader::SetTexture", ComputeShader_CUSTOM_SetTexture)                   \
    X("TovixEngine.ComputeShader::SetBuffer", ComputeShader_CUSTOM_SetBuffer)                     \
    X("TovixEngine.ComputeShader::Dispatch", ComputeShader_CUSTOM_Dispatch)                       \
    X("TovixEngine.ComputeBuffer::InitBuffer", ComputeBuffer_CUSTOM_InitBuffer)                   \
    X("TovixEngine.ComputeBuffer::DestroyBuffer", ComputeBuffer_CUSTOM_DestroyBuffer)             \
    X("TovixEngine.ComputeBuffer::get_count", ComputeBuffer_Get_Custom_PropCount)                 \
    X("TovixEngine.ComputeBuffer::get_stride", ComputeBuffer_Get_Custom_PropStride)               \
    X("TovixEngine.ComputeBuffer::InternalSetData", ComputeBuffer_CUSTOM_InternalSetData)         \
    X("TovixEngine.ComputeBuffer::InternalGetData", ComputeBuffer_CUSTOM_InternalGetData)         \
    X("TovixEngine.ComputeBuffer::CopyCount", ComputeBuffer_CUSTOM_CopyCount)

TOVIX_ICALL_TABLES(TovixEngineComputeShader, TOVIX_COMPUTE_ICALLS)
} // namespace

// Makes both classes known to the scripting runtime in one step, as they share a single table.
void ExportTovixEngineComputeShader()
{
    RegisterTovixEngineComputeShaderTable();
}
