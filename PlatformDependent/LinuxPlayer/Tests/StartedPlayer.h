#pragma once
// The real player started as a user starts it: a copy in an application
// folder of its own, a home of its own (HOME and the XDG folders point into
// the test's temporary folder, so runs never meet the user's files or each
// other), the options given, standard output and error caught in a file. The
// test reads what the user would meet: the output, the log, the files, the
// exit status; it may send signals meanwhile.
#include "PlatformDependent/LinuxPlayer/Tests/PlayerChildWait.h"
#include "PlatformDependent/LinuxPlayer/Tests/SpawnEndingWithParent.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

inline std::string ReadWholeTextFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

inline int CountOf(const std::string& text, const std::string& part)
{
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// A log as a failed check shows it: without the graphics driver's and the
// sound library's lines, which say nothing about the player and fill a screen.
inline std::string Shown(const std::string& log)
{
    std::string shown;
    size_t begin = 0;
    while (begin < log.size())
    {
        size_t end = log.find('\n', begin);
        end = end == std::string::npos ? log.size() : end + 1;
        const std::string_view line(log.data() + begin, end - begin);
        if (line.rfind("    Extensions:", 0) != 0 && line.rfind("ALSA lib ", 0) != 0)
            shown.append(line);
        begin = end;
    }
    return shown;
}

// The environment of a started player: the test process's, with the user's
// folders and display replaced or removed.
class PlayerEnvironment
{
public:
    // HOME and the four XDG folders below `home`.
    explicit PlayerEnvironment(const std::string& home)
    {
        Set("HOME", home);
        Set("XDG_CONFIG_HOME", home + "/config");
        Set("XDG_STATE_HOME", home + "/state");
        Set("XDG_DATA_HOME", home + "/data");
        Set("XDG_CACHE_HOME", home + "/cache");
        Unset("DISPLAY");
        Unset("TOVIX_LOG_FILE");
    }
    void Set(const std::string& name, const std::string& value) { m_Values[name] = value; }
    void Unset(const std::string& name) { m_Values[name] = std::nullopt; }

    std::vector<std::string> Entries() const
    {
        std::vector<std::string> entries;
        for (char** entry = environ; *entry != nullptr; ++entry)
        {
            const std::string text(*entry);
            const std::string name = text.substr(0, text.find('='));
            if (m_Values.count(name) == 0)
                entries.push_back(text);
        }
        for (const auto& [name, value] : m_Values)
            if (value)
                entries.push_back(name + "=" + *value);
        return entries;
    }

private:
    std::map<std::string, std::optional<std::string>> m_Values;
};

class StartedPlayer
{
public:
    StartedPlayer() = default;
    StartedPlayer(const StartedPlayer&) = delete;
    StartedPlayer& operator=(const StartedPlayer&) = delete;
    ~StartedPlayer()
    {
        if (m_Pid > 0 && !m_Ended)
        {
            kill(m_Pid, SIGKILL);
            waitpid(m_Pid, nullptr, 0);
        }
    }

    // Standard output goes to this descriptor instead of the output file, for
    // the next Start.
    void SetStandardOutput(int fd) { m_StdoutFd = fd; }
    // The next Start's player is killed when the thread that starts it ends,
    // also when the process is killed: for tools that play many players.
    void EndWithStartingThread() { m_EndWithStartingThread = true; }

    // Standard output and error go to `outputPath`; the player runs in
    // `folder` when one is given.
    bool Start(const std::string& program, const std::vector<std::string>& options, const PlayerEnvironment& environment,
               const std::string& outputPath, const std::string& folder = std::string())
    {
        m_OutputPath = outputPath;
        std::vector<std::string> args = {program};
        args.insert(args.end(), options.begin(), options.end());
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> entries = environment.Entries();
        std::vector<char*> envp;
        for (std::string& e : entries)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        if (m_EndWithStartingThread && m_StdoutFd < 0)
        {
            m_Pid = SpawnEndingWithParent(program.c_str(), argv.data(), envp.data(), outputPath.c_str(),
                                          folder.empty() ? nullptr : folder.c_str());
            return m_Pid > 0;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (!folder.empty())
            posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
        if (m_StdoutFd >= 0)
        {
            posix_spawn_file_actions_addopen(&actions, 2, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            posix_spawn_file_actions_adddup2(&actions, m_StdoutFd, 1);
        }
        else
        {
            posix_spawn_file_actions_addopen(&actions, 1, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            posix_spawn_file_actions_adddup2(&actions, 1, 2);
        }
        const int spawned = posix_spawn(&m_Pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        return spawned == 0;
    }

    // Until the file holds `text`; false when the player ended first or after `seconds`.
    bool WaitForText(const std::string& path, const std::string& text, double seconds)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds * kInstrumentedSlowdown);
        while (ReadWholeTextFile(path).find(text) == std::string::npos)
        {
            if (!m_Ended && waitpid(m_Pid, &m_Status, WNOHANG) == m_Pid)
                m_Ended = true;
            if (m_Ended || std::chrono::steady_clock::now() > deadline)
                return ReadWholeTextFile(path).find(text) != std::string::npos;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

    void Signal(int number) { kill(m_Pid, number); }

    // True once the player has ended (then RawStatus() is waitpid's status).
    bool Ended()
    {
        if (!m_Ended && m_Pid > 0 && waitpid(m_Pid, &m_Status, WNOHANG) == m_Pid)
            m_Ended = true;
        return m_Ended;
    }
    int RawStatus() const { return m_Status; }
    void Kill()
    {
        if (m_Ended || m_Pid <= 0)
            return;
        kill(m_Pid, SIGKILL);
        waitpid(m_Pid, &m_Status, 0);
        m_Ended = true;
    }

    // The exit status; -1 when it did not end within `seconds` (then killed)
    // or ended by a signal.
    int Wait(int seconds)
    {
        if (!m_Ended)
        {
            const int status = WaitForPlayerExit(m_Pid, seconds);
            m_Ended = true;
            return status;
        }
        return WIFEXITED(m_Status) ? WEXITSTATUS(m_Status) : -1;
    }

    pid_t Pid() const { return m_Pid; }
    std::string Output() const { return ReadWholeTextFile(m_OutputPath); }

private:
    pid_t m_Pid = -1;
    int m_StdoutFd = -1;
    bool m_EndWithStartingThread = false;
    bool m_Ended = false;
    int m_Status = 0;
    std::string m_OutputPath;
};
