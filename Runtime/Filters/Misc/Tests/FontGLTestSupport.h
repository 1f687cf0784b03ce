#pragma once
// Dynamic fonts over DejaVu Sans with textures of their own on the GL device
// (EGL surfaceless): the object model started, the device made current for
// the engine, and every object a test makes destroyed after it.

#include "Runtime/Filters/Misc/Tests/FontTestSupport.h"
#include "Runtime/GfxDevice/opengl/Tests/GLDeviceFixture.h"
#include "Runtime/Graphics/Textures/Texture2D.h"

class FontGLTest : public GLDeviceTest
{
protected:
    void SetUp() override
    {
        GLDeviceTest::SetUp();
        if (IsSkipped())
            return;
        StartObjects();
        SetGfxDevice(&Device());
        SetRealGfxDevice(&Device());
    }
    void TearDown() override
    {
        for (Object* object : made)
        {
            object->SetCachedScriptingObject(nullptr);
            DestroySingleObject(object);
        }
        made.clear();
        SetGfxDevice(nullptr);
        SetRealGfxDevice(nullptr);
        GLDeviceTest::TearDown();
    }
    // The object model as the test needs it, started once per process.
    virtual void StartObjects() { StartObjectModelForTests(); }

    template<class T> T* Make()
    {
        T* object = static_cast<T*>(Object::Produce(T::GetClassIDStatic(), 0, kMemBaseObject, kCreateObjectDefault));
        object->Reset();
        made.push_back(object);
        return object;
    }
    Font* MakeFont(int fontSize = 16)
    {
        Texture2D* texture = Make<Texture2D>();
        Font* font = Make<Font>();
        font->SetConvertCase(kDynamicFont);
        font->SetFontSize(fontSize);
        font->SetFontData(ReadFontFile(kDejaVuSans));
        font->SetFontNames({"DejaVu Sans"});
        font->SetTexturePtr(PPtr<Tovix::Texture>(texture));
        font->AwakeFromLoad(kDidLoadFromDisk);
        return font;
    }

    std::vector<Object*> made;
};
