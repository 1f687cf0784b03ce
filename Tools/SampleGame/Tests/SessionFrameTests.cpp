// The recorded session (session.log beside this file) replayed by
// sample_frame headless: the frames that session-frames.txt names (the
// title, the middle of the game, the win) match their goldens
// (session-title.png, session-mid.png, session-win.png), with the tolerance
// of the sample frame tests. The goldens are written only by
// update-session-goldens.sh; look at the pictures before committing them.

#include "Tools/SampleGame/Tests/SampleFrameSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
const std::string kTests = SAMPLE_GAME_TESTS_DIR;

using SampleFrameSupport::DifferingShare;
using SampleFrameSupport::Picture;
using SampleFrameSupport::ReadPNG;

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct NamedFrame
{
    std::string name;
    int frame = 0;
};

// "name frame" lines; "#" starts a comment.
std::vector<NamedFrame> ReadSessionFrames()
{
    std::vector<NamedFrame> frames;
    std::istringstream lines(ReadFile(kTests + "/session-frames.txt"));
    for (std::string line; std::getline(lines, line);)
    {
        std::istringstream words(line.substr(0, line.find('#')));
        NamedFrame entry;
        if (words >> entry.name >> entry.frame)
            frames.push_back(entry);
    }
    return frames;
}

class SessionFrames : public testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/tovix-session-frames-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        m_Folder = pattern;
    }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_Folder, ignored);
    }

    // sample_frame replaying the log at the frames: its exit status, -1 when
    // it did not end in time (a loaded machine replays slowly: generous).
    int Replay(const std::string& log, const std::vector<int>& frames)
    {
        std::string list;
        for (int frame : frames)
            list += (list.empty() ? "" : ",") + std::to_string(frame);
        std::vector<std::string> args{SAMPLE_FRAME, "-replay", log, "-frames", list, "-output-prefix",
                                      m_Folder + "/frame-", "-logfile", m_Folder + "/log.txt"};
        return SampleFrameSupport::RunSampleFrame(args, m_Folder, nullptr, 800);
    }

    // The start's log and the run's (the replay writes its own).
    std::string Logs() const
    {
        std::string text = ReadFile(m_Folder + "/log.txt");
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(m_Folder + "/state/Tovix/Reproductions", ignored))
            text += "\n--- " + entry.path().string() + "\n" + ReadFile(entry.path().string() + "/PlayerComplete.log");
        return text;
    }

    std::string m_Folder;
};

TEST_F(SessionFrames, TitleMiddleAndWinMatchTheirGoldens)
{
    const std::vector<NamedFrame> named = ReadSessionFrames();
    ASSERT_EQ(3u, named.size()) << "session-frames.txt names the title, mid and win frames";
    std::vector<int> frames;
    for (const NamedFrame& entry : named)
        frames.push_back(entry.frame);
    ASSERT_EQ(0, Replay(kTests + "/session.log", frames)) << Logs();
    for (const NamedFrame& entry : named)
    {
        SCOPED_TRACE(entry.name + " at frame " + std::to_string(entry.frame));
        Picture frame, golden;
        ASSERT_TRUE(ReadPNG(m_Folder + "/frame-" + std::to_string(entry.frame) + ".png", frame)) << Logs();
        ASSERT_TRUE(ReadPNG(kTests + "/session-" + entry.name + ".png", golden));
        EXPECT_LE(DifferingShare(frame, golden), 0.005);
    }
}

// A frame past the end of the log cannot be drawn from it: a failure, not a
// picture of whatever live input would have done.
TEST_F(SessionFrames, AFramePastTheEndOfTheLogFails)
{
    // The session's first ten frames.
    const std::string whole = ReadFile(kTests + "/session.log");
    size_t end = 0;
    for (int frame = 0; frame < 10; ++frame)
    {
        end = whole.find("EndOfFrame", end);
        ASSERT_NE(std::string::npos, end) << "the session has fewer than 10 frames";
        end += std::strlen("EndOfFrame");
    }
    const std::string log = m_Folder + "/ten.log";
    std::ofstream(log) << whole.substr(0, end);
    EXPECT_EQ(1, Replay(log, {5, 15})) << Logs();
    EXPECT_NE(std::string::npos, Logs().find("sample_frame: the replay ended at frame 10, before frame 15")) << Logs();
}
} // namespace
