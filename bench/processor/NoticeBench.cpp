// Reading a signed notice of the largest size a fetch accepts (262144 bytes): the service does it
// on the message thread at every state load, so it must stay well under 10 ms; and the whole state
// load around it (open the settings file, verify the stored notice, read the dismissals, close),
// which the processor runs every 60 s on the message thread, under 20 ms.

#include "NoticeSigner.h"
#include "SignedNoticeSettings.h"
#include "notice/NoticeService.h"
#include "notice/SignedNotice.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int envelopeBytes = 262144;

// A notice whose payload is mostly sound packs (far more than the fifty kept), whose envelope is
// exactly envelopeBytes long.
juce::String largestEnvelope (const pk::test::NoticeSigner& signer)
{
    const int envelopeOverhead = 157; // {"payload":"", "signature" with 128 digits, quotes and braces
    const int base64Chars = (envelopeBytes - envelopeOverhead) / 4 * 4;
    const int payloadBytes = base64Chars / 4 * 3;

    juce::String payload = R"({"latestVersion":"1.3.0","downloadUrl":"https://example.invalid/download",)"
                           R"("message":{"id":"m1","text":"New sound packs are out"},"soundPacks":[)";
    for (int i = 0; payload.length() < payloadBytes - 400; ++i)
        payload << (i > 0 ? "," : "") << R"({"name":"Pack )" << i << R"(","url":"https://example.invalid/packs/)" << i
                << R"(.zip","sha256":"0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef"})";
    payload << R"(],"minRecommendedVersion":"1.0","graceEndsAt":"2031-01-01","pad":")";
    payload << juce::String::repeatedString (" ", payloadBytes - payload.length() - 2) << "\"}";
    jassert (payload.length() == payloadBytes);

    auto envelope = signer.envelope (payload);
    return juce::String::repeatedString (" ", envelopeBytes - envelope.length()) + envelope;
}

void BM_ParseSignedNotice262144 (benchmark::State& state)
{
    const pk::test::NoticeSigner signer;
    const auto envelope = largestEnvelope (signer);
    if (envelope.getNumBytesAsUTF8() != (size_t) envelopeBytes || ! pk::notice::parseSignedNotice (envelope, signer.publicKey()))
    {
        state.SkipWithError ("the benchmark envelope does not verify");
        return;
    }

    for (auto _ : state)
        benchmark::DoNotOptimize (pk::notice::parseSignedNotice (envelope, signer.publicKey()));
    state.SetBytesProcessed ((int64_t) state.iterations() * envelopeBytes);
}

void BM_NoticeLoadState262144 (benchmark::State& state)
{
    pk::test::SignedNoticeSettings settings;
    const auto envelope = largestEnvelope (pk::test::noticeTestSigner());
    settings.setValue ("noticeFile", envelope);
    settings.setValue ("noticeDismissedMessages", "m0,m1,m2,m3,m4,m5,m6,m7,m8,m9");
    pk::notice::NoticeService service ("1.0.0");
    settings.attach (service);
    if (envelope.getNumBytesAsUTF8() != (size_t) envelopeBytes || ! service.notice().has_value())
    {
        state.SkipWithError ("the stored notice does not verify");
        return;
    }

    for (auto _ : state)
        service.loadState();
    state.counters["fileBytes"] = (double) settings.settingsFile().getSize();
}
}

BENCHMARK (BM_ParseSignedNotice262144)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_NoticeLoadState262144)->Unit (benchmark::kMillisecond);
