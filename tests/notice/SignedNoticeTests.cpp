/*
 * Signs small JSON payloads with a test key, wraps them in envelopes and checks whether
 * parseSignedNotice returns a notice. An envelope is a JSON object holding the payload as Base64
 * and the signature as hexadecimal, and the signed message is a fixed prefix followed by the
 * decoded payload bytes. The tests follow that path: signature and envelope shape, length limit,
 * key, signed message, Base64, then the UTF-8 and JSON of the payload. Most refusals are built so
 * that only one stage can cause them, for instance by signing a bad payload correctly.
 */
#include "NoticeBuildSettings.h"
#include "NoticeTestSupport.h"

#include <functional>

using namespace pk::notice;
using namespace pk::test;

namespace
{
// The first test reads the version back as 1.2.0, so the two have to change together.
const juce::String validPayload = R"({"latestVersion":"1.2.0","downloadUrl":"https://example.invalid/get"})";

// The signature with the group order L added to its scalar half S (little-endian): [S + L]B is
// the same point as [S]B, so the verification equation still holds, but S is no longer below L.
juce::String withGroupOrderAdded (const juce::MemoryBlock& signature)
{
    // Least significant byte first, so index i lines up with byte 32 + i of the signature.
    static constexpr unsigned char groupOrder[32] = { 0xed, 0xd3, 0xf5, 0x5c, 0x1a, 0x63, 0x12, 0x58,
                                                      0xd6, 0x9c, 0xf7, 0xa2, 0xde, 0xf9, 0xde, 0x14,
                                                      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                                      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10 };
    // MemoryBlock copies its bytes, so the caller's signature stays as it was.
    juce::MemoryBlock changed (signature);
    auto* bytes = static_cast<unsigned char*> (changed.getData());
    unsigned carry = 0;
    // Adds byte by byte from the low end and leaves the first 32 bytes alone. For example 0xff +
    // 0xed + 0 is 0x1ec: 0xec is stored and 1 carried. The last carry is always 0 for a proper
    // signature, because S is below L and so S + L still fits in 32 bytes.
    for (int i = 0; i < 32; ++i)
    {
        const unsigned sum = bytes[32 + i] + groupOrder[i] + carry;
        bytes[32 + i] = (unsigned char) (sum & 0xff);
        carry = sum >> 8;
    }
    // Group size 0 puts no spaces between the bytes, so the 64 bytes give 128 digits in a row.
    return juce::String::toHexString (changed.getData(), (int) changed.getSize(), 0);
}

// One character replaced by another of the same kind, so that the text stays well-formed.
juce::String withCharacterChanged (const juce::String& text, int index, juce::juce_wchar replacement)
{
    // An equal replacement would leave the text unchanged, and a case that expects a refusal would
    // then be testing a valid envelope.
    jassert (text[index] != replacement);
    return text.substring (0, index) + juce::String::charToString (replacement) + text.substring (index + 1);
}
}

