// Fuzzes the signed-notice reader: whole envelopes, as text the way a fetch hands them on, and
// payloads on their own (a mutated envelope almost never keeps a valid signature, so the payload
// reader behind the signature check is fed directly too). Seeds: the notice tests' envelopes and
// payloads, signed with the tests' fixed key, which this target also verifies with.

#include "FuzzSupport.h"
#include "NoticeSigner.h"
#include "notice/SignedNotice.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    pk::fuzz::abortOnJuceAssertions();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static const pk::test::NoticeSigner signer;

    if (const auto text = pk::notice::textFromUtf8 (data, size))
        (void) pk::notice::parseSignedNotice (*text, signer.publicKey());

    (void) pk::notice::readNoticePayload (juce::MemoryBlock (data, size));
    return 0;
}
