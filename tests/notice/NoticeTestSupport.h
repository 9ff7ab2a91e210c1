#pragma once

#include "NoticeSigner.h"
#include "ScopedEnvironment.h"
#include "SignedNoticeSettings.h"
#include "notice/SignedNotice.h"

#include <gtest/gtest.h>

#include <string>

namespace pk::test
{

inline juce::MemoryBlock bytesOf (const juce::String& text)
{
    return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
}

inline juce::MemoryBlock bytesOf (std::initializer_list<unsigned char> bytes)
{
    return { bytes.begin(), bytes.size() };
}

/** The bytes as a std::string, for comparing blocks: JUCE's own comparison hands a null pointer
    to memcmp when both blocks are empty. */
inline std::string bytesText (const juce::MemoryBlock& block)
{
    return block.isEmpty() ? std::string() : std::string (static_cast<const char*> (block.getData()), block.getSize());
}

inline juce::String base64Of (const juce::MemoryBlock& bytes)
{
    return juce::Base64::toBase64 (bytes.getData(), bytes.getSize());
}

/** The signer every notice test uses, and the key that verifies it. */
inline const NoticeSigner& testSigner()
{
    return noticeTestSigner();
}

/** A payload text signed with the test key and read back; fails the test when it gives nothing. */
inline pk::notice::Notice readSigned (const juce::String& payloadJson)
{
    const auto notice = pk::notice::parseSignedNotice (testSigner().envelope (payloadJson), testSigner().publicKey());
    EXPECT_TRUE (notice.has_value()) << payloadJson;
    return notice.value_or (pk::notice::Notice {});
}

} // namespace pk::test
