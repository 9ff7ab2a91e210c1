/*
 * Turns the text of a signed envelope into a Notice, or into nothing. parseSignedNotice takes the
 * payload and signature out of the outer JSON, decodes both and checks the signature over a fixed
 * prefix plus the decoded payload. Only then do those same bytes go to readNoticePayload, which
 * parses them as a second JSON text. Failing at any of these stages drops the whole notice,
 * whereas a bad value inside the payload costs only its own field, message or list entry.
 */
#include "SignedNotice.h"

#include "NoticeJson.h"

#include <sodium.h>

#include <cstring>
#include <vector>

namespace pk::notice
{

namespace
{
constexpr int maxEnvelopeChars = 1'048'576;
// More than the 128 digits of a signature, so an overlong text is still overlong after the cut and
// fails the length check instead of being trimmed into a valid one.
constexpr int maxSignatureChars = 200;
constexpr int signatureBytes = 64;
constexpr std::size_t maxSoundPacks = 50;
constexpr std::size_t maxLinks = 6;

bool sodiumReady()
{
    // sodium_init gives 0 on success, 1 when it was already done and -1 on failure. The static
    // runs it once even when threads meet here, and a failure is remembered.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// JUCE's var calls arrays objects too.
bool isJsonObject (const juce::var& value)
{
    return value.getDynamicObject() != nullptr;
}

// A JSON string cut to its first `maxChars` characters; any other value reads as empty.
juce::String readText (const juce::var& object, const juce::Identifier& key, int maxChars)
{
    // Indexing a value that is no object gives a void var, so callers may pass anything and get an
    // empty string.
    const auto& value = object[key];
    return value.isString() ? value.toString().substring (0, maxChars) : juce::String();
}

// The 6-bit value of each Base64 character by byte; -1 for every other byte, which includes
// every byte of a character beyond ASCII.
struct Base64Table
{
    signed char values[256];

    constexpr Base64Table() : values()
    {
        for (auto& v : values)
            v = -1;
        // Capitals take 0 to 25, small letters 26 to 51 and digits 52 to 61, so 'b' is 27. '='
        // stays at -1, so the decoder must deal with padding before the lookup.
        for (int i = 0; i < 26; ++i)
        {
            values['A' + i] = (signed char) i;
            values['a' + i] = (signed char) (26 + i);
        }
        for (int i = 0; i < 10; ++i)
            values['0' + i] = (signed char) (52 + i);
        values[(unsigned char) '+'] = 62;
        values[(unsigned char) '/'] = 63;
    }
};
constexpr Base64Table base64Table;

int hexValue (juce::juce_wchar c) noexcept
{
    if (c >= '0' && c <= '9')
        return (int) (c - '0');
    if (c >= 'a' && c <= 'f')
        return (int) (c - 'a') + 10;
    return -1;
}

// 128 hexadecimal digits in small letters as 64 bytes, high digit first.
std::optional<std::vector<unsigned char>> signatureFromHex (const juce::String& hex)
{
    // The exact, even length lets the loop below take two characters a turn without stepping past
    // the end.
    if (hex.length() != 2 * signatureBytes)
        return std::nullopt;

    std::vector<unsigned char> bytes;
    bytes.reserve (signatureBytes);
    for (auto p = hex.getCharPointer(); ! p.isEmpty();)
    {
        const int high = hexValue (p.getAndAdvance());
        const int low = hexValue (p.getAndAdvance());
        // Tested before joining, because a -1 would merge into a plausible byte. "a3" gives 10 and
        // 3, so (10 << 4) | 3 = 163.
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes.push_back ((unsigned char) ((high << 4) | low));
    }
    return bytes;
}

bool verifySignature (const std::vector<unsigned char>& signature, const juce::MemoryBlock& message, const std::uint8_t* key)
{
    // A missing key or a library that cannot start counts as a failed check, never as a pass.
    if (key == nullptr || ! sodiumReady())
        return false;

    // crypto_sign_open wants the signature directly in front of the message, in one buffer.
    std::vector<unsigned char> signedMessage (signature.size() + message.getSize());
    std::copy (signature.begin(), signature.end(), signedMessage.begin());
    std::memcpy (signedMessage.data() + signature.size(), message.getData(), message.getSize());

    std::vector<unsigned char> opened (signedMessage.size());
    unsigned long long openedLength = 0;
    // Zero means the signature matches. `opened` is only the output buffer the call demands; the
    // caller goes on with its own payload bytes.
    return crypto_sign_open (opened.data(), &openedLength, signedMessage.data(), signedMessage.size(), key) == 0;
}

// Sets the id and the text together or leaves both empty, so neither appears in a notice without
// the other. An id holding a comma drops the message.
void readMessage (const juce::var& payload, Notice& notice)
{
    static const juce::Identifier messageKey ("message"), idKey ("id"), textKey ("text");
    const auto& message = payload[messageKey];
    if (! isJsonObject (message))
        return;

    const auto id = readText (message, idKey, 64).trim();
    const auto text = readText (message, textKey, 300).trim();
    if (id.isNotEmpty() && text.isNotEmpty() && ! id.containsChar (','))
    {
        notice.messageId = id;
        notice.messageText = text;
    }
}

// The entries of an array value that `read` accepts, in order and at most `maxEntries`; entries
// that fail take no place, and a value that is no array gives none.
template <typename Entry, typename Read>
void readEntries (const juce::var& payload, const juce::Identifier& key, std::size_t maxEntries, std::vector<Entry>& out, Read read)
{
    const auto* entries = payload[key].getArray();
    if (entries == nullptr)
        return;

    for (const auto& element : *entries)
    {
        if (out.size() >= maxEntries)
            break;
        if (auto entry = read (element))
            out.push_back (std::move (*entry));
    }
}

// All three values must pass or the pack is left out. The name is trimmed but the URL is not, so a
// leading space fails isHttpsUrl.
std::optional<SoundPack> readSoundPack (const juce::var& element)
{
    static const juce::Identifier nameKey ("name"), urlKey ("url"), shaKey ("sha256");
    SoundPack pack;
    pack.name = readText (element, nameKey, 60).trim();
    pack.url = readText (element, urlKey, 500);
    // Lowered because runDownloadJob compares this text directly with the small-letter digest from
    // sha256OfFile.
    pack.sha256 = readText (element, shaKey, 64).toLowerCase();
    if (pack.name.isEmpty() || ! isHttpsUrl (pack.url) || pack.sha256.length() != 64 || ! pack.sha256.containsOnly ("0123456789abcdef"))
        return std::nullopt;
    return pack;
}

std::optional<NoticeLink> readLink (const juce::var& element)
{
    static const juce::Identifier labelKey ("label"), urlKey ("url");
    NoticeLink link;
    link.label = readText (element, labelKey, 60).trim();
    link.url = readText (element, urlKey, 500);
    if (link.label.isEmpty() || ! isHttpsUrl (link.url))
        return std::nullopt;
    return link;
}

// Length of the UTF-8 sequence that starts with `lead`, with the range its second byte must
// fall in (which excludes overlong forms, surrogates and code points above U+10FFFF); 0 for a
// byte that cannot start a sequence.
int utf8SequenceLength (unsigned char lead, unsigned char& secondMin, unsigned char& secondMax) noexcept
{
    secondMin = 0x80;
    secondMax = 0xbf;
    if (lead >= 0x01 && lead <= 0x7f)
        return 1;
    // 0xc0 and 0xc1 are left out: they could only spell code points below U+0080, which take one
    // byte.
    if (lead >= 0xc2 && lead <= 0xdf)
        return 2;
    if (lead >= 0xe0 && lead <= 0xef)
    {
        // After 0xe0, a second byte below 0xa0 would spell a code point under U+0800, which fits
        // in two bytes; after 0xed, one above 0x9f would reach the surrogates at U+D800.
        if (lead == 0xe0)
            secondMin = 0xa0;
        else if (lead == 0xed)
            secondMax = 0x9f;
        return 3;
    }
    if (lead >= 0xf0 && lead <= 0xf4)
    {
        // 0xf0 needs at least 0x90 to reach U+10000, and 0xf4 with more than 0x8f would pass
        // U+10FFFF.
        if (lead == 0xf0)
            secondMin = 0x90;
        else if (lead == 0xf4)
            secondMax = 0x8f;
        return 4;
    }
    return 0;
}
}

std::optional<juce::String> textFromUtf8 (const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const unsigned char*> (data);
    for (std::size_t i = 0; i < size;)
    {
        unsigned char secondMin = 0, secondMax = 0;
        const int length = utf8SequenceLength (bytes[i], secondMin, secondMax);
        // `size - i` cannot wrap, since i < size here. The comparison refuses a sequence cut off
        // at the end, which keeps the inner loop within the data.
        if (length == 0 || (std::size_t) length > size - i)
            return std::nullopt;
        for (int k = 1; k < length; ++k)
        {
            const unsigned char low = k == 1 ? secondMin : 0x80;
            const unsigned char high = k == 1 ? secondMax : 0xbf;
            if (bytes[i + (std::size_t) k] < low || bytes[i + (std::size_t) k] > high)
                return std::nullopt;
        }
        i += (std::size_t) length;
    }

    // An empty range skips the loop, so `data` is not read and may be null.
    if (size == 0)
        return juce::String();
    return juce::String::fromUTF8 (static_cast<const char*> (data), (int) size);
}

juce::MemoryBlock buildSignedNoticeMessage (const juce::MemoryBlock& payload)
{
    // Written as single characters so that sizeof gives 5; a string literal would add its
    // terminating zero to the signed bytes.
    static constexpr char prefix[] = { 'P', 'K', 'N', '1', '\n' };
    juce::MemoryBlock message (prefix, sizeof (prefix));
    message.append (payload.getData(), payload.getSize());
    return message;
}

std::optional<juce::MemoryBlock> decodeNoticeBase64 (const juce::String& text)
{
    // Read as UTF-8 bytes: a character beyond ASCII is no Base64 character, and its bytes are
    // none either, so both readings fail alike.
    const auto* in = reinterpret_cast<const unsigned char*> (text.toRawUTF8());
    const auto size = std::strlen (text.toRawUTF8());
    if (size % 4 != 0)
        return std::nullopt; // the text ends inside a group

    // Three bytes a group is the most there can be; padding yields fewer, so setSize shortens the
    // block at the end.
    juce::MemoryBlock out (size / 4 * 3);
    auto* write = static_cast<unsigned char*> (out.getData());
    std::size_t written = 0;

    for (std::size_t i = 0; i < size; i += 4)
    {
        const bool thirdIsPadding = in[i + 2] == '=';
        const bool fourthIsPadding = in[i + 3] == '=';
        const int a = base64Table.values[in[i]];
        const int b = base64Table.values[in[i + 1]];
        const int c = thirdIsPadding ? 0 : base64Table.values[in[i + 2]];
        const int d = fourthIsPadding ? 0 : base64Table.values[in[i + 3]];
        // A single -1 makes the whole OR negative, so one test covers four lookups. A '=' in the
        // first or second place also fails here.
        if ((a | b | c | d) < 0)
            return std::nullopt;

        // "TWE=" looks up 19, 22 and 4: (19 << 2) | (22 >> 4) = 77, then ((22 << 4) | (4 >> 2)) &
        // 0xff = 97, and the padding stops the group at two bytes.
        write[written++] = (unsigned char) (((a << 2) | (b >> 4)) & 0xff);
        if (! thirdIsPadding)
        {
            write[written++] = (unsigned char) (((b << 4) | (c >> 2)) & 0xff);
            if (! fourthIsPadding)
                write[written++] = (unsigned char) (((c << 6) | d) & 0xff);
        }
    }

    out.setSize (written);
    return out;
}

std::optional<Notice> readNoticePayload (const juce::MemoryBlock& payload)
{
    const auto text = textFromUtf8 (payload.getData(), payload.getSize());
    if (! text.has_value())
        return std::nullopt;

    const auto parsed = checkedJson (*text);
    if (! parsed.has_value() || ! isJsonObject (*parsed))
        return std::nullopt;
    const auto& json = *parsed;

    static const juce::Identifier latestKey ("latestVersion"), downloadKey ("downloadUrl"),
        minimumKey ("minRecommendedVersion"), graceKey ("graceEndsAt"), soundPacksKey ("soundPacks"),
        linksKey ("links");

    // Each value below is judged on its own, so an object with nothing usable in it still gives a
    // Notice, with every field empty.
    Notice notice;
    if (auto latest = readText (json, latestKey, 20); isVersionString (latest))
        notice.latestVersion = latest;
    if (auto download = readText (json, downloadKey, 500); isHttpsUrl (download))
        notice.downloadUrl = download;
    readMessage (json, notice);
    readEntries (json, soundPacksKey, maxSoundPacks, notice.soundPacks, readSoundPack);
    if (auto minimum = readText (json, minimumKey, 20); isVersionString (minimum))
        notice.minRecommendedVersion = minimum;
    if (auto grace = readText (json, graceKey, 10); isIsoDate (grace))
        notice.graceEndsAt = grace;
    readEntries (json, linksKey, maxLinks, notice.links, readLink);
    return notice;
}

std::optional<Notice> parseSignedNotice (const juce::String& envelopeText, const std::uint8_t* key)
{
    // A text of no more bytes than the limit has no more characters either; count only beyond.
    if (std::strlen (envelopeText.toRawUTF8()) > (std::size_t) maxEnvelopeChars && envelopeText.length() > maxEnvelopeChars)
        return std::nullopt;

    static const juce::Identifier payloadKey ("payload"), signatureKey ("signature");
    // A failed parse becomes a void var, whose payload reads as empty and ends the call below.
    const auto envelope = checkedJson (envelopeText).value_or (juce::var());

    const auto payloadText = readText (envelope, payloadKey, maxEnvelopeChars);
    // Lowering the case lets capital digits through, which hexValue alone would refuse.
    const auto signatureText = readText (envelope, signatureKey, maxSignatureChars).toLowerCase();
    if (payloadText.isEmpty())
        return std::nullopt;

    const auto signature = signatureFromHex (signatureText);
    if (! signature.has_value())
        return std::nullopt;

    const auto payload = decodeNoticeBase64 (payloadText);
    if (! payload.has_value())
        return std::nullopt;

    // The check covers the decoded bytes, so nothing inside the payload has to be parsed before it
    // passes. Keep it ahead of readNoticePayload, which checks no signature itself.
    if (! verifySignature (*signature, buildSignedNoticeMessage (*payload), key))
        return std::nullopt;

    return readNoticePayload (*payload);
}

} // namespace pk::notice
