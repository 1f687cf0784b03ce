// Internal calls of TovixEngine.GL: the device's immediate mode, its world,
// view and projection matrices with the scripts' save stacks, viewport,
// clears, wireframe, sRGB writing, back-face reversal, state reset and the
// native plug-ins' events.
//
// The three save stacks are shared by every script for the program's life.
// A push saves view, world and projection; a pop restores all three.
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtility/CameraUtil.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/Export/BindingSupport/BindingFrame.h"
#include "Runtime/Export/Bindings/DrawingGraphicsBindings.h"
#include "Runtime/Export/BindingSupport/InternalCallRegistration.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/MatrixStack.h"
#include "Runtime/Graphics/GraphicsHelper.h"
#include "Runtime/Graphics/Screen/ScreenManager.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Math/FiniteChecks.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Scripting/Scripting_Mono.h"

namespace
{
typedef ReadOnlyScriptingObjectOfType<Camera> CameraArg;

MatrixStack g_WorldMatrixStack;
MatrixStack g_ViewMatrixStack;
MatrixStack g_ProjectionMatrixStack;

// The managed mode constants are the OpenGL primitive numbers.
enum
{
    kGLLines = 1,
    kGLTriangles = 4,
    kGLTriangleStrip = 5,
    kGLQuads = 7
};

void GL_CUSTOM_Vertex3(float x, float y, float z)
{
    TOVIX_BINDING_MAIN_THREAD("Vertex3");
    GetGfxDevice().ImmediateVertex(x, y, z);
}

void GL_CUSTOM_INTERNAL_CALL_Vertex(const Vector3f& v)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_Vertex");
    GetGfxDevice().ImmediateVertex(v.x, v.y, v.z);
}

void GL_CUSTOM_INTERNAL_CALL_Color(const ColorRGBAf& c)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_Color");
    GetGfxDevice().ImmediateColor(c.r, c.g, c.b, c.a);
}

void GL_CUSTOM_INTERNAL_CALL_TexCoord(const Vector3f& v)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_TexCoord");
    GetGfxDevice().ImmediateTexCoordAll(v.x, v.y, v.z);
}

void GL_CUSTOM_TexCoord2(float x, float y)
{
    TOVIX_BINDING_MAIN_THREAD("TexCoord2");
    GetGfxDevice().ImmediateTexCoordAll(x, y, 0.0f);
}

void GL_CUSTOM_TexCoord3(float x, float y, float z)
{
    TOVIX_BINDING_MAIN_THREAD("TexCoord3");
    GetGfxDevice().ImmediateTexCoordAll(x, y, z);
}

void GL_CUSTOM_MultiTexCoord2(int unit, float x, float y)
{
    TOVIX_BINDING_MAIN_THREAD("MultiTexCoord2");
    GetGfxDevice().ImmediateTexCoord(unit, x, y, 0.0f);
}

void GL_CUSTOM_MultiTexCoord3(int unit, float x, float y, float z)
{
    TOVIX_BINDING_MAIN_THREAD("MultiTexCoord3");
    GetGfxDevice().ImmediateTexCoord(unit, x, y, z);
}

void GL_CUSTOM_INTERNAL_CALL_MultiTexCoord(int unit, const Vector3f& v)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_MultiTexCoord");
    GetGfxDevice().ImmediateTexCoord(unit, v.x, v.y, v.z);
}

void GL_CUSTOM_Begin(int mode)
{
    TOVIX_BINDING_MAIN_THREAD("Begin");
    GfxPrimitiveType primitive;
    switch (mode)
    {
        case kGLLines: primitive = kPrimitiveLines; break;
        case kGLTriangles: primitive = kPrimitiveTriangles; break;
        case kGLTriangleStrip: primitive = kPrimitiveTriangleStrip; break;
        case kGLQuads: primitive = kPrimitiveQuads; break;
        default: Scripting::RaiseMonoException("Invalid mode for GL.Begin");
    }
    GetGfxDevice().ImmediateBegin(primitive);
}

void GL_CUSTOM_End()
{
    TOVIX_BINDING_MAIN_THREAD("End");
    GetGfxDevice().ImmediateEnd();
    gpu_time_sample();
}

