#pragma once
// What the render loop benchmarks share: objects made as code makes them, the
// GL device on EGL, a camera into a target texture and quads of one material.
#include "Runtime/Camera/Camera.h"
#include "Runtime/Filters/Tests/TestRenderer.h"
#include "Runtime/GfxDevice/opengl/GLContext.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Graphics/Textures/RenderTexture.h"
#include "Runtime/Graphics/Transform/Tests/SceneTestSupport.h"
#include "Runtime/Shaders/Assets/Material.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "External/tessaline/Library/Tessaline.h"

template<class T> T* Produce()
{
    T* object = static_cast<T*>(Object::Produce(T::GetClassIDStatic(), 0, kMemBaseObject, kCreateObjectDefault));
    object->Reset();
    return object;
}

inline Shader* ShaderFromText(const char* text)
{
    Shader* shader = Produce<Shader>();
    shader->SetScript(text);
    return shader;
}

// The test scene and the GL device with a magenta error shader; false where
// EGL gives no context.
inline bool StartBenchGLDevice()
{
    if (!GetMasterGraphicsContext().IsValid())
        return false;
    StartSceneForTests();
    GfxDeviceGL* device = CreateGLGfxDevice();
    if (device == nullptr)
        return false;
    SetGfxDevice(device);
    SetRealGfxDevice(device);
    Tessaline::InitTessaline();
    Shader::UseAsDefault(ShaderFromText(R"(Shader "Hidden/InternalErrorShader" { SubShader { Pass { Color (1,0,1,1) } } })"));
    return true;
}

// A camera at the origin looking along +z into the target.
inline Camera* NewBenchCamera(RenderTexture* target)
{
    Tovix::GameObject& cameraObject = NewGameObject("Camera");
    Camera* camera = Produce<Camera>();
    cameraObject.AddComponentInternal(camera);
    camera->AwakeFromLoad(kDefaultAwakeFromLoad);
    camera->SetTargetTexture(target);
    return camera;
}

// A 0.2 x 0.2 quad of the material at the position.
inline TestRenderer* NewBenchQuad(Tovix::Material* material, const Vector3f& position)
{
    Tovix::GameObject& go = NewGameObject("Quad");
    TestRenderer* renderer = static_cast<TestRenderer*>(
        Object::AllocateAndAssignInstanceID(ProduceObjectOfType<TestRenderer>(kMemBaseObject, kCreateObjectDefault)));
    go.AddComponentInternal(renderer);
    renderer->AwakeFromLoad(kDefaultAwakeFromLoad);
    renderer->SetMaterialCount(1);
    renderer->SetMaterial(PPtr<Tovix::Material>(material), 0);
    renderer->SetLocalBounds(AABB(Vector3f(0, 0, 0), Vector3f(0.1f, 0.1f, 0.01f)));
    go.GetTransform().SetPosition(position);
    return renderer;
}
