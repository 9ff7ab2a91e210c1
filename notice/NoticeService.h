#pragma once

#include "NoticeBanner.h"
#include "NoticeHttp.h"
#include "PackArchive.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace pk::notice
{

struct PackDownloadJob;

/** A background job of the notice service. It runs on the service's worker thread with the job's
    own client; every function it hands to `post` runs later on the message thread, in the order
    posted, after the job has returned (and never once the service is gone). */
using NoticeJob = std::function<void (NoticeHttp& http, std::function<void (std::function<void()>)> post)>;

/** The one update-notice and sound-pack service; the processor owns it.

    Its state lives in the application settings file, opened afresh for every access, so every
    running instance shares one notice, one set of dismissals and one daily schedule. It keeps
    the last verified notice (verified again at every load), fetches a new one at most once a day
    or when asked, and runs one background job at a time (a fetch or a pack download) on a worker
    thread of its own. Getters return copies taken under a lock and may be called on any thread;
    everything else is for the message thread. No operation throws to its caller. */
class NoticeService
{
public:
    explicit NoticeService (juce::String currentVersionText);

    /** Makes every queued finishing step a no-op, cancels the running transfer and joins the
        worker: no callback of a job runs once destruction has begun. */
    ~NoticeService();

    //==============================================================================
    // Injection points for tests; the program leaves every one of them empty.

    /** Makes a job's HTTP client; when empty, makeWebNoticeHttp. */
    std::function<std::unique_ptr<NoticeHttp>()> httpFactory;
    /** Hands a job's finishing step to the message thread; when empty, MessageManager::callAsync. */
    std::function<void (std::function<void()>)> messagePoster;
    /** Today's date as YYYY-MM-DD; when empty, todayIsoDate. */
    std::function<juce::String()> todayHook;
    /** Now, in whole seconds since 1970 UTC; when empty, the system clock. */
    std::function<juce::int64()> clockHook;
    /** The 32-byte Ed25519 key that verifies notices; when null, the built-in key. */
    const std::uint8_t* publicKeyOverride = nullptr;
    /** The sound-packs folder; when empty, the per-user default. */
    juce::File packsFolderOverride;
    /** How far a pack archive may unpack (tests lower it). */
    PackUnpackLimits unpackLimits;
    /** Starts the worker thread; when empty, a std::thread. Tests make it throw, as the system
        does when it cannot start a thread. */
    std::function<std::thread (std::function<void()>)> threadStarter;

    //==============================================================================
    /** Reloads the notice (verifying the stored text again) and the dismissals from the settings. */
    void loadState();

    /** Starts a notice fetch when the last one began a day ago or more (or at a time that is
        missing, not positive or in the future); the time is written before the fetch runs. Does
        nothing, and opens nothing, while a job runs. */
    void checkIfDue();

    /** Starts a notice fetch at once. onDone (true) runs after a valid notice was stored,
        onDone (false) when no endpoint gave one. False, and onDone dropped uncalled, when a job
        runs already or the job could not be started. */
    bool checkNow (std::function<void (bool)> onDone);

    /** True from the moment a job is accepted until its finishing step has run. */
    bool isBusy() const noexcept { return busy.load(); }

    /** The notice's latest version when it is newer than this program's, else empty. */
    juce::String latestVersionIfNewer() const;
    std::vector<NoticeLink> links() const;
    std::vector<SoundPack> soundPacks() const;
    std::optional<Notice> notice() const;

    /** What the notice banner shows now: the held notice and dismissals, on today's date. */
    NoticeBannerState banner() const;

    /** Records the dismissal of the current banner in the settings and reloads; nothing for a
        banner that cannot be dismissed. */
    void dismissBanner();

    /** True when the held notice marks this version out of date today; dismissals cannot
        change it. */
    bool isVersionOutOfDate() const;

    /** What the user has dismissed, as last loaded. */
    NoticeDismissState dismissals() const;

    /** The folder that holds every sound pack. */
    juce::File packsFolder() const;
    /** The folder a pack is unpacked or stored in. */
    juce::File packFolder (const SoundPack& pack) const;

    /** Starts downloading pack number `index` of the current notice. onDone (ok, message) runs on
        the message thread when the job has ended. False, and onDone dropped uncalled, for an index
        out of range, an out-of-date version, while a job runs, or when the job could not start. */
    bool downloadPack (int index, std::function<void (bool ok, juce::String message)> onDone);

    const juce::String& getCurrentVersion() const noexcept { return currentVersion; }

private:
    using Post = std::function<void (std::function<void()>)>;

    juce::String today() const;
    juce::int64 nowSeconds() const;
    const std::uint8_t* verificationKey() const noexcept;
    void writeCheckedAt();
    bool startFetch (std::function<void (bool)> onDone);
    static void runFetchJob (NoticeService& service, const juce::StringArray& urls, const std::uint8_t* key,
                             const std::function<void (bool)>& onDone, NoticeHttp& http, const Post& post);
    void storeFetchedNotice (const juce::String& text, const std::function<void (bool)>& onDone);
    bool startJob (NoticeJob job);
    void runWorker (const NoticeJob& job, const std::shared_ptr<NoticeHttp>& client,
                    const std::weak_ptr<int>& token, const Post& poster);
    static void finishJob (NoticeService* service, const std::weak_ptr<int>& token,
                           const std::vector<std::function<void()>>& callbacks);
    static void runDownloadJob (const PackDownloadJob& job, NoticeHttp& http, const Post& post);

    const juce::String currentVersion;
    mutable std::mutex stateLock; // guards cachedNotice and dismissState
    std::optional<Notice> cachedNotice;
    NoticeDismissState dismissState;
    std::atomic<bool> busy { false };
    std::thread worker;
    std::mutex httpLock; // guards currentHttp; never held together with stateLock
    NoticeHttp* currentHttp = nullptr;
    std::shared_ptr<int> aliveToken;
    std::shared_ptr<std::atomic<bool>> stopFlag; // raised by the destructor; jobs that work on files read it

    JUCE_DECLARE_NON_COPYABLE (NoticeService)
};

} // namespace pk::notice
