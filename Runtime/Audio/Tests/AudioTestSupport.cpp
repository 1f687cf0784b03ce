#include "Runtime/Audio/Tests/AudioTestSupport.h"

#include "Runtime/BaseClasses/ManagerContext.h"

#include <cstdlib>
#include <vector>

void AudioManagerTest::SetUp()
{
    setenv("ALSOFT_CONF", "/dev/null", 1);
    setenv("ALSOFT_LOGLEVEL", "0", 1);
    // With the message table whichever fixture runs first: one started
    // without it keeps it empty for the rest of the process, and a filter
    // added later never reaches its source or listener.
    StartObjectModelWithMessagesForTests();
    AudioManager::SetOutputForTests(FMOD_OUTPUTTYPE_LOOPBACK);
}

void AudioManagerTest::TearDown()
{
    SetManagerPtrInContext(ManagerContext::kAudioManager, nullptr);
    DestroyAllObjectsForTests();
    AudioManager::SetOutputForTests(FMOD_OUTPUTTYPE_AUTODETECT);
}

AudioManager& AudioManagerTest::MakeManager()
{
    manager = Make<AudioManager>();
    SetManagerPtrInContext(ManagerContext::kAudioManager, manager);
    return *manager;
}

void AudioManagerTest::Render(unsigned frames)
{
    std::vector<float> out(size_t(frames) * 8);
    ASSERT_EQ(manager->GetFMODSystem()->renderLoopback(out.data(), frames), FMOD_OK);
}
