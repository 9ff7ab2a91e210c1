/*
 * Carries a quit signal from the signal handler to the message thread through a pipe. The handler
 * counts the signal and writes one byte; the event loop then calls drain, which empties the pipe,
 * lowers the count and makes the callback. The pipe ends and the count have to be ready before the
 * handlers are installed.
 */
#include "standalone/QuitSignals.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace Plonkwerk
{

namespace
{
constexpr int quitSignalNumbers[] = { SIGTERM, SIGINT };

// Shared with the signal handler: only lock-free atomics and async-signal-safe calls there.
std::atomic<int> signalWriteEnd { -1 };
std::atomic<int> signalsUnread { 0 }; // one byte in the pipe for each
static_assert (std::atomic<int>::is_always_lock_free);
struct sigaction previousActions[2];

void onSignal (int number)
{
    const int savedErrno = errno;
    // fetch_add returns the count before this signal: 0 for the first, which writes its byte, and
    // 1 for a second that arrives before drain has run, which takes the default action.
    if (signalsUnread.fetch_add (1) > 0)
    {
        // The last one was never read: the message loop does not run. End as without us.
        signal (number, SIG_DFL);
        raise (number);
    }
    else if (const int fd = signalWriteEnd.load(); fd >= 0)
    {
        const char byte = 1;
        [[maybe_unused]] const auto written = write (fd, &byte, 1);
    }
    // The interrupted code may be about to read errno, which write can change.
    errno = savedErrno;
}
}

QuitSignals::QuitSignals (std::function<void()> onQuit) : onQuitSignal (std::move (onQuit))
{
    jassert (signalWriteEnd.load() < 0); // one at a time

    int fds[2];
    if (pipe2 (fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    readEnd = fds[0];
    signalWriteEnd.store (fds[1]);
    signalsUnread.store (0);

    juce::LinuxEventLoop::registerFdCallback (readEnd, [this] (int) { drain(); });

    struct sigaction action
    {};
    action.sa_handler = onSignal;
    sigemptyset (&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < std::size (quitSignalNumbers); ++i)
        sigaction (quitSignalNumbers[i], &action, &previousActions[i]);
    active = true;
}

QuitSignals::~QuitSignals()
{
    if (readEnd < 0)
        return;

    // The old handlers return before the pipe closes, so no later signal can write to a closed or
    // reused descriptor.
    if (active)
        for (size_t i = 0; i < std::size (quitSignalNumbers); ++i)
            sigaction (quitSignalNumbers[i], &previousActions[i], nullptr);

    juce::LinuxEventLoop::unregisterFdCallback (readEnd);
    const int writeEnd = signalWriteEnd.exchange (-1);
    close (writeEnd);
    close (readEnd);
}

void QuitSignals::drain()
{
    char byte = 0;
    bool any = false;
    // The read end does not block, so the loop stops once the pipe is empty; several bytes still
    // give one callback.
    while (read (readEnd, &byte, 1) == 1)
    {
        signalsUnread.fetch_sub (1);
        any = true;
    }
    if (any && onQuitSignal)
        onQuitSignal();
}

} // namespace Plonkwerk