TEST (SignedNotice, TamperingWithOneValidEnvelope)
{
    const auto& signer = testSigner();
    const auto payload = bytesOf (validPayload);
    const auto payload64 = base64Of (payload);
    const auto signature = signer.signatureHexOf (payload);
    // Signs the same payload, so that its envelope is well-formed and only the key is wrong.
    const NoticeSigner otherSigner (0x42);

    struct Case
    {
        const char* name;
        juce::String envelope;
        bool verifies;
    };
    // A signature of 64 bytes is 128 digits, so the padded cases have 128 + 72 = 200 and 128 + 200
    // = 328. Digit 77 lies in the S half, which starts at digit 64. The changed payload character
    // is still in the Base64 alphabet, so the text decodes, but to other bytes than those signed.
    // The empty payload carries a signature made over an empty payload, so it is refused for being
    // empty.
    const Case cases[] = {
        { "the envelope as signed", signer.envelope (payload), true },
        { "signature in capitals", NoticeSigner::envelopeOf (payload64, signature.toUpperCase()), true },
        { "other keys of the envelope are ignored", R"({"note":[1,2],"payload":")" + payload64 + R"(","signature":")" + signature + "\"}", true },
        { "one hex digit changed", NoticeSigner::envelopeOf (payload64, withCharacterChanged (signature, 77, signature[77] == 'a' ? 'b' : 'a')), false },
        { "one payload character changed", NoticeSigner::envelopeOf (withCharacterChanged (payload64, 0, payload64[0] == 'e' ? 'f' : 'e'), signature), false },
        { "signed with another key", otherSigner.envelope (payload), false },
        { "S + L in place of S", NoticeSigner::envelopeOf (payload64, withGroupOrderAdded (signer.signatureOf (payload))), false },
        { "127 digits", NoticeSigner::envelopeOf (payload64, signature.dropLastCharacters (1)), false },
        { "129 digits", NoticeSigner::envelopeOf (payload64, signature + "0"), false },
        { "200 digits", NoticeSigner::envelopeOf (payload64, signature + juce::String::repeatedString ("0", 72)), false },
        { "more than 200 characters", NoticeSigner::envelopeOf (payload64, signature + juce::String::repeatedString ("0", 200)), false },
        { "a signature that is no hexadecimal", NoticeSigner::envelopeOf (payload64, withCharacterChanged (signature, 5, 'g')), false },
        { "an empty payload", NoticeSigner::envelopeOf ({}, signer.signatureHexOf ({})), false },
        { "a payload that is a number", R"({"payload":12,"signature":")" + signature + "\"}", false },
        { "a signature that is a number", R"({"payload":")" + payload64 + R"(","signature":12})", false },
        { "no signature", R"({"payload":")" + payload64 + "\"}", false },
        { "an envelope that is an array", R"([{"payload":")" + payload64 + R"(","signature":")" + signature + "\"}]", false },
        { "an envelope that is no JSON", "payload=" + payload64 + "&signature=" + signature, false },
        { "an empty text", {}, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto notice = parseSignedNotice (c.envelope, signer.publicKey());
        // Has to be an ASSERT: the version check below dereferences the notice, which must not
        // happen when it is missing.
        ASSERT_EQ (notice.has_value(), c.verifies);
        if (c.verifies)
        {
            EXPECT_EQ (notice->latestVersion, "1.2.0");
        }
    }
}

TEST (SignedNotice, EnvelopeLengthLimitIsCountedInCharacters)
{
    const auto envelope = testSigner().envelope (validPayload);
    const int limit = 1'048'576;
    // Spaces before a JSON value mean nothing and lie outside the signed bytes, so padding changes
    // the length and nothing else.
    const auto padTo = [&] (int length) { return juce::String::repeatedString (" ", length - envelope.length()) + envelope; };

    // The limit itself is still accepted; one character more is refused.
    EXPECT_TRUE (parseSignedNotice (padTo (limit), testSigner().publicKey()).has_value());
    EXPECT_FALSE (parseSignedNotice (padTo (limit + 1), testSigner().publicKey()).has_value());

    // Characters, not bytes: two-byte characters in an ignored member keep a text of the limit in.
    const auto wide = [&] (int length) {
        // The 7 is what the wrapping adds: six characters before the filler, two after it, less
        // the opening brace dropped from the envelope.
        const auto filler = juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), length - envelope.length() - 7);
        return "{\"x\":\"" + filler + "\"," + envelope.substring (1);
    };
    // These two checks prove the premise: the text is exactly at the limit in characters but over
    // it in bytes. Without them a slip in the arithmetic could let the test pass for the wrong
    // reason.
    ASSERT_EQ (wide (limit).length(), limit);
    ASSERT_GT (wide (limit).getNumBytesAsUTF8(), (size_t) limit);
    EXPECT_TRUE (parseSignedNotice (wide (limit), testSigner().publicKey()).has_value());
    EXPECT_FALSE (parseSignedNotice (wide (limit + 1), testSigner().publicKey()).has_value());
}

