/*
 * Turns the key's hexadecimal text from the build settings into bytes while compiling, so
 * malformed text stops the build instead of failing at run time.
 */
#include "SignedNotice.h"

#include "NoticeBuildSettings.h"

#include <array>

namespace pk::notice
{

namespace
{
consteval int hexDigit (char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // Reaching a throw in a consteval function is a compile error.
    throw "the notice key holds a character that is no hexadecimal digit";
}

template <std::size_t length>
consteval std::array<std::uint8_t, noticeKeyBytes> keyFromHex (const char (&hex)[length])
{
    static_assert (length == 2 * noticeKeyBytes + 1, "the notice key must be 64 hexadecimal digits");
    std::array<std::uint8_t, noticeKeyBytes> key {};
    // Two digits make one byte, high half first: 1f gives 1 * 16 + 15 = 31.
    for (std::size_t i = 0; i < noticeKeyBytes; ++i)
        key[i] = (std::uint8_t) (hexDigit (hex[2 * i]) * 16 + hexDigit (hex[2 * i + 1]));
    return key;
}

constexpr auto compiledKey = keyFromHex (PLONKWERK_NOTICE_KEY_HEX);
}

const std::uint8_t* noticeVerificationKey() noexcept
{
    return compiledKey.data();
}

} // namespace pk::notice
