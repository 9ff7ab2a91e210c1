#include "ui/editor/WebAddress.h"

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace Plonkwerk
{
namespace
{
std::mutex openerLock;

std::function<bool (const juce::String&)>& replacedOpener()
{
    static std::function<bool (const juce::String&)> opener;
    return opener;
}
}

bool startProgramWithoutShell (const juce::String& program, const juce::StringArray& arguments)
{
    if (program.isEmpty())
        return false;

    std::vector<std::string> words;
    words.reserve ((size_t) arguments.size() + 1);
    words.emplace_back (program.toStdString());
    for (const auto& argument : arguments)
        words.emplace_back (argument.toStdString());

    std::vector<char*> argv;
    for (auto& word : words)
        argv.push_back (word.data());
    argv.push_back (nullptr);

    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init (&actions) != 0)
        return false;

    // The program gets the terminal's output for its messages, no input, and none of this
    // process's other files (the audio device, sockets, the settings file).
    bool ready = posix_spawn_file_actions_addopen (&actions, 0, "/dev/null", O_RDONLY, 0) == 0
        && posix_spawn_file_actions_addclosefrom_np (&actions, 3) == 0;

    pid_t pid = 0;
    if (ready)
        ready = posix_spawnp (&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy (&actions);

    if (! ready)
        return false;

    // Reaped in the background, so no finished opener is left as a zombie.
    try
    {
        std::thread ([pid] {
            int status = 0;
            while (waitpid (pid, &status, 0) < 0 && errno == EINTR)
            {
            }
        }).detach();
    }
    catch (const std::system_error&)
    {
        // Without a thread the program still runs; its exit status waits for this process's end.
    }
    return true;
}

bool openWebAddress (const juce::String& address)
{
    std::function<bool (const juce::String&)> opener;
    {
        const std::lock_guard<std::mutex> lock (openerLock);
        opener = replacedOpener();
    }

    if (opener)
        return opener (address);

    return startProgramWithoutShell ("xdg-open", juce::StringArray (address));
}

void setWebAddressOpener (std::function<bool (const juce::String&)> opener)
{
    const std::lock_guard<std::mutex> lock (openerLock);
    replacedOpener() = std::move (opener);
}

} // namespace Plonkwerk