TEST (SignedNotice, OnlyTheGivenKeyVerifies)
{
    const auto envelope = testSigner().envelope (validPayload);
    // A null key is a refusal, not a crash and not a fallback to the compiled-in key.
    EXPECT_FALSE (parseSignedNotice (envelope, nullptr).has_value());
    // The compiled-in key is the project's own, not the tests' key.
    EXPECT_FALSE (parseSignedNotice (envelope, noticeVerificationKey()).has_value());
    // toHexString writes small letters, so the setting is lowered first and may be given in
    // capitals.
    EXPECT_EQ (juce::String::toHexString (noticeVerificationKey(), (int) noticeKeyBytes, 0),
               juce::String (PLONKWERK_NOTICE_KEY_HEX).toLowerCase());
}

TEST (SignedNotice, SignedMessageIsPrefixThenPayload)
{
    const auto message = buildSignedNoticeMessage (bytesOf ("{}"));
    // The five prefix bytes are written as numbers here and as text below, where an empty payload
    // leaves the prefix alone.
    EXPECT_EQ (message, bytesOf ({ 0x50, 0x4b, 0x4e, 0x31, 0x0a, '{', '}' }));
    EXPECT_EQ (buildSignedNoticeMessage ({}), bytesOf ("PKN1\n"));
}

