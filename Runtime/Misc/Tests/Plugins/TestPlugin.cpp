// A native render plug-in for the plug-in tests, built twice: with both
// exports, and (TEST_PLUGIN_NO_RENDER_EVENT) with the device entry only.
// Every call is reported to the recorder the test installs.

#include <cstdio>

namespace
{
void (*s_Recorder)(const char* line) = nullptr;

void Report(const char* format, int a, int b = 0, int c = 0)
{
    char line[128];
    std::snprintf(line, sizeof(line), format, a, b, c);
    if (s_Recorder != nullptr)
        s_Recorder(line);
}
} // namespace

extern "C" __attribute__((visibility("default"))) void TestPluginSetRecorder(void (*recorder)(const char*))
{
    s_Recorder = recorder;
}

extern "C" __attribute__((visibility("default"))) void TovixSetGraphicsDevice(void* device, int deviceType, int eventType)
{
    Report(PLUGIN_NAME " device %d type %d event %d", device != nullptr, deviceType, eventType);
}

#ifndef TEST_PLUGIN_NO_RENDER_EVENT
extern "C" __attribute__((visibility("default"))) void TovixRenderEvent(int eventID)
{
    Report(PLUGIN_NAME " render %d", eventID);
}
#endif
