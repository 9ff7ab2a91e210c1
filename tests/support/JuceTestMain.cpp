// GoogleTest's main for test programs that use JUCE's message thread and GUI classes headlessly.
// HOME points at a fresh temporary folder for the whole run, so settings files and the desktop
// helpers that an editor starts write nothing into the user's own home. No test leaves loopback:
// proxy settings are cleared, and "PK_NOTICE_URL" names a loopback port that is bound for the
// whole run but never listens, so a notice fetch that a test does not point elsewhere is refused
// at once (tests that run their own server set the variable themselves).

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <arpa/inet.h>
#include <cstdlib>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
// A socket bound to a free loopback port without listening: connections to it are refused.
// Returns the socket, to be kept open while the tests run, and sets its port.
int bindClosedLoopbackPort (int& port)
{
    const int fd = ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    socklen_t length = sizeof (address);
    if (fd < 0 || ::bind (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0
        || ::getsockname (fd, reinterpret_cast<sockaddr*> (&address), &length) != 0)
    {
        port = 1; // nothing serves the reserved port 1 on loopback either
        return fd;
    }
    port = ntohs (address.sin_port);
    return fd;
}

void keepNetworkOnLoopback (int closedPort)
{
    for (const char* proxy : { "http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "ftp_proxy", "FTP_PROXY" })
        unsetenv (proxy);
    const auto noticeUrl = "http://127.0.0.1:" + std::to_string (closedPort) + "/notice.json";
    setenv ("PK_NOTICE_URL", noticeUrl.c_str(), 1);
}
}

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    int closedPort = 0;
    const int closedSocket = bindClosedLoopbackPort (closedPort);
    keepNetworkOnLoopback (closedPort);

    std::string home = "/tmp/plonkwerk-test-home-XXXXXX";
    const bool haveHome = mkdtemp (home.data()) != nullptr;
    if (haveHome)
        setenv ("HOME", home.c_str(), 1);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juceInitialiser;
        result = RUN_ALL_TESTS();
        juce::DeletedAtShutdown::deleteAll();
    }

    if (haveHome)
        juce::File (home).deleteRecursively();
    if (closedSocket >= 0)
        ::close (closedSocket);
    return result;
}
