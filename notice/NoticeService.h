#pragma once

#include "NoticeBanner.h"

#include <functional>
#include <mutex>
#include <optional>

namespace pk::notice
{

/** The update-notice service that the processor owns.

    This build holds the verified notice and the dismissals, and answers the banner and the
    out-of-date verdict. Fetching and caching signed notices (read by SignedNotice.h over
    NoticeHttp.h) and sound-pack downloads are not part of it yet: `loadState` and `checkIfDue`
    keep the schedule's entry points and do nothing. */
class NoticeService
{
public:
    explicit NoticeService (juce::String currentVersionText);
    ~NoticeService();

    /** Message thread: reloads the cached notice and dismissals from the settings file. */
    void loadState();

    /** Message thread: starts a notice fetch when the last one is a day old or more. */
    void checkIfDue();

    /** What the notice banner shows now: the held notice and dismissals, on today's date. */
    NoticeBannerState banner() const;

    /** True when the held notice marks this version out of date today; dismissals cannot
        change it. */
    bool isVersionOutOfDate() const;

    /** The notice currently held, copied under the state lock. */
    std::optional<Notice> notice() const;

    /** Makes an already verified notice the current one. */
    void setVerifiedNotice (std::optional<Notice> verified);

    /** What the user has dismissed, copied under the state lock. */
    NoticeDismissState dismissals() const;
    void setDismissState (NoticeDismissState state);

    const juce::String& getCurrentVersion() const noexcept { return currentVersion; }

    /** Today's date as YYYY-MM-DD; when empty, the local date is used. */
    std::function<juce::String()> todayHook;

private:
    const juce::String currentVersion;
    mutable std::mutex stateLock;
    std::optional<Notice> cachedNotice;
    NoticeDismissState dismissState;

    JUCE_DECLARE_NON_COPYABLE (NoticeService)
};

} // namespace pk::notice
