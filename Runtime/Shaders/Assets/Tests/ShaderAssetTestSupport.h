/*
 * Gives each test a working object system, a device that records calls and a started shader
 * library, then undoes all of it. Set-up saves the global caps and keywords, installs the device,
 * lets a derived fixture swap it, and only then starts the library and makes shaders. Objects made
 * through the helpers are noted by id in one list, which tear-down walks backwards. That puts
 * materials away before the shaders they were made over, and both before the library is cleaned
 * up.
 */
#pragma once
// The object model started, a recording device, the shader library, and
// helpers to make shaders from text and materials over them. The error shader
// is made from text and installed, unless a test asks for none.

#include "External/tessaline/Library/FastPropertyName.h"
#include "External/tessaline/Library/Tessaline.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Transform/Tests/SceneTestSupport.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Shaders/Assets/Material.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"
#include "Tests/Support/ConsoleLineCapture.h"
#include "Tests/Support/LogMessageCapture.h"
#include "Tools/GfxDeviceRecorder/RecordingGfxDevice.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

const char* const kTestErrorShaderText = R"(Shader "Hidden/InternalErrorShader" { SubShader { Pass { Color (1,0,1,1) } } })";

class ShaderAssetTest : public testing::Test
{
protected:
    void SetUp() override
    {
        StartSceneForTests();
        m_SavedCaps = gGraphicsCaps;
        m_SavedKeywords = g_ShaderKeywords;
        SetGfxDevice(&device);
        SetRealGfxDevice(&device);
        SetUpDevice();
        Tessaline::InitTessaline();
        if (WantsErrorShader())
        {
            errorShader = MakeShader(kTestErrorShaderText);
            // Has to follow SetScript, which gives the shader its content; materials made without
            // a shader are then drawn with it.
            Shader::UseAsDefault(errorShader);
        }
    }
    void TearDown() override
    {
        // Ids are looked up again because a test may have destroyed an object itself; such an id
        // yields null and is skipped.
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            if (Object::IDToPointer(*it) != nullptr)
                DestroySingleObject(Object::IDToPointer(*it));
        CleanupShaders();
        Shader::UseAsDefault(nullptr);
        // Undoes UseLinearColorSpace, so the next test does not inherit linear space.
        SetActiveColorSpaceQuery(nullptr);
        gGraphicsCaps = m_SavedCaps;
        g_ShaderKeywords = m_SavedKeywords;
        SetGfxDevice(nullptr);
        SetRealGfxDevice(nullptr);
    }
    virtual bool WantsErrorShader() const { return true; }
    // Another device may take the recording device's place here, before any
    // shader makes its device objects.
    virtual void SetUpDevice() {}

    template<class T> T* Make()
    {
        T* object = static_cast<T*>(Object::Produce(T::GetClassIDStatic(), 0, kMemBaseObject, kCreateObjectDefault));
        object->Reset();
        // Registering here is what gets the object destroyed in tear-down, so objects made by
        // other means must be added to the list by the test.
        made.push_back(object->GetInstanceID());
        return object;
    }
    Shader* MakeShader(const std::string& text)
    {
        Shader* shader = Make<Shader>();
        shader->SetScript(text);
        return shader;
    }
    Tovix::Material* MakeMaterial(Shader* shader)
    {
        Tovix::Material* material = Make<Tovix::Material>();
        material->SetShader(shader);
        return material;
    }
    static Tessaline::FastPropertyName Name(const char* text)
    {
        Tessaline::FastPropertyName name;
        name.Init(text);
        return name;
    }
    static void UseLinearColorSpace()
    {
        // The query is a global function, so a lambda without captures is used and the setting
        // reaches every material until tear-down.
        SetActiveColorSpaceQuery([]() { return int(kLinearColorSpace); });
    }

    RecordingGfxDevice device;
    ConsoleLineCapture console;
    Shader* errorShader = nullptr;
    std::vector<int> made;

private:
    GraphicsCaps m_SavedCaps;
    ShaderKeywordSet m_SavedKeywords;
};