void GL_CUSTOM_LoadOrtho()
{
    TOVIX_BINDING_MAIN_THREAD("LoadOrtho");
    LoadFullScreenOrthoMatrix(-1.0f, 100.0f, false, GetGfxDevice());
}

void GL_CUSTOM_LoadPixelMatrix()
{
    TOVIX_BINDING_MAIN_THREAD("LoadPixelMatrix");
    RenderManager* manager = GetRenderManagerPtr();
    Camera* camera = manager != nullptr ? manager->GetCurrentCameraPtr() : nullptr;
    if (camera == nullptr)
        return;
    LoadPixelMatrix(camera->GetCameraRect(true), GetGfxDevice(), true, true);
}

void GL_CUSTOM_LoadPixelMatrixArgs(float left, float right, float bottom, float top)
{
    TOVIX_BINDING_MAIN_THREAD("LoadPixelMatrixArgs");
    LoadPixelMatrix(Rectf(left, bottom, right - left, top - bottom), GetGfxDevice(), true, true);
}

void GL_CUSTOM_INTERNAL_CALL_Viewport(const Rectf& pixelRect)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_Viewport");
    ScreenManager* screen = GetScreenManagerPtr();
    SetGLViewport(GetGfxDevice(), pixelRect, screen != nullptr ? screen->GetHeight() : 0);
}

// The device keeps a matrix that is not finite for every later draw, and its
// inverse for lighting: refused, the old matrix kept.
void RequireFiniteMatrix(const char* member, const Matrix4x4f& matrix)
{
    if (!AllFinite(matrix.GetPtr(), 16))
        Scripting::RaiseArgumentException("%s: the value must be finite (not NaN or infinite)", member);
}

// The model-view the device draws with is the view times the world matrix:
// finite matrices whose product overflows are refused as well.
void RequireFiniteModelView(const char* member, const Matrix4x4f& view, const Matrix4x4f& world)
{
    Matrix4x4f product;
    MultiplyMatrices4x4(&view, &world, &product);
    if (!AllFinite(product.GetPtr(), 16))
        Scripting::RaiseArgumentException("%s: the model-view matrix it makes must be finite (it overflows)", member);
}

void GL_CUSTOM_INTERNAL_CALL_LoadProjectionMatrix(const Matrix4x4f& matrix)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_LoadProjectionMatrix");
    RequireFiniteMatrix("GL.LoadProjectionMatrix", matrix);
    GetGfxDevice().SetProjectionMatrix(matrix);
}

// Only the view: world and projection stay.
void GL_CUSTOM_LoadIdentity()
{
    TOVIX_BINDING_MAIN_THREAD("LoadIdentity");
    GetGfxDevice().SetViewMatrix(Matrix4x4f::identity.GetPtr());
}

void GL_CUSTOM_INTERNAL_get_modelview(Matrix4x4f& result)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_modelview");
    GetGfxDevice().GetMatrix(result.GetPtr());
}

void GL_CUSTOM_INTERNAL_set_modelview(const Matrix4x4f& matrix)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_set_modelview");
    RequireFiniteMatrix("GL.modelview", matrix);
    RequireFiniteModelView("GL.modelview", matrix, GetGfxDevice().GetWorldMatrix());
    GetGfxDevice().SetViewMatrix(matrix.GetPtr());
}

void GL_CUSTOM_INTERNAL_CALL_MultMatrix(const Matrix4x4f& matrix)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_MultMatrix");
    RequireFiniteMatrix("GL.MultMatrix", matrix);
    RequireFiniteModelView("GL.MultMatrix", GetGfxDevice().GetViewMatrix(), matrix);
    GetGfxDevice().SetWorldMatrix(matrix.GetPtr());
}

void PushDeviceMatrices()
{
    GfxDevice& device = GetGfxDevice();
    g_ViewMatrixStack.Push(device.GetViewMatrix().GetPtr());
    g_WorldMatrixStack.Push(device.GetWorldMatrix().GetPtr());
    g_ProjectionMatrixStack.Push(device.GetProjectionMatrix().GetPtr());
}