TEST (SignedNotice, Base64IsDecodedQuadByQuad)
{
    const auto emptyObject = bytesOf ("{}");
    const auto spacedObject = bytesOf (" {}");
    const auto longer = bytesOf (validPayload);
    const auto longer64 = base64Of (longer);

    struct Case
    {
        const char* name;
        juce::String base64;
        // The signature is made over these bytes, so an envelope verifies only if its Base64
        // decodes to exactly them. In a case such as missing padding they are what a laxer decoder
        // would produce, so laxness would show up as a verified envelope.
        juce::MemoryBlock signedBytes;
        bool verifies;
    };
    // "IA==" gives a space and "e30=" gives the two braces, hence the three bytes of " {}". In
    // "e3=A" only the first two characters count and give "{"; "fQ==" then gives "}". "e31="
    // differs from "e30=" only in two bits that belong to no byte. The inserted spaces and line
    // breaks are four characters, so the length stays a multiple of four and the characters
    // themselves cause the refusal.
    const Case cases[] = {
        { "standard padding", "e30=", emptyObject, true },
        { "two padded quads in a row decode both", "IA==e30=", spacedObject, true },
        { "\"=\" third and a letter fourth gives one byte", "e3=AfQ==", emptyObject, true },
        { "leftover low bits may be anything", "e31=", emptyObject, true },
        { "four spaces between quads", longer64.substring (0, 8) + "    " + longer64.substring (8), longer, false },
        { "line breaks between quads", longer64.substring (0, 8) + "\r\n\r\n" + longer64.substring (8), longer, false },
        { "a length that is no multiple of four", "e30", emptyObject, false },
        { "one character too many", "e30=A", emptyObject, false },
        { "\"=\" first in a quad", "=30=", emptyObject, false },
        { "\"=\" second in a quad", "e=0=", emptyObject, false },
        { "URL-safe alphabet", "e30-", emptyObject, false },
        { "a character outside ASCII", juce::String::fromUTF8 ("e30\xc3\xa9"), emptyObject, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto envelope = NoticeSigner::envelopeOf (c.base64, testSigner().signatureHexOf (c.signedBytes));
        // Accepted and refused envelopes alike go into the corpus.
        addToFuzzCorpus ("signed_notice", envelope.toRawUTF8(), envelope.getNumBytesAsUTF8());
        EXPECT_EQ (parseSignedNotice (envelope, testSigner().publicKey()).has_value(), c.verifies);
    }
}

TEST (SignedNotice, Base64DecoderMatchesTheAlphabet)
{
    juce::MemoryBlock allBytes;
    for (int i = 0; i < 256; ++i)
        allBytes.append (&i, 1);
    // Lengths 0 to 5 go through the three endings: no padding, two "=" and one "=".
    for (int length = 0; length <= 5; ++length)
    {
        const juce::MemoryBlock prefix (allBytes.getData(), (size_t) length);
        const auto decoded = decodeNoticeBase64 (base64Of (prefix));
        ASSERT_TRUE (decoded.has_value()) << length;
        EXPECT_EQ (bytesText (*decoded), bytesText (prefix)) << length;
    }
    // With the bytes in rising order, the first character of the quads runs through all 64 letters
    // of the alphabet.
    EXPECT_EQ (bytesText (decodeNoticeBase64 (base64Of (allBytes)).value()), bytesText (allBytes));
    // Empty text decodes successfully to no bytes, although an envelope with an empty payload is
    // refused.
    EXPECT_EQ (decodeNoticeBase64 ({}).value().getSize(), 0u);
}

TEST (SignedNotice, PayloadMustBeUtf8TextOfAJsonObject)
{
    struct Case
    {
        const char* name;
        juce::MemoryBlock payload;
        bool givesNotice;
    };
    // No member is required, so "{}" already gives a notice. The payload with a zero byte would
    // look like a complete "{}" to a reader that stops at the zero, which is why it must be
    // refused as a whole.
    const Case cases[] = {
        { "an empty object", bytesOf ("{}"), true },
        { "UTF-8 beyond ASCII", bytesOf (juce::String::fromUTF8 ("{\"message\":{\"id\":\"m\",\"text\":\"Gr\xc3\xbc\xc3\x9f"
                                                                 "e \xf0\x9f\x8e\xa7\"}}")),
          true },
        { "a JSON array", bytesOf (R"([{"latestVersion":"1.2.0"}])"), false },
        { "no JSON", bytesOf ("latestVersion=1.2.0"), false },
        { "a JSON string", bytesOf (R"("1.2.0")"), false },
        { "a byte that is no UTF-8", bytesOf ({ '{', '"', 'a', '"', ':', '"', 0xff, '"', '}' }), false },
        { "an overlong form", bytesOf ({ '{', '"', 'a', '"', ':', '"', 0xc0, 0xaf, '"', '}' }), false },
        { "a surrogate", bytesOf ({ '{', '"', 'a', '"', ':', '"', 0xed, 0xa0, 0x80, '"', '}' }), false },
        { "above U+10FFFF", bytesOf ({ '{', '"', 'a', '"', ':', '"', 0xf4, 0x90, 0x80, 0x80, '"', '}' }), false },
        { "a sequence cut short", bytesOf ({ '{', '}', 0xe2, 0x82 }), false },
        { "a zero byte after the object", bytesOf ({ '{', '}', 0x00, 'x' }), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The payload is signed correctly in each case, so a refusal comes from its content.
        const auto notice = parseSignedNotice (testSigner().envelope (c.payload), testSigner().publicKey());
        EXPECT_EQ (notice.has_value(), c.givesNotice);
    }
}

TEST (SignedNotice, Utf8TextIsExact)
{
    // The length counts bytes: three for the first character, one for the space and one for the x.
    const auto text = textFromUtf8 ("\xe2\x82\xac x", 5);
    ASSERT_TRUE (text.has_value());
    EXPECT_EQ (*text, juce::String::fromUTF8 ("\xe2\x82\xac x"));
    // No bytes give an empty text, not a missing one; a missing value would compare unequal here.
    EXPECT_EQ (textFromUtf8 ("", 0), juce::String());
    EXPECT_FALSE (textFromUtf8 ("\xe2\x82", 2).has_value());
    // The explicit length of 3 carries the zero byte in, where a C string would end at "a".
    EXPECT_FALSE (textFromUtf8 ("a\0b", 3).has_value());
}
