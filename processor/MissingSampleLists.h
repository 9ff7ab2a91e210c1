#pragma once

#include <juce_core/juce_core.h>

namespace Plonkwerk
{

/** The two lists of sample files that the drop lacks: the document's sample files that are not
    there (`absent`), and the paths for which the last completed playback render or successful
    export got no samples (`reported`). A state restore rewrites the first on a host thread while
    the editor reads both, so they live behind a lock of their own, which is never held while
    another lock is taken. */
class MissingSampleLists
{
public:
    void setAbsent (juce::StringArray paths)
    {
        const juce::ScopedLock sl (lock);
        absent = std::move (paths);
    }

    void setReported (juce::StringArray paths)
    {
        const juce::ScopedLock sl (lock);
        reported = std::move (paths);
    }

    /** Removes every reported entry equal to `path` (exact, case-sensitive). */
    void forgetReported (const juce::String& path)
    {
        const juce::ScopedLock sl (lock);
        for (int i = reported.size(); --i >= 0;)
            if (reported[i] == path)
                reported.remove (i);
    }

    /** The absent files, followed by each reported path that they do not already hold. */
    juce::StringArray combined() const
    {
        const juce::ScopedLock sl (lock);
        auto all = absent;
        for (const auto& path : reported)
            if (! all.contains (path, false))
                all.add (path);
        return all;
    }

    /** Held by the whole of an update of the absent list (reading the document, checking the
        files, storing the list), so that two updates on two threads cannot store out of order.
        Taken before the document lock. */
    juce::CriticalSection updateLock;

private:
    juce::CriticalSection lock;
    juce::StringArray absent, reported;
};

} // namespace Plonkwerk