void PopDeviceMatrices()
{
    g_WorldMatrixStack.Pop();
    g_ViewMatrixStack.Pop();
    g_ProjectionMatrixStack.Pop();
    GfxDevice& device = GetGfxDevice();
    device.SetViewMatrix(g_ViewMatrixStack.GetMatrix().GetPtr());
    device.SetWorldMatrix(g_WorldMatrixStack.GetMatrix().GetPtr());
    device.SetProjectionMatrix(g_ProjectionMatrixStack.GetMatrix());
}

void GL_CUSTOM_PushMatrix()
{
    TOVIX_BINDING_MAIN_THREAD("PushMatrix");
    PushDeviceMatrices();
}

void GL_CUSTOM_PopMatrix()
{
    TOVIX_BINDING_MAIN_THREAD("PopMatrix");
    PopDeviceMatrices();
}

void GL_CUSTOM_INTERNAL_CALL_GetGPUProjectionMatrix(const Matrix4x4f& projection, ScriptingBool renderIntoTexture,
                                                    Matrix4x4f& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_GetGPUProjectionMatrix");
    const GfxDevice& device = GetGfxDevice();
    const bool openGL = device.UsesOpenGLTextureCoords();
    Matrix4x4f result = projection;
    CalculateDeviceProjectionMatrix(result, openGL, !openGL && renderIntoTexture != 0);
    value = result;
}

ScriptingBool GL_Get_Custom_PropWireframe()
{
    TOVIX_BINDING_MAIN_THREAD("get_wireframe");
    return GetGfxDevice().GetWireframe();
}

void GL_Set_Custom_PropWireframe(ScriptingBool value)
{
    TOVIX_BINDING_MAIN_THREAD("set_wireframe");
    GetGfxDevice().SetWireframe(value != 0);
}

ScriptingBool GL_Get_Custom_PropSRGBWrite()
{
    TOVIX_BINDING_MAIN_THREAD("get_sRGBWrite");
    return GetGfxDevice().GetSRGBWrite();
}

void GL_Set_Custom_PropSRGBWrite(ScriptingBool value)
{
    TOVIX_BINDING_MAIN_THREAD("set_sRGBWrite");
    GetGfxDevice().SetSRGBWrite(value != 0);
}

void GL_CUSTOM_SetRevertBackfacing(ScriptingBool revertBackFaces)
{
    TOVIX_BINDING_MAIN_THREAD("SetRevertBackfacing");
    GetGfxDevice().SetUserBackfaceMode(revertBackFaces != 0);
}

void GL_CUSTOM_INTERNAL_CALL_Internal_Clear(ScriptingBool clearDepth, ScriptingBool clearColor, const ColorRGBAf& backgroundColor,
                                            float depth)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_Internal_Clear");
    unsigned flags = 0;
    if (clearColor != 0)
        flags |= kGfxClearColor;
    if (clearDepth != 0)
        flags |= kGfxClearDepthStencil;
    GraphicsHelper::Clear(flags, backgroundColor.GetPtr(), depth, 0);
    gpu_time_sample();
}

void GL_CUSTOM_ClearWithSkybox(ScriptingBool clearDepth, CameraArg camera)
{
    TOVIX_BINDING_MAIN_THREAD("ClearWithSkybox");
    ClearWithSkybox(clearDepth != 0, camera.GetPtr());
}

// The matrices survive the state reset.
void GL_CUSTOM_InvalidateState()
{
    TOVIX_BINDING_MAIN_THREAD("InvalidateState");
    PushDeviceMatrices();
    GetGfxDevice().InvalidateState();
    PopDeviceMatrices();
}

void GL_CUSTOM_IssuePluginEvent(int eventID)
{
    TOVIX_BINDING_MAIN_THREAD("IssuePluginEvent");
    GetGfxDevice().InsertCustomMarker(eventID);
}

