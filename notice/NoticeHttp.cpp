/*
 * Performs GET requests over JUCE web streams for one client. Both fetch and download get a
 * connected stream from open, allow one byte beyond the limit so that an oversized body shows, and
 * then clear the registration. The stream pointer and the cancelled flag are shared with cancel,
 * which may run on another thread, so streamLock guards both. The endpoint list is chosen
 * separately, from the environment or the build settings.
 */
#include "NoticeHttp.h"

#include "NoticeBuildSettings.h"

#include <mutex>

namespace pk::notice
{

namespace
{
constexpr int maxRedirects = 3;
constexpr int downloadConnectTimeoutMs = 15000;
constexpr int downloadWriteBufferBytes = 16384;

class WebNoticeHttp final : public NoticeHttp
{
public:
    bool fetch (const juce::String& url, int timeoutMs, std::size_t maxBytes, juce::MemoryBlock& out) override
    {
        const auto stream = open (url, timeoutMs);
        if (stream == nullptr)
            return false;

        // One byte past the limit tells a body of exactly the limit from a longer one.
        const auto read = stream->readIntoMemoryBlock (out, (ssize_t) maxBytes + 1);
        // The total size of out is checked as well because the body is appended: bytes held before
        // the call count toward maxBytes.
        const bool good = read <= maxBytes && ! stream->isError() && out.getSize() <= maxBytes;
        // Must come before the stream is destroyed on return, or cancel could call into a deleted
        // object.
        clearCurrentStream();
        return good;
    }

    bool download (const juce::String& url, const juce::File& target, juce::int64 maxBytes) override
    {
        const auto stream = open (url, downloadConnectTimeoutMs);
        if (stream == nullptr)
            return false;

        bool good = false;
        {
            juce::FileOutputStream file (target, downloadWriteBufferBytes);
            // FileOutputStream opens an existing file at its end, so rewinding and truncating are
            // what make this a replacement and not an append.
            if (file.openedOk() && file.setPosition (0) && file.truncate().wasOk())
            {
                const auto written = file.writeFromInputStream (*stream, maxBytes + 1);
                const bool copied = written >= 0 && written <= maxBytes && stream->isExhausted() && ! stream->isError();
                // Buffered bytes may reach the file only here, so the status is read after the
                // flush to catch a late write error.
                file.flush();
                good = copied && file.getStatus().wasOk();
            }
        }
        clearCurrentStream();
        return good;
    }

    void cancel() override
    {
        const std::lock_guard<std::mutex> lock (streamLock);
        // Never reset, so open refuses later requests on this client even when no transfer was
        // running.
        cancelled = true;
        if (currentStream != nullptr)
            currentStream->cancel();
    }

private:
    // A connected stream with status 200, registered as the current stream until the caller
    // clears it; nothing after a cancel or on any failure.
    std::unique_ptr<juce::WebInputStream> open (const juce::String& url, int timeoutMs)
    {
        auto stream = std::make_unique<juce::WebInputStream> (juce::URL (url), false);
        stream->withConnectionTimeout (timeoutMs).withNumRedirectsToFollow (maxRedirects);

        {
            // Registered before it connects, so that a cancel during the connection reaches it.
            const std::lock_guard<std::mutex> lock (streamLock);
            if (cancelled)
                return nullptr;
            currentStream = stream.get();
        }

        if (stream->connect (nullptr) && ! stream->isError() && stream->getStatusCode() == 200)
            return stream;

        clearCurrentStream();
        return nullptr;
    }

    void clearCurrentStream()
    {
        const std::lock_guard<std::mutex> lock (streamLock);
        currentStream = nullptr;
    }

    std::mutex streamLock;
    juce::WebInputStream* currentStream = nullptr;
    bool cancelled = false;
};
}

std::unique_ptr<NoticeHttp> makeWebNoticeHttp()
{
    return std::make_unique<WebNoticeHttp>();
}

juce::StringArray noticeUrls()
{
    const auto overridden = juce::SystemStats::getEnvironmentVariable ("PK_NOTICE_URL", {}).trim();
    if (overridden.isNotEmpty())
        return juce::StringArray (overridden);

    return juce::StringArray (PLONKWERK_NOTICE_ENDPOINT_1, PLONKWERK_NOTICE_ENDPOINT_2, PLONKWERK_NOTICE_ENDPOINT_3);
}

} // namespace pk::notice
