// The recorded session (session.log beside this file) replayed by
// sample_frame headless: the frames that session-frames.txt names (the
// title, the middle of the game, the win) match their goldens
// (session-title.png, session-mid.png, session-win.png), with the tolerance
// of the sample frame tests. The goldens are written only by
// update-session-goldens.sh; look at the pictures before committing them.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <png.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace
{
const std::string kTests = SAMPLE_GAME_TESTS_DIR;

struct Picture
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
};

bool ReadPNG(const std::string& path, Picture& picture)
{
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    image.format = PNG_FORMAT_RGB;
    picture.width = int(image.width);
    picture.height = int(image.height);
    picture.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr))
    {
        png_image_free(&image);
        return false;
    }
    return true;
}

// The share of pixels that differ by more than 3 in any channel.
double DifferingShare(const Picture& a, const Picture& b)
{
    if (a.width != b.width || a.height != b.height || a.rgb.empty())
        return 1.0;
    size_t differing = 0;
    for (size_t i = 0; i < a.rgb.size(); i += 3)
        for (int c = 0; c < 3; ++c)
            if (std::abs(int(a.rgb[i + c]) - int(b.rgb[i + c])) > 3)
            {
                ++differing;
                break;
            }
    return double(differing) / double(size_t(a.width) * size_t(a.height));
}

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
        std::vector<std::string> env{"XDG_CONFIG_HOME=" + m_Folder + "/config", "XDG_STATE_HOME=" + m_Folder + "/state",
                                     "XDG_DATA_HOME=" + m_Folder + "/data", "XDG_CACHE_HOME=" + m_Folder + "/cache",
                                     "LP_NATIVE_VECTOR_WIDTH=128"};
        for (char** e = environ; *e != nullptr; ++e)
            if (std::strncmp(*e, "XDG_", 4) != 0 && std::strncmp(*e, "LP_NATIVE_VECTOR_WIDTH=", 23) != 0)
                env.push_back(*e);
        std::vector<char*> argv, envp;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        pid_t pid = 0;
        if (posix_spawn(&pid, SAMPLE_FRAME, nullptr, nullptr, argv.data(), envp.data()) != 0)
            return -1;
        int status = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(800);
        while (waitpid(pid, &status, WNOHANG) == 0)
        {
            if (std::chrono::steady_clock::now() > deadline)
            {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                ADD_FAILURE() << "sample_frame did not end";
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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
