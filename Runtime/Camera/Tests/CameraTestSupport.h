#pragma once
// Cameras on game objects of the test scene, woken as if created from code.

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Graphics/Transform/Tests/SceneTestSupport.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

inline Camera& NewCamera(const char* name = "Camera")
{
    Tovix::GameObject& go = NewGameObject(name);
    Camera* camera = static_cast<Camera*>(Object::Produce(ClassID(Camera), 0, kMemBaseObject, kCreateObjectDefault));
    camera->Reset();
    go.AddComponentInternal(camera);
    camera->AwakeFromLoad(kDefaultAwakeFromLoad);
    return *camera;
}

// The window the render manager reports, restored at the end of a test.
class ScopedWindowRect
{
public:
    explicit ScopedWindowRect(const Rectf& rect) : m_Saved(CurrentWindowRect()) { GetRenderManager().SetWindowRect(rect); }
    ~ScopedWindowRect() { GetRenderManager().SetWindowRect(m_Saved); }
    ScopedWindowRect(const ScopedWindowRect&) = delete;
    ScopedWindowRect& operator=(const ScopedWindowRect&) = delete;

private:
    // The render manager exists once the scene's classes are up.
    static Rectf CurrentWindowRect()
    {
        StartSceneForTests();
        return GetRenderManager().GetWindowRect();
    }

    Rectf m_Saved;
};

// Collects the log lines of its lifetime instead of printing them.
class CapturedLog
{
public:
    CapturedLog() { Lines().clear(); SetLogEntryHandler(&Record); }
    ~CapturedLog() { SetLogEntryHandler(nullptr); }
    CapturedLog(const CapturedLog&) = delete;
    CapturedLog& operator=(const CapturedLog&) = delete;

    const std::vector<std::string>& lines() const { return Lines(); }

private:
    static std::vector<std::string>& Lines()
    {
        static std::vector<std::string> lines;
        return lines;
    }
    static bool Record(LogType, const char* format, va_list args)
    {
        char text[1024];
        std::vsnprintf(text, sizeof(text), format, args);
        Lines().push_back(text);
        return false;
    }
};
