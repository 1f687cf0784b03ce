// The network tests run in a user and network namespace of their own that has
// only loopback (with a multicast route and ICMP sockets for group 0), so
// discovery datagrams and pings can never leave the machine. Where the machine
// does not allow such a namespace, they run as they are and the tests that
// need it skip (NetworkTestSupport.h).
#include <gtest/gtest.h>

#include <cstdlib>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace
{
const char* kSetup = "ip link set lo up multicast on && ip route add 224.0.0.0/4 dev lo";

bool NamespaceWorks()
{
    const std::string script = std::string(kSetup) + " 2>/dev/null";
    const char* args[] = {"unshare", "-rn", "sh", "-c", script.c_str(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "unshare", nullptr, nullptr, const_cast<char**>(args), environ) != 0)
        return false;
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
} // namespace

int main(int argc, char** argv)
{
    if (getenv("TOVIX_TEST_NETNS") == nullptr)
    {
        if (NamespaceWorks())
        {
            setenv("TOVIX_TEST_NETNS", "1", 1);
            const std::string script = std::string(kSetup) +
                "; echo '0 0' > /proc/sys/net/ipv4/ping_group_range 2>/dev/null; exec \"$0\" \"$@\"";
            std::vector<char*> args = {const_cast<char*>("unshare"), const_cast<char*>("-rn"), const_cast<char*>("sh"),
                                       const_cast<char*>("-c"), const_cast<char*>(script.c_str()),
                                       const_cast<char*>("/proc/self/exe")};
            char self[4096];
            const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
            if (length > 0)
            {
                self[length] = 0;
                args.back() = self;
                for (int i = 1; i < argc; ++i)
                    args.push_back(argv[i]);
                args.push_back(nullptr);
                execvp("unshare", args.data());
            }
        }
        setenv("TOVIX_TEST_NETNS", "0", 1);
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
