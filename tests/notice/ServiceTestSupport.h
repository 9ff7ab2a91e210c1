#pragma once

// What the notice service's tests drive it with: a scripted HTTP client whose answers and calls
// the test sees (and that can hold a download until it is released or cancelled), a queue that
// stands in for the message thread (the test runs the posted finishing steps itself), a settable
// clock and date, and the service wired to all of them over a settings file of the test's own.

#include "NoticeTestSupport.h"
#include "SignedNoticeSettings.h"
#include "notice/NoticeService.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace pk::test
{

/** The answers of scripted clients and what was asked of them; shared by every client a
    service makes, and alive as long as the test keeps it. */
struct HttpScript
{
    struct Call
    {
        std::string kind; // "fetch" or "download"
        std::string url;
        int timeoutMs = 0;
        juce::int64 maxBytes = 0;
        juce::File target;
    };

    // A URL that is not listed fails.
    std::map<std::string, std::string> fetchBodies;
    std::map<std::string, std::string> downloadBodies;

    // When set, a download writes the first half of its body and then waits until release()
    // (then it completes) or a cancel (then it fails).
    bool holdDownloads = false;

    // When set, a fetch throws; a download writes the first half of its body, then throws.
    bool throwInFetch = false;
    bool throwInDownload = false;

    // Called at the start of every fetch, on the worker thread.
    std::function<void (const std::string& url)> onFetch;

    void release()
    {
        const std::lock_guard<std::mutex> guard (lock);
        released = true;
        changed.notify_all();
    }

    /** Waits until a download is being held, at most `timeout`. */
    bool waitUntilHolding (std::chrono::milliseconds timeout = std::chrono::seconds (10))
    {
        std::unique_lock<std::mutex> guard (lock);
        return changed.wait_for (guard, timeout, [this] { return holding > 0; });
    }

    std::vector<Call> callsSoFar() const
    {
        const std::lock_guard<std::mutex> guard (lock);
        return calls;
    }

    int cancels() const
    {
        const std::lock_guard<std::mutex> guard (lock);
        return cancelCount;
    }

    mutable std::mutex lock;
    std::condition_variable changed;
    std::vector<Call> calls;
    bool released = false;
    int holding = 0;
    int cancelCount = 0;
};

class ScriptedHttp final : public pk::notice::NoticeHttp
{
public:
    explicit ScriptedHttp (std::shared_ptr<HttpScript> scriptToUse) : script (std::move (scriptToUse)) {}

    bool fetch (const juce::String& url, int timeoutMs, std::size_t maxBytes, juce::MemoryBlock& out) override
    {
        if (script->onFetch)
            script->onFetch (url.toStdString());
        const std::lock_guard<std::mutex> guard (script->lock);
        if (script->throwInFetch)
            throw std::runtime_error ("a scripted failure");
        script->calls.push_back ({ "fetch", url.toStdString(), timeoutMs, (juce::int64) maxBytes, {} });
        const auto found = script->fetchBodies.find (url.toStdString());
        if (cancelled || found == script->fetchBodies.end() || found->second.size() > maxBytes)
            return false;
        out.append (found->second.data(), found->second.size());
        return true;
    }

    bool download (const juce::String& url, const juce::File& target, juce::int64 maxBytes) override
    {
        std::unique_lock<std::mutex> guard (script->lock);
        script->calls.push_back ({ "download", url.toStdString(), 0, maxBytes, target });
        const auto found = script->downloadBodies.find (url.toStdString());
        if (cancelled || found == script->downloadBodies.end())
            return false;
        const auto body = found->second;
        if ((juce::int64) body.size() > maxBytes)
            return false;
        if (script->throwInDownload)
        {
            target.replaceWithData (body.data(), body.size() / 2);
            throw std::runtime_error ("a scripted failure");
        }

        if (! script->holdDownloads)
            return target.replaceWithData (body.data(), body.size());

        target.replaceWithData (body.data(), body.size() / 2);
        ++script->holding;
        script->changed.notify_all();
        script->changed.wait (guard, [this] { return cancelled || script->released; });
        --script->holding;
        return ! cancelled && target.replaceWithData (body.data(), body.size());
    }

    void cancel() override
    {
        const std::lock_guard<std::mutex> guard (script->lock);
        cancelled = true;
        ++script->cancelCount;
        script->changed.notify_all();
    }

private:
    std::shared_ptr<HttpScript> script;
    bool cancelled = false; // guarded by the script's lock
};

/** Stands in for the message thread: finishing steps handed over by the worker wait here until
    the test runs them. */
class PostedSteps
{
public:
    std::function<void (std::function<void()>)> poster()
    {
        return [this] (std::function<void()> step) {
            const std::lock_guard<std::mutex> guard (lock);
            steps.push_back (std::move (step));
            changed.notify_all();
        };
    }

    /** Waits until `count` steps in all have been handed over, at most `timeout`. */
    bool waitFor (std::size_t count = 1, std::chrono::milliseconds timeout = std::chrono::seconds (10))
    {
        std::unique_lock<std::mutex> guard (lock);
        return changed.wait_for (guard, timeout, [&] { return handedOver() >= count; });
    }

    /** Runs every step waiting, in order; returns how many ran. */
    int runAll()
    {
        std::deque<std::function<void()>> toRun;
        {
            const std::lock_guard<std::mutex> guard (lock);
            std::swap (toRun, steps);
            ran += toRun.size();
        }
        for (auto& step : toRun)
            step();
        return (int) toRun.size();
    }

    /** Waits until a step is waiting (a job's finishing step: the worker may have handed it
        over already) and runs every step waiting: that job's whole ending. */
    bool finishNextJob (std::chrono::milliseconds timeout = std::chrono::seconds (10))
    {
        {
            std::unique_lock<std::mutex> guard (lock);
            if (! changed.wait_for (guard, timeout, [this] { return ! steps.empty(); }))
                return false;
        }
        runAll();
        return true;
    }

    std::size_t waiting() const
    {
        const std::lock_guard<std::mutex> guard (lock);
        return steps.size();
    }

private:
    std::size_t handedOver() const { return ran + steps.size(); }

    mutable std::mutex lock;
    std::condition_variable changed;
    std::deque<std::function<void()>> steps;
    std::size_t ran = 0;
};

/** A service over a settings file of the test's own, with the scripted client, the step queue,
    a settable clock (seconds since 1970) and a settable date. Members are declared so that the
    service goes first. */
struct ServiceRig
{
    ServiceRig()
    {
        settings.attach (*service);
        service->httpFactory = [script = script] { return std::make_unique<ScriptedHttp> (script); };
        service->messagePoster = steps.poster();
        service->clockHook = [this] { return now; };
        service->todayHook = [this] { return today; };
    }

    /** Signs and stores the payload, then reloads the service. */
    void storeNotice (const juce::String& payloadJson)
    {
        settings.storeSignedNotice (payloadJson);
        service->loadState();
    }

    SignedNoticeSettings settings;
    std::shared_ptr<HttpScript> script = std::make_shared<HttpScript>();
    PostedSteps steps;
    juce::int64 now = 1900000000; // 2030-03-17
    juce::String today = "2030-03-17";
    std::unique_ptr<pk::notice::NoticeService> service = std::make_unique<pk::notice::NoticeService> ("1.0.0");
};

/** Runs the message loop (the program's own message thread, for services without an injected
    poster) until `done` holds or `timeoutMs` has passed; true when it holds. */
inline bool runMessagesUntil (const std::function<bool()>& done, int timeoutMs = 10000)
{
    for (int waited = 0; ! done() && waited < timeoutMs; waited += 10)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    return done();
}

/** checkNow on the program's own message thread: the results its callback was given. */
inline std::vector<bool> checkNowAndWait (pk::notice::NoticeService& service)
{
    std::vector<bool> results;
    EXPECT_TRUE (service.checkNow ([&results] (bool ok) { results.push_back (ok); }));
    runMessagesUntil ([&] { return ! results.empty(); });
    return results;
}

/** A valid notice payload with the given extra members (JSON text without the braces). */
inline juce::String noticePayload (const juce::String& members)
{
    return "{" + members + "}";
}

} // namespace pk::test
