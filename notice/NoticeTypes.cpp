/*
 * Yes-or-no syntax checks on single text values of a notice; they change nothing, and the date
 * check reads its numbers through the small digit helpers.
 */
#include "NoticeTypes.h"

namespace pk::notice
{

namespace
{
bool isDigit (juce::juce_wchar c) noexcept
{
    return c >= '0' && c <= '9';
}

// The two-character decimal field of a date text at `start`, read up to its first non-digit.
int dateField (const juce::String& text, int start)
{
    int value = 0;
    for (int i = start; i < start + 2 && isDigit (text[i]); ++i)
        value = value * 10 + (int) (text[i] - '0');
    return value;
}
}

bool isHttpsUrl (const juce::String& text)
{
    // The 9 is the 8 characters of the scheme plus at least one more, so the bare scheme fails.
    return text.startsWithIgnoreCase ("https://") && text.length() >= 9
        && ! text.containsAnyOf (juce::StringRef (" \t\r\n\"<>"));
}

bool isVersionString (const juce::String& text)
{
    const int length = text.length();
    if (length < 1 || length > 20)
        return false;
    if (! text.containsOnly ("0123456789."))
        return false;
    return ! text.startsWithChar ('.') && ! text.endsWithChar ('.') && ! text.contains ("..");
}

bool isIsoDate (const juce::String& text)
{
    if (text.length() != 10 || text[4] != '-' || text[7] != '-')
        return false;

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        if (! isDigit (*p) && *p != '-')
            return false;

    // "2025-02-30" has its month at index 5 and its day at 8, read as 2 and 30, and passes; month
    // "00" or "13" fails.
    const int month = dateField (text, 5);
    const int day = dateField (text, 8);
    return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

} // namespace pk::notice
