#include "NoticeTypes.h"

#include <ctime>

namespace pk::notice
{

namespace
{
// The decimal number at the start of a text; no digits give 0.
juce::int64 leadingNumber (juce::String::CharPointerType p, int maxChars)
{
    juce::int64 value = 0;
    for (int i = 0; i < maxChars && *p >= '0' && *p <= '9'; ++i, ++p)
    {
        value = value * 10 + (*p - '0');
        if (value > 1'000'000'000'000LL)
            break;
    }
    return value;
}

juce::int64 leadingNumber (const juce::String& text)
{
    return leadingNumber (text.getCharPointer(), text.length());
}

int fieldAt (const juce::String& text, int start, int length)
{
    return (int) leadingNumber (text.substring (start, start + length));
}
}

int compareVersions (const juce::String& a, const juce::String& b)
{
    juce::StringArray partsA, partsB;
    if (a.isNotEmpty())
        partsA.addTokens (a, ".", {});
    if (b.isNotEmpty())
        partsB.addTokens (b, ".", {});

    const int count = juce::jmax (partsA.size(), partsB.size());
    for (int i = 0; i < count; ++i)
    {
        const auto va = i < partsA.size() ? leadingNumber (partsA[i]) : 0;
        const auto vb = i < partsB.size() ? leadingNumber (partsB[i]) : 0;
        if (va != vb)
            return va < vb ? -1 : 1;
    }
    return 0;
}

bool isIsoDate (const juce::String& text)
{
    if (text.length() != 10 || text[4] != '-' || text[7] != '-')
        return false;

    for (int i = 0; i < 10; ++i)
        if (! ((text[i] >= '0' && text[i] <= '9') || text[i] == '-'))
            return false;

    const int month = fieldAt (text, 5, 2);
    const int day = fieldAt (text, 8, 2);
    return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

int isoDateToDayNumber (const juce::String& text)
{
    const int y = fieldAt (text, 0, 4);
    const int m = fieldAt (text, 5, 2);
    const int d = fieldAt (text, 8, 2);
    const int a = (14 - m) / 12;
    const int Y = y + 4800 - a;
    const int M = m + 12 * a - 3;
    return d + (153 * M + 2) / 5 + 365 * Y + Y / 4 - Y / 100 + Y / 400 - 32045;
}

std::optional<int> daysBetween (const juce::String& first, const juce::String& second)
{
    if (! isIsoDate (first) || ! isIsoDate (second))
        return std::nullopt;
    return isoDateToDayNumber (second) - isoDateToDayNumber (first);
}

juce::String todayIsoDate()
{
    const std::time_t now = std::time (nullptr);
    std::tm local {};
    if (localtime_r (&now, &local) == nullptr)
        local = std::tm {};

    return juce::String (local.tm_year + 1900) + "-" + juce::String (local.tm_mon + 1).paddedLeft ('0', 2)
        + "-" + juce::String (local.tm_mday).paddedLeft ('0', 2);
}

bool isOutOfDate (const std::optional<Notice>& notice, const juce::String& currentVersion, const juce::String& today)
{
    if (! notice.has_value())
        return false;
    if (notice->minRecommendedVersion.isEmpty() || notice->graceEndsAt.isEmpty())
        return false;
    if (compareVersions (currentVersion, notice->minRecommendedVersion) != -1)
        return false;

    const auto daysLeft = daysBetween (today, notice->graceEndsAt);
    return daysLeft.has_value() && *daysLeft < 0;
}

} // namespace pk::notice
