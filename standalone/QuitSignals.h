#pragma once

#include <functional>

namespace Plonkwerk
{

/** While it lives, SIGTERM (a desktop session ending, `kill`) and SIGINT (Ctrl+C in a terminal)
    make the program quit the way a quit request does, on the message thread, with its settings
    kept. Without it SIGTERM ends the program where it stands, and JUCE's own SIGINT handler quits
    without saving the processor's state. The handler only writes to a pipe that JUCE's event
    loop watches. Should a signal find the previous one still unread (the message thread is
    stuck), the signal's default action is restored and it ends the program as usual.
    One at a time; message thread. */
class QuitSignals
{
public:
    explicit QuitSignals (std::function<void()> onQuitSignal);
    ~QuitSignals();

    /** False when the pipe or the handlers could not be set up (the signals then act as usual). */
    bool isActive() const noexcept { return active; }

private:
    void drain();

    std::function<void()> onQuitSignal;
    int readEnd = -1;
    bool active = false;

    QuitSignals (const QuitSignals&) = delete;
    QuitSignals& operator= (const QuitSignals&) = delete;
};

} // namespace Plonkwerk
