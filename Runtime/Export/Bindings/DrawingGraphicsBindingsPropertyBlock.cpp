// Internal calls of TovixEngine.MaterialPropertyBlock. A script block owns one
// native block through the pointer field of its managed object; property
// names arrive as interned property IDs.
//
// The finaliser thread disposes of a block while the main thread may still
// hold other blocks, so DestroyBlock takes the pointer out of the field with
// one atomic exchange: a second dispose finds null and does nothing, and any
// later call raises "GetRef" instead of touching freed memory.
#include "Runtime/Export/BindingSupport/BindingFrame.h"
#include "Runtime/Export/Bindings/DrawingGraphicsBindings.h"
#include "Runtime/Export/Bindings/PropertyIDArgument.h"
#include "Runtime/Export/BindingSupport/InternalCallRegistration.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/Graphics/Textures/Texture.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Scripting/ScriptArgumentChecks.h"
#include "Runtime/Utilities/LogAssert.h"

#include <atomic>
#include <cstddef>

namespace
{
// The native record behind a script block. The block comes first, so that
// the field read as a MaterialPropertyBlock pointer (by the renderer and
// drawing calls) sees the block itself.
struct ScriptingPropertyBlock
{
    MaterialPropertyBlock block;
    std::atomic<int> refCount{1};
};
static_assert(offsetof(ScriptingPropertyBlock, block) == 0, "the pointer field is read as the block");

typedef ScriptingObjectWithIntPtrField<MaterialPropertyBlock> BlockArg;
typedef ReadOnlyScriptingObjectOfType<Tovix::Texture> TextureArg;

void Release(ScriptingPropertyBlock* record)
{
    // A full barrier: the release that reaches 0 sees every write made before the others.
    if (record->refCount.fetch_sub(1) == 1)
        delete record;
}

void MaterialPropertyBlock_CUSTOM_InitBlock(BlockArg self)
{
    TOVIX_BINDING_MAIN_THREAD("InitBlock");
    if (self.IsNull())
        return;
    void* replaced = ExchangeScriptingIntPtrField(self.GetScriptingObject(), new ScriptingPropertyBlock());
    if (replaced != nullptr)
        Release(static_cast<ScriptingPropertyBlock*>(replaced));
}

// No main-thread check: the finaliser calls it.
void MaterialPropertyBlock_CUSTOM_DestroyBlock(BlockArg self)
{
    if (self.IsNull())
        return;
    if (void* record = ExchangeScriptingIntPtrField(self.GetScriptingObject(), nullptr))
        Release(static_cast<ScriptingPropertyBlock*>(record));
}

void MaterialPropertyBlock_CUSTOM_SetFloat(BlockArg self, int name, float value)
{
    TOVIX_BINDING_MAIN_THREAD("SetFloat");
    RequirePropertyID("MaterialPropertyBlock.SetFloat", name);
    self.GetRef().ReplacePropertyFloat(name, value);
}

void MaterialPropertyBlock_CUSTOM_INTERNAL_CALL_SetVector(BlockArg self, int name, const Vector4f& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_SetVector");
    RequirePropertyID("MaterialPropertyBlock.SetVector", name);
    self.GetRef().ReplacePropertyVector(name, value);
}

void MaterialPropertyBlock_CUSTOM_INTERNAL_CALL_SetColor(BlockArg self, int name, const ColorRGBAf& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_SetColor");
    RequirePropertyID("MaterialPropertyBlock.SetColor", name);
    // As Material.SetColor: a channel that is not finite blends to NaN in every pixel drawn with it.
    RequireFinite("MaterialPropertyBlock.SetColor", value);
    self.GetRef().ReplacePropertyColor(name, value);
}

void MaterialPropertyBlock_CUSTOM_INTERNAL_CALL_SetMatrix(BlockArg self, int name, const Matrix4x4f& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_SetMatrix");
    RequirePropertyID("MaterialPropertyBlock.SetMatrix", name);
    self.GetRef().ReplacePropertyMatrix(name, value);
}

void MaterialPropertyBlock_CUSTOM_SetTexture(BlockArg self, int name, TextureArg texture)
{
    TOVIX_BINDING_MAIN_THREAD("SetTexture");
    RequirePropertyID("MaterialPropertyBlock.SetTexture", name);
    // The texture is examined first: a null texture on a disposed block only logs.
    Tovix::Texture* tex = texture.GetPtr();
    if (tex == nullptr)
    {
        ErrorString("Invalid argument for SetTexture()");
        return;
    }
    self.GetRef().ReplacePropertyTexture(name, tex->GetDimension(), tex->GetTextureID());
}

void MaterialPropertyBlock_CUSTOM_AddFloat(BlockArg self, int name, float value)
{
    TOVIX_BINDING_MAIN_THREAD("AddFloat");
    RequirePropertyID("MaterialPropertyBlock.AddFloat", name);
    self.GetRef().AddProperty(name, &value, 1, 1, 1);
}

void MaterialPropertyBlock_CUSTOM_INTERNAL_CALL_AddVector(BlockArg self, int name, const Vector4f& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_AddVector");
    RequirePropertyID("MaterialPropertyBlock.AddVector", name);
    self.GetRef().AddProperty(name, value.GetPtr(), 1, 4, 1);
}

void MaterialPropertyBlock_CUSTOM_INTERNAL_CALL_AddColor(BlockArg self, int name, const ColorRGBAf& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_AddColor");
    RequirePropertyID("MaterialPropertyBlock.AddColor", name);
    RequireFinite("MaterialPropertyBlock.AddColor", value);
    self.GetRef().AddPropertyColor(name, value);
}

void MaterialPropertyBlock_CUSTOM_INTERNAL_CALL_AddMatrix(BlockArg self, int name, const Matrix4x4f& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_AddMatrix");
    RequirePropertyID("MaterialPropertyBlock.AddMatrix", name);
    self.GetRef().AddProperty(name, value.GetPtr(), 4, 4, 1);
}

void MaterialPropertyBlock_CUSTOM_AddTexture(BlockArg self, int name, TextureArg texture)
{
    TOVIX_BINDING_MAIN_THREAD("AddTexture");
    RequirePropertyID("MaterialPropertyBlock.AddTexture", name);
    Tovix::Texture* tex = texture.GetPtr();
    if (tex == nullptr)
    {
        ErrorString("Invalid argument for AddTexture()");
        return;
    }
    self.GetRef().AddPropertyTexture(name, tex->GetDimension(), tex->GetTextureID());
}

float MaterialPropertyBlock_CUSTOM_GetFloat(BlockArg self, int name)
{
    TOVIX_BINDING_MAIN_THREAD("GetFloat");
    const float* value = self.GetRef().FindFloat(name);
    return value != nullptr ? *value : 0.0f;
}

void MaterialPropertyBlock_CUSTOM_GetVector(BlockArg self, int name, Vector4f& value)
{
    TOVIX_BINDING_MAIN_THREAD("GetVector");
    const float* found = self.GetRef().FindVector(name);
    value = found != nullptr ? Vector4f(found[0], found[1], found[2], found[3]) : Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
}

void MaterialPropertyBlock_CUSTOM_GetMatrix(BlockArg self, int name, Matrix4x4f& value)
{
    TOVIX_BINDING_MAIN_THREAD("GetMatrix");
    const float* found = self.GetRef().FindMatrix(name);
    value = found != nullptr ? Matrix4x4f(found) : Matrix4x4f::identity;
}

MonoObject* MaterialPropertyBlock_CUSTOM_GetTexture(BlockArg self, int name)
{
    TOVIX_BINDING_MAIN_THREAD("GetTexture");
    const TextureID id = self.GetRef().FindTexture(name);
    if (!id.IsValid())
        return nullptr;
    // A destroyed texture has left the registry: null.
    return Scripting::ScriptingWrapperFor(Tovix::Texture::FindTextureByID(id));
}

void MaterialPropertyBlock_CUSTOM_Clear(BlockArg self)
{
    TOVIX_BINDING_MAIN_THREAD("Clear");
    self.GetRef().Clear();
}

#define TOVIX_MATERIAL_PROPERTY_BLOCK_ICALLS(X)                                                                        \
    X("TovixEngine.MaterialPropertyBlock::InitBlock", MaterialPropertyBlock_CUSTOM_InitBlock)                          \
    X("TovixEngine.MaterialPropertyBlock::DestroyBlock", MaterialPropertyBlock_CUSTOM_DestroyBlock)                    \
    X("TovixEngine.MaterialPropertyBlock::SetFloat", MaterialPropertyBlock_CUSTOM_SetFloat)                            \
    X("TovixEngine.MaterialPropertyBlock::INTERNAL_CALL_SetVector", MaterialPropertyBlock_CUSTOM_INTERNAL_CALL_SetVector) \
    X("TovixEngine.MaterialPropertyBlock::INTERNAL_CALL_SetColor", MaterialPropertyBlock_CUSTOM_INTERNAL_CALL_SetColor)   \
    X("TovixEngine.MaterialPropertyBlock::INTERNAL_CALL_SetMatrix", MaterialPropertyBlock_CUSTOM_INTERNAL_CALL_SetMatrix) \
    X("TovixEngine.MaterialPropertyBlock::SetTexture", MaterialPropertyBlock_CUSTOM_SetTexture)                        \
    X("TovixEngine.MaterialPropertyBlock::AddFloat", MaterialPropertyBlock_CUSTOM_AddFloat)                            \
    X("TovixEngine.MaterialPropertyBlock::INTERNAL_CALL_AddVector", MaterialPropertyBlock_CUSTOM_INTERNAL_CALL_AddVector) \
    X("TovixEngine.MaterialPropertyBlock::INTERNAL_CALL_AddColor", MaterialPropertyBlock_CUSTOM_INTERNAL_CALL_AddColor)   \
    X("TovixEngine.MaterialPropertyBlock::INTERNAL_CALL_AddMatrix", MaterialPropertyBlock_CUSTOM_INTERNAL_CALL_AddMatrix) \
    X("TovixEngine.MaterialPropertyBlock::AddTexture", MaterialPropertyBlock_CUSTOM_AddTexture)                        \
    X("TovixEngine.MaterialPropertyBlock::GetFloat", MaterialPropertyBlock_CUSTOM_GetFloat)                            \
    X("TovixEngine.MaterialPropertyBlock::GetVector", MaterialPropertyBlock_CUSTOM_GetVector)                          \
    X("TovixEngine.MaterialPropertyBlock::GetMatrix", MaterialPropertyBlock_CUSTOM_GetMatrix)                          \
    X("TovixEngine.MaterialPropertyBlock::GetTexture", MaterialPropertyBlock_CUSTOM_GetTexture)                        \
    X("TovixEngine.MaterialPropertyBlock::Clear", MaterialPropertyBlock_CUSTOM_Clear)

TOVIX_ICALL_TABLES(MaterialPropertyBlockBindings, TOVIX_MATERIAL_PROPERTY_BLOCK_ICALLS)
} // namespace

void RegisterMaterialPropertyBlockCalls()
{
    RegisterMaterialPropertyBlockBindingsTable();
}
