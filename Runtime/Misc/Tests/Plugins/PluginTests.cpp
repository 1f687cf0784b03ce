// Native render plug-ins loaded from the "Plugins" folder beside the test
// program, where the build puts two small test libraries.

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Misc/Plugins.h"
#include "Tools/GfxDeviceRecorder/RecordingGfxDevice.h"
#include "Tests/Support/LogMessageCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <dlfcn.h>
#include <string>
#include <vector>

namespace
{
std::vector<std::string> s_Lines;
RecordingGfxDevice* s_Device = nullptr;

void Record(const char* line)
{
    // The device's invalidations so far show whether the call was wrapped.
    const int invalidations = s_Device != nullptr ? s_Device->GetInvalidateCount() : -1;
    s_Lines.push_back(std::string(line) + " @" + std::to_string(invalidations));
}

// Hands the recorder to a loaded plug-in (found by its own export).
void InstallRecorder(const char* libraryName)
{
    const std::string path = std::string(TEST_PLUGIN_FOLDER) + "/" + libraryName + ".so";
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(nullptr, handle) << path;
    typedef void (*SetRecorder)(void (*)(const char*));
    SetRecorder set = reinterpret_cast<SetRecorder>(dlsym(handle, "TestPluginSetRecorder"));
    ASSERT_NE(nullptr, set);
    set(&Record);
    dlclose(handle); // the registration keeps its own reference
}

class NativePlugins : public testing::Test
{
protected:
    void SetUp() override { s_Lines.clear(); }
    void TearDown() override
    {
        UnloadAllPlugins();
        if (s_Device != nullptr)
        {
            SetGfxDevice(nullptr);
            delete s_Device;
            s_Device = nullptr;
        }
    }
    void MakeDevice()
    {
        s_Device = new RecordingGfxDevice();
        SetGfxDevice(s_Device);
    }
};
} // namespace

TEST_F(NativePlugins, NamesThatLeaveThePluginFolderAreRefusedAndNothingIsLoaded)
{
    const char* refused[] = {"../Plugins/TestRenderPlugin", "Plugins/TestRenderPlugin", "..", "/tmp/TestRenderPlugin", ""};
    {
        LogMessageCapture log;
        for (const char* name : refused)
        {
            log.Clear();
            EXPECT_STREQ(name, FindAndLoadTovixPlugin(name)) << name;
            EXPECT_EQ(0, GetRegisteredPluginCount()) << name;
            EXPECT_EQ(1u, log.MessagesOfType(kLogTypeError).size()) << name;
        }
    }
    EXPECT_STREQ("NoSuchPlugin", FindAndLoadTovixPlugin("NoSuchPlugin"));
    EXPECT_EQ(0, GetRegisteredPluginCount());
}

TEST_F(NativePlugins, APluginLoadedTwiceIsRegisteredOnceAndHearsOfALaterDevice)
{
    const std::string path = FindAndLoadTovixPlugin("TestRenderPlugin");
    EXPECT_EQ(std::string(TEST_PLUGIN_FOLDER) + "/TestRenderPlugin.so", path);
    InstallRecorder("TestRenderPlugin");
    FindAndLoadTovixPlugin("TestRenderPlugin");
    EXPECT_EQ(1, GetRegisteredPluginCount());
    EXPECT_TRUE(s_Lines.empty()); // no device yet

    PluginsSetGraphicsDevice(nullptr, 0, kGfxDeviceEventInitialize);
    PluginsSetGraphicsDevice(nullptr, 0, kGfxDeviceEventShutdown);
    EXPECT_EQ((std::vector<std::string>{"TestRenderPlugin device 0 type 0 event 0 @-1",
                                        "TestRenderPlugin device 0 type 0 event 1 @-1"}),
              s_Lines);
}

TEST_F(NativePlugins, AFileTheLoaderRefusesIsLoggedAndATwiceLoadedPluginGoesWithItsUnload)
{
    const std::string broken = std::string(TEST_PLUGIN_FOLDER) + "/BrokenPlugin.so";
    std::FILE* file = std::fopen(broken.c_str(), "wb");
    ASSERT_NE(nullptr, file);
    std::fputs("not a shared library", file);
    std::fclose(file);
    {
        LogMessageCapture log;
        FindAndLoadTovixPlugin("BrokenPlugin");
        EXPECT_EQ(0, GetRegisteredPluginCount());
        ASSERT_EQ(1u, log.MessagesOfType(kLogTypeError).size());
        EXPECT_NE(std::string::npos, log.MessagesOfType(kLogTypeError)[0].find("BrokenPlugin.so"));
    }
    std::remove(broken.c_str());

    // The second load adds no reference that the unload would leave behind.
    FindAndLoadTovixPlugin("TestRenderPlugin");
    FindAndLoadTovixPlugin("TestRenderPlugin");
    UnloadAllPlugins();
    const std::string path = std::string(TEST_PLUGIN_FOLDER) + "/TestRenderPlugin.so";
    EXPECT_EQ(nullptr, dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD));
}

TEST_F(NativePlugins, APluginLoadedWhileADeviceExistsIsToldAtOnce)
{
    // Loaded first without a device to hand it the recorder, then registered again fresh.
    FindAndLoadTovixPlugin("TestDevicePlugin");
    InstallRecorder("TestDevicePlugin");
    UnloadAllPlugins();
    void* handle = dlopen(TEST_PLUGIN_FOLDER "/TestDevicePlugin.so", RTLD_NOW);
    ASSERT_NE(nullptr, handle);
    InstallRecorder("TestDevicePlugin");
    MakeDevice();
    RegisterPlugin(handle, reinterpret_cast<TovixSetGraphicsDeviceFunc>(dlsym(handle, "TovixSetGraphicsDevice")), nullptr);
    ASSERT_EQ(1u, s_Lines.size());
    EXPECT_EQ("TestDevicePlugin device 0 type " + std::to_string(int(s_Device->GetRenderer())) + " event 0 @0", s_Lines[0]);
}

TEST_F(NativePlugins, RenderEventsReachOnlyPluginsWithTheEntryEachWrappedInDeviceStateResets)
{
    FindAndLoadTovixPlugin("TestDevicePlugin");
    FindAndLoadTovixPlugin("TestRenderPlugin");
    InstallRecorder("TestDevicePlugin");
    InstallRecorder("TestRenderPlugin");
    PluginsRenderMarker(5); // no device: nothing
    EXPECT_TRUE(s_Lines.empty());

    MakeDevice();
    s_Lines.clear();
    const int before = s_Device->GetInvalidateCount();
    InstallPluginDeviceCallbacks();
    s_Device->InsertCustomMarker(7);
    ASSERT_EQ(1u, s_Lines.size());
    EXPECT_EQ("TestRenderPlugin render 7 @" + std::to_string(before + 1), s_Lines[0]);
    EXPECT_EQ(before + 2, s_Device->GetInvalidateCount());
}
