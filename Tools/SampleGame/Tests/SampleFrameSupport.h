#pragma once
// What the tests of sample_frame's pictures share: reading a PNG, comparing
// two pictures with the goldens' tolerance, and running sample_frame in a
// folder of its own (private XDG folders, the software rasteriser's vector
// width fixed so that every machine draws the same pixels).

#include "Tests/Support/Instrumented.h"
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <png.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace SampleFrameSupport
{
struct Picture
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb; // rows top first

    const uint8_t* At(int x, int y) const { return &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3]; }
};

inline bool ReadPNG(const std::string& path, Picture& picture)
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
inline double DifferingShare(const Picture& a, const Picture& b)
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

// Runs sample_frame with `args` (its path first) and its XDG folders below
// `folder`, and DISPLAY as given when `display` is not null: its exit status,
// -1 when it could not start or did not end within `seconds`.
inline int RunSampleFrame(std::vector<std::string> args, const std::string& folder, const char* display, int seconds)
{
    std::vector<std::string> env{"XDG_CONFIG_HOME=" + folder + "/config", "XDG_STATE_HOME=" + folder + "/state",
                                 "XDG_DATA_HOME=" + folder + "/data", "XDG_CACHE_HOME=" + folder + "/cache",
                                 "LP_NATIVE_VECTOR_WIDTH=128"};
    if (display != nullptr)
        env.push_back(std::string("DISPLAY=") + display);
    for (char** e = environ; *e != nullptr; ++e)
        if (std::strncmp(*e, "XDG_", 4) != 0 && std::strncmp(*e, "LP_NATIVE_VECTOR_WIDTH=", 23) != 0 &&
            (display == nullptr || std::strncmp(*e, "DISPLAY=", 8) != 0))
            env.push_back(*e);
    std::vector<char*> argv, envp;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0)
        return -1;
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds * kInstrumentedSlowdown);
    while (waitpid(pid, &status, WNOHANG) == 0)
    {
        if (std::chrono::steady_clock::now() > deadline)
        {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            ADD_FAILURE() << "sample_frame did not end";
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
} // namespace SampleFrameSupport
