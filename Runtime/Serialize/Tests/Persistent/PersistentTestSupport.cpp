/*
 * Redirects log messages into a list that tests can search, and supplies temporary folders and
 * fixture objects. The callback appends to file-level globals behind a mutex, and Messages copies
 * them out under the same lock. Because that state is not held in the LoadLogCapture object, a
 * second capture started while one is alive clears the shared list, and the first destructor to
 * run unhooks both.
 */
#include "Runtime/Serialize/Tests/Persistent/PersistentTestSupport.h"

#include "Runtime/File/File.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <mutex>

namespace
{
std::mutex gCaptureMutex;
std::vector<std::string> gMessages;

void CaptureCallback(const std::string& condition, const std::string&, int)
{
    std::lock_guard<std::mutex> lock(gCaptureMutex);
    gMessages.push_back(condition);
}

bool SilenceConsole(LogType, const char*, va_list)
{
    return false;
}
} // namespace

LoadLogCapture::LoadLogCapture()
{
    std::lock_guard<std::mutex> lock(gCaptureMutex);
    gMessages.clear();
    RegisterLogCallback(&CaptureCallback, true);
    SetLogEntryHandler(&SilenceConsole);
}

LoadLogCapture::~LoadLogCapture()
{
    RegisterLogCallback(nullptr, true);
    SetLogEntryHandler(nullptr);
}

std::vector<std::string> LoadLogCapture::Messages() const
{
    std::lock_guard<std::mutex> lock(gCaptureMutex);
    return gMessages;
}

bool LoadLogCapture::Contains(const std::string& text) const
{
    // Messages returns a copy, so the mutex is free again while the search runs.
    const std::vector<std::string> messages = Messages();
    return std::any_of(messages.begin(), messages.end(), [&](const std::string& m) { return m.find(text) != std::string::npos; });
}

void TempFolderTest::SetUp()
{
    // Comes before any fixture object is made, since MakeFixtureAsset produces objects by class
    // ID.
    StartObjectModelWithFixtureClasses();
    m_Folder = GetUniqueTempPath("/tmp/tovix-load-test-");
    ASSERT_TRUE(CreateDirectory(m_Folder));
}

void TempFolderTest::TearDown()
{
    DeleteFilesAndDirsRecursive(m_Folder);
}

FixtureAsset* MakeFixtureAsset(int value, const std::vector<int>& ints)
{
    FixtureAsset* asset = static_cast<FixtureAsset*>(Object::Produce(kFixtureAssetClassID, 0, kMemBaseObject, kCreateObjectDefault));
    asset->m_Value = value;
    asset->m_Ints = ints;
    return asset;
}
