#pragma once

#include "NoticeTypes.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace pk::notice
{

/** Bytes of an Ed25519 public key. */
inline constexpr std::size_t noticeKeyBytes = 32;

/** The public key that verifies update notices, compiled in from the build setting
    PLONKWERK_NOTICE_KEY (noticeKeyBytes bytes). */
const std::uint8_t* noticeVerificationKey() noexcept;

/** Reads a signed notice envelope: a JSON object whose "payload" is Base64 and whose
    "signature" is the Ed25519 signature, in 128 hexadecimal digits, of
    buildSignedNoticeMessage (payload bytes) under `key` (noticeKeyBytes bytes). Gives nothing
    when the envelope, the Base64, the signature or the payload fails; otherwise the notice with
    every value that passed its check. Never throws, whatever the text. */
std::optional<Notice> parseSignedNotice (const juce::String& envelopeText, const std::uint8_t* key);

/** The bytes that a notice signature signs: "PKN1", a line feed, then the payload bytes. */
juce::MemoryBlock buildSignedNoticeMessage (const juce::MemoryBlock& payload);

/** Strict Base64, four characters at a time: only the standard alphabet, "=" only as the third
    or fourth character of a group and ending that group's output alone, and no white space.
    Gives nothing for any other text or a length that is no multiple of four. */
std::optional<juce::MemoryBlock> decodeNoticeBase64 (const juce::String& text);

/** Reads the verified payload bytes: UTF-8 text holding a JSON object, whose values are kept
    only where they pass their checks. Gives nothing when the bytes are not valid UTF-8, hold a
    zero byte, or are not a JSON object. */
std::optional<Notice> readNoticePayload (const juce::MemoryBlock& payload);

/** The bytes as text when they are valid UTF-8 without a zero byte (no overlong forms, no
    surrogates, nothing above U+10FFFF); nothing otherwise. */
std::optional<juce::String> textFromUtf8 (const void* data, std::size_t size);

} // namespace pk::notice
