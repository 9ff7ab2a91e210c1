#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace pk::notice
{

/** The network access of the notice service: plain GET requests whose failures are reported
    only as false (no exception, no reason). One client serves one background job. */
class NoticeHttp
{
public:
    virtual ~NoticeHttp() = default;

    /** GETs `url` and appends its body to `out`. True only when the status was 200 and the whole
        body, at most `maxBytes`, arrived without error. */
    virtual bool fetch (const juce::String& url, int timeoutMs, std::size_t maxBytes, juce::MemoryBlock& out) = 0;

    /** GETs `url` into `target`, replacing what the file held. True only when the status was 200
        and the whole body, at most `maxBytes`, was written and flushed. A failure may leave a
        partial file, which the caller removes. */
    virtual bool download (const juce::String& url, const juce::File& target, juce::int64 maxBytes) = 0;

    /** Any thread: makes the running transfer, and every later one on this client, fail promptly. */
    virtual void cancel() {}
};

/** A new client on JUCE's web streams (curl, HTTPS). */
std::unique_ptr<NoticeHttp> makeWebNoticeHttp();

/** The notice endpoints to try, in order: the environment variable "PK_NOTICE_URL" alone when it
    is set and not blank after trimming, else the three built-in endpoints (a build setting). */
juce::StringArray noticeUrls();

} // namespace pk::notice
