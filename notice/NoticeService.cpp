/*
 * Keeps a verified notice in memory, refreshes it through the settings file and runs one
 * background job at a time. A fetch passes from startFetch through startJob to runWorker on the
 * worker thread; what the job posts is collected there and handed as one step to the message
 * thread, where finishJob runs it. A fetched text is stored first and reaches the getters only
 * through loadState, which verifies it again. busy admits jobs, stateLock covers the notice and
 * dismissals, httpLock covers the client to cancel, and aliveToken tells a queued step whether the
 * service still exists.
 */
#include "NoticeService.h"

#include "SignedNotice.h"
#include "processor/AppSettings.h"

#include <juce_events/juce_events.h>

#include <limits>

namespace pk::notice
{

namespace
{
const char* const noticeFileKey = "noticeFile";
const char* const checkedAtKey = "noticeCheckedAt";
const char* const dismissedUpdateKey = "noticeDismissedUpdate";
const char* const dismissedMessagesKey = "noticeDismissedMessages";
const char* const endOfLifeDismissedKey = "noticeEndOfLifeDismissedOn";

constexpr juce::int64 secondsPerDay = 86400;
constexpr int fetchTimeoutMs = 5000;
constexpr std::size_t maxNoticeBytes = 262144;
constexpr int maxDismissedMessages = 50;

/** The signed decimal number at the start of the text (after white space; a sign allowed;
    reading stops at the first other character; no digits give 0), held to the int64 range. */
juce::int64 leadingInt64 (const juce::String& text)
{
    auto p = text.getCharPointer();
    while (juce::CharacterFunctions::isWhitespace (*p))
        ++p;

    bool negative = false;
    if (*p == '+' || *p == '-')
    {
        negative = *p == '-';
        ++p;
    }

    constexpr auto limit = (juce::uint64) std::numeric_limits<juce::int64>::max() + 1; // |min|
    juce::uint64 magnitude = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
    {
        const auto digit = (juce::uint64) (*p - '0');
        // The test comes before the multiplication so that it cannot wrap. With magnitude
        // 922337203685477580 a digit 8 gives exactly the limit, while a 9 would exceed it and is
        // held there; further digits leave it at the limit.
        magnitude = magnitude > (limit - digit) / 10 ? limit : magnitude * 10 + digit;
    }

    if (negative)
        return magnitude >= limit ? std::numeric_limits<juce::int64>::min() : -(juce::int64) magnitude;
    return magnitude >= limit ? std::numeric_limits<juce::int64>::max() : (juce::int64) magnitude;
}

/** The ids of a stored list: split at every ",", tokens that are empty or only white space
    dropped, the others kept unchanged and in order. */
juce::StringArray splitDismissedMessages (const juce::String& stored)
{
    juce::StringArray tokens;
    tokens.addTokens (stored, ",", "");
    juce::StringArray ids;
    ids.ensureStorageAllocated (tokens.size());
    for (const auto& token : tokens)
        if (token.containsNonWhitespaceChars())
            ids.add (token);
    return ids;
}
}

NoticeService::NoticeService (juce::String currentVersionText)
    : currentVersion (std::move (currentVersionText)),
      aliveToken (std::make_shared<int> (0)),
      stopFlag (std::make_shared<std::atomic<bool>> (false))
{
}

NoticeService::~NoticeService()
{
    // Dropped first, so a finishing step already queued finds the token expired and leaves the
    // service alone.
    aliveToken.reset();
    stopFlag->store (true);
    {
        // The lock is released before the join, because runWorker takes it on its way out and
        // would otherwise never end.
        const std::lock_guard<std::mutex> lock (httpLock);
        if (currentHttp != nullptr)
            currentHttp->cancel();
    }
    if (worker.joinable())
        worker.join();
}

//==============================================================================
juce::String NoticeService::today() const
{
    return todayHook ? todayHook() : todayIsoDate();
}

juce::int64 NoticeService::nowSeconds() const
{
    return clockHook ? clockHook() : juce::Time::currentTimeMillis() / 1000;
}

const std::uint8_t* NoticeService::verificationKey() const noexcept
{
    return publicKeyOverride != nullptr ? publicKeyOverride : noticeVerificationKey();
}

//==============================================================================
void NoticeService::loadState()
{
    std::optional<Notice> parsed;
    NoticeDismissState read;
    {
        const auto settings = Plonkwerk::openAppSettings();
        const auto text = settings->getValue (noticeFileKey, {});
        if (text.isNotEmpty())
            parsed = parseSignedNotice (text, verificationKey());
        read.dismissedUpdate = settings->getValue (dismissedUpdateKey, {});
        read.dismissedMessages = splitDismissedMessages (settings->getValue (dismissedMessagesKey, {}));
        read.endOfLifeDismissedOn = settings->getValue (endOfLifeDismissedKey, {});
    }

    // Reading and verifying happen before the lock is taken, so getters wait only for two moves.
    // An absent or refused text leaves the notice empty, replacing the one held before.
    const std::lock_guard<std::mutex> lock (stateLock);
    cachedNotice = std::move (parsed);
    dismissState = std::move (read);
}

void NoticeService::writeCheckedAt()
{
    const auto settings = Plonkwerk::openAppSettings();
    settings->setValue (checkedAtKey, juce::String (nowSeconds()));
    settings->saveIfNeeded();
}

void NoticeService::checkIfDue()
{
    // Checked before the time is written, since startJob would refuse anyway and the day's attempt
    // would be used up for nothing.
    if (busy.load())
        return;

    {
        const auto settings = Plonkwerk::openAppSettings();
        const auto last = leadingInt64 (settings->getValue (checkedAtKey, {}));
        const auto now = nowSeconds();
        // With last at 1000 the next check is due from 87400 on. A time ahead of now, as after the
        // clock was set back, counts as due; otherwise checks would stop until the clock caught
        // up.
        const bool due = last <= 0 || last > now || now - last >= secondsPerDay;
        if (! due)
            return;

        // Written before the fetch runs, so a failing fetch is not tried again for a day.
        settings->setValue (checkedAtKey, juce::String (now));
        settings->saveIfNeeded();
    }
    startFetch ({});
}

bool NoticeService::checkNow (std::function<void (bool)> onDone)
{
    if (busy.load())
        return false;

    // A manual check moves the daily schedule too: the next automatic one is due a day from here.
    writeCheckedAt();
    return startFetch (std::move (onDone));
}

bool NoticeService::startFetch (std::function<void (bool)> onDone)
{
    const auto urls = noticeUrls();
    // The job holds this bare pointer, so an override key must stay valid until the job ends.
    const auto* key = verificationKey();
    return startJob ([this, urls, key, onDone = std::move (onDone)] (NoticeHttp& http, Post post) {
        runFetchJob (*this, urls, key, onDone, http, post);
    });
}

void NoticeService::runFetchJob (NoticeService& service, const juce::StringArray& urls, const std::uint8_t* key,
                                 const std::function<void (bool)>& onDone, NoticeHttp& http, const Post& post)
{
    for (const auto& url : urls)
    {
        // A fresh block for each endpoint, because fetch appends and a failed attempt may leave
        // bytes behind.
        juce::MemoryBlock body;
        if (! http.fetch (url, fetchTimeoutMs, maxNoticeBytes, body))
            continue;

        const auto text = textFromUtf8 (body.getData(), body.getSize());
        // A body that yields no text or no verified notice is treated like a failed request: the
        // next endpoint is tried.
        if (! text.has_value() || ! parseSignedNotice (*text, key).has_value())
            continue;

        // Only the text travels on: loadState verifies what was stored.
        post ([&service, stored = *text, onDone] { service.storeFetchedNotice (stored, onDone); });
        return;
    }

    if (onDone)
        post ([onDone] { onDone (false); });
}

void NoticeService::storeFetchedNotice (const juce::String& text, const std::function<void (bool)>& onDone)
{
    {
        const auto settings = Plonkwerk::openAppSettings();
        settings->setValue (noticeFileKey, text);
        settings->saveIfNeeded();
    }
    loadState();
    // Comes last, because the callback may destroy the service.
    if (onDone)
        onDone (true);
}

//==============================================================================
bool NoticeService::startJob (NoticeJob job)
{
    // The exchange tests and claims in one step; from here an exit must either leave a worker
    // running or go through refuse.
    if (busy.exchange (true))
        return false;

    // The last worker has handed over its finishing step and is ending.
    if (worker.joinable())
        worker.join();

    std::shared_ptr<NoticeHttp> client;
    try
    {
        client = httpFactory ? httpFactory() : makeWebNoticeHttp();
    }
    catch (...)
    {
    }

    const auto refuse = [this] {
        {
            const std::lock_guard<std::mutex> lock (httpLock);
            currentHttp = nullptr;
        }
        busy.store (false);
        return false;
    };

    if (client == nullptr)
        return refuse();

    {
        // Registered before the thread starts, so the destructor can cancel a job that has not
        // made its first request.
        const std::lock_guard<std::mutex> lock (httpLock);
        currentHttp = client.get();
    }

    // The poster is copied so the worker need not read the member, and the token is held weakly so
    // that the job cannot keep it alive. The bare this stays valid because the destructor joins
    // the worker.
    std::function<void()> body = [this, job = std::move (job), client, token = std::weak_ptr<int> (aliveToken), poster = messagePoster] {
        runWorker (job, client, token, poster);
    };

    // A thread that cannot start (the system's limit reached) must not leave the service busy
    // for good: the job and its callback are dropped.
    try
    {
        worker = threadStarter ? threadStarter (std::move (body)) : std::thread (std::move (body));
    }
    catch (...)
    {
        worker = std::thread();
    }

    if (! worker.joinable())
        return refuse();
    return true;
}

void NoticeService::runWorker (const NoticeJob& job, const std::shared_ptr<NoticeHttp>& client,
                               const std::weak_ptr<int>& token, const Post& poster)
{
    std::vector<std::function<void()>> callbacks;
    try
    {
        // Steps are only collected here; sending them together after the job keeps their order and
        // lets busy end before the first one.
        job (*client, [&callbacks] (std::function<void()> step) { callbacks.push_back (std::move (step)); });
    }
    catch (...)
    {
        // Swallowed: the steps posted before the exception still run.
    }

    {
        // Cleared while client still holds the object, so the destructor cannot cancel a deleted
        // one.
        const std::lock_guard<std::mutex> lock (httpLock);
        currentHttp = nullptr;
    }

    try
    {
        std::function<void()> finish = [this, token, steps = std::move (callbacks)] { finishJob (this, token, steps); };
        if (poster)
            poster (std::move (finish));
        else
            juce::MessageManager::callAsync (std::move (finish));
    }
    catch (...)
    {
    }
}

// Static, and given the service as a pointer, because it may run after the service is gone. The
// token check is enough only while this and the destructor run on the same thread.
void NoticeService::finishJob (NoticeService* service, const std::weak_ptr<int>& token,
                               const std::vector<std::function<void()>>& callbacks)
{
    // The service is only touched while its token lives: it may be gone already.
    if (token.expired())
        return;

    // Idle before the callbacks run, so a callback may start the next job.
    service->busy.store (false);
    // The list belongs to the finishing step and not to the service, so the loop survives a
    // callback that destroys the service.
    for (const auto& step : callbacks)
    {
        if (token.expired()) // a callback destroyed the service
            return;
        if (step)
            step();
    }
}

//==============================================================================
juce::String NoticeService::latestVersionIfNewer() const
{
    const std::lock_guard<std::mutex> lock (stateLock);
    if (cachedNotice.has_value() && cachedNotice->latestVersion.isNotEmpty()
        && compareVersions (cachedNotice->latestVersion, currentVersion) > 0)
        return cachedNotice->latestVersion;
    return {};
}

std::vector<NoticeLink> NoticeService::links() const
{
    const std::lock_guard<std::mutex> lock (stateLock);
    return cachedNotice.has_value() ? cachedNotice->links : std::vector<NoticeLink>();
}

std::vector<SoundPack> NoticeService::soundPacks() const
{
    const std::lock_guard<std::mutex> lock (stateLock);
    return cachedNotice.has_value() ? cachedNotice->soundPacks : std::vector<SoundPack>();
}

std::optional<Notice> NoticeService::notice() const
{
    const std::lock_guard<std::mutex> lock (stateLock);
    return cachedNotice;
}

NoticeDismissState NoticeService::dismissals() const
{
    const std::lock_guard<std::mutex> lock (stateLock);
    return dismissState;
}

NoticeBannerState NoticeService::banner() const
{
    std::optional<Notice> noticeCopy;
    NoticeDismissState dismissCopy;
    {
        // Both are copied under one lock so that they come from the same load; the date hook and
        // the banner rules then run unlocked.
        const std::lock_guard<std::mutex> lock (stateLock);
        noticeCopy = cachedNotice;
        dismissCopy = dismissState;
    }
    return buildNoticeBanner (noticeCopy, currentVersion, today(), dismissCopy);
}

bool NoticeService::isVersionOutOfDate() const
{
    return banner().outOfDate;
}

void NoticeService::dismissBanner()
{
    const auto shown = banner();
    if (! shown.dismissable)
        return;

    std::optional<Notice> noticeCopy;
    {
        const std::lock_guard<std::mutex> lock (stateLock);
        noticeCopy = cachedNotice;
    }
    if (! noticeCopy.has_value())
        return;

    const auto settings = Plonkwerk::openAppSettings();
    switch (shown.kind)
    {
        case updateAvailableBanner:
            settings->setValue (dismissedUpdateKey, noticeCopy->latestVersion);
            break;
        case messageBanner:
        {
            // Read from the file and not from dismissState, so ids another instance added since
            // the last load are kept.
            auto ids = splitDismissedMessages (settings->getValue (dismissedMessagesKey, {}));
            if (! ids.contains (noticeCopy->messageId))
                ids.add (noticeCopy->messageId);
            if (ids.size() > maxDismissedMessages)
                ids.removeRange (0, ids.size() - maxDismissedMessages); // the oldest go
            settings->setValue (dismissedMessagesKey, ids.joinIntoString (","));
            break;
        }
        case endOfSupportBanner:
            // Storing the date lets the warning return: dismissed on the 10th, it stays away
            // through the 12th and may show again on the 13th.
            settings->setValue (endOfLifeDismissedKey, today());
            break;
        default:
            return; // nothing to record (an out-of-date banner is never dismissable)
    }
    // Saved before the reload, because loadState opens the settings afresh.
    settings->saveIfNeeded();
    loadState();
}

} // namespace pk::notice