#define TOVIX_GL_ICALLS(X)                                                                                  \
    X("TovixEngine.GL::Vertex3", GL_CUSTOM_Vertex3)                                                         \
    X("TovixEngine.GL::INTERNAL_CALL_Vertex", GL_CUSTOM_INTERNAL_CALL_Vertex)                               \
    X("TovixEngine.GL::INTERNAL_CALL_Color", GL_CUSTOM_INTERNAL_CALL_Color)                                 \
    X("TovixEngine.GL::INTERNAL_CALL_TexCoord", GL_CUSTOM_INTERNAL_CALL_TexCoord)                           \
    X("TovixEngine.GL::TexCoord2", GL_CUSTOM_TexCoord2)                                                     \
    X("TovixEngine.GL::TexCoord3", GL_CUSTOM_TexCoord3)                                                     \
    X("TovixEngine.GL::MultiTexCoord2", GL_CUSTOM_MultiTexCoord2)                                           \
    X("TovixEngine.GL::MultiTexCoord3", GL_CUSTOM_MultiTexCoord3)                                           \
    X("TovixEngine.GL::INTERNAL_CALL_MultiTexCoord", GL_CUSTOM_INTERNAL_CALL_MultiTexCoord)                 \
    X("TovixEngine.GL::Begin", GL_CUSTOM_Begin)                                                             \
    X("TovixEngine.GL::End", GL_CUSTOM_End)                                                                 \
    X("TovixEngine.GL::LoadOrtho", GL_CUSTOM_LoadOrtho)                                                     \
    X("TovixEngine.GL::LoadPixelMatrix", GL_CUSTOM_LoadPixelMatrix)                                         \
    X("TovixEngine.GL::LoadPixelMatrixArgs", GL_CUSTOM_LoadPixelMatrixArgs)                                 \
    X("TovixEngine.GL::INTERNAL_CALL_Viewport", GL_CUSTOM_INTERNAL_CALL_Viewport)                           \
    X("TovixEngine.GL::INTERNAL_CALL_LoadProjectionMatrix", GL_CUSTOM_INTERNAL_CALL_LoadProjectionMatrix)   \
    X("TovixEngine.GL::LoadIdentity", GL_CUSTOM_LoadIdentity)                                               \
    X("TovixEngine.GL::INTERNAL_get_modelview", GL_CUSTOM_INTERNAL_get_modelview)                           \
    X("TovixEngine.GL::INTERNAL_set_modelview", GL_CUSTOM_INTERNAL_set_modelview)                           \
    X("TovixEngine.GL::INTERNAL_CALL_MultMatrix", GL_CUSTOM_INTERNAL_CALL_MultMatrix)                       \
    X("TovixEngine.GL::PushMatrix", GL_CUSTOM_PushMatrix)                                                   \
    X("TovixEngine.GL::PopMatrix", GL_CUSTOM_PopMatrix)                                                     \
    X("TovixEngine.GL::INTERNAL_CALL_GetGPUProjectionMatrix", GL_CUSTOM_INTERNAL_CALL_GetGPUProjectionMatrix) \
    X("TovixEngine.GL::get_wireframe", GL_Get_Custom_PropWireframe)                                         \
    X("TovixEngine.GL::set_wireframe", GL_Set_Custom_PropWireframe)                                         \
    X("TovixEngine.GL::get_sRGBWrite", GL_Get_Custom_PropSRGBWrite)                                         \
    X("TovixEngine.GL::set_sRGBWrite", GL_Set_Custom_PropSRGBWrite)                                         \
    X("TovixEngine.GL::SetRevertBackfacing", GL_CUSTOM_SetRevertBackfacing)                                 \
    X("TovixEngine.GL::INTERNAL_CALL_Internal_Clear", GL_CUSTOM_INTERNAL_CALL_Internal_Clear)               \
    X("TovixEngine.GL::ClearWithSkybox", GL_CUSTOM_ClearWithSkybox)                                         \
    X("TovixEngine.GL::InvalidateState", GL_CUSTOM_InvalidateState)                                         \
    X("TovixEngine.GL::IssuePluginEvent", GL_CUSTOM_IssuePluginEvent)

TOVIX_ICALL_TABLES(GLBindings, TOVIX_GL_ICALLS)
} // namespace

void ResetScriptMatrixStacks()
{
    g_WorldMatrixStack.Reset();
    g_ViewMatrixStack.Reset();
    g_ProjectionMatrixStack.Reset();
}

void RegisterGLCalls()
{
    RegisterGLBindingsTable();
}
