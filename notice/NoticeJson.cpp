/*
 * Checks JSON text by recursive descent before JUCE parses it. The cursor p moves forward over the
 * bytes; a grammar method starts at the cursor, consumes what it recognises and reports failure
 * without restoring the position, so a failure ends the whole check. value picks a method by the
 * first byte, and containers call back into value with a raised depth. No tree is built here: JUCE
 * reads the text again once it has passed.
 */
#include "NoticeJson.h"

#include <cstring>

namespace pk::notice
{

namespace
{
constexpr int maxIntegerDigits = 18;
constexpr int maxExponentDigits = 9;

// One pass over the UTF-8 bytes; recursion is bounded by maxJsonNesting.
class StrictJsonCheck
{
public:
    // The text is not copied, so the string must outlive the checker.
    explicit StrictJsonCheck (const juce::String& text)
        : p (reinterpret_cast<const unsigned char*> (text.toRawUTF8())),
          end (p + std::strlen (text.toRawUTF8()))
    {
    }

    bool run()
    {
        if (! value (0))
            return false;
        skipSpace();
        // Anything left after the value fails: with 01, number takes only the 0 and the 1 remains.
        return p == end;
    }

private:
    static bool isDigit (unsigned char c) noexcept { return c >= '0' && c <= '9'; }

    static bool isHexDigit (unsigned char c) noexcept
    {
        return isDigit (c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    }

    bool atEnd() const noexcept { return p >= end; }

    void skipSpace() noexcept
    {
        while (! atEnd() && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r'))
            ++p;
    }

    bool value (int depth)
    {
        skipSpace();
        if (atEnd())
            return false;
        switch (*p)
        {
            case '{': return object (depth + 1);
            case '[': return array (depth + 1);
            case '"': return string() >= 0;
            case 't': return literal ("true");
            case 'f': return literal ("false");
            case 'n': return literal ("null");
            default: return number();
        }
    }

    // The members of an object or the items of an array, each read by `item`, from the opening
    // bracket to `close`.
    template <typename Item>
    bool container (int depth, unsigned char close, Item item)
    {
        // The outermost container has depth 1, so 64 nested levels pass and the 65th fails before
        // any deeper recursion.
        if (depth > maxJsonNesting)
            return false;
        ++p;
        skipSpace();
        if (! atEnd() && *p == close)
        {
            ++p;
            return true;
        }
        for (;;)
        {
            if (! item())
                return false;
            skipSpace();
            if (atEnd())
                return false;
            if (*p == ',')
            {
                ++p;
                // Goes straight to another item, so a trailing comma fails: in [1,] value meets
                // the closing bracket and number refuses it.
                continue;
            }
            if (*p == close)
            {
                ++p;
                return true;
            }
            return false;
        }
    }

    bool object (int depth)
    {
        return container (depth, '}', [this, depth] {
            skipSpace();
            // string returns -1 for a malformed name and 0 for an empty one, so one comparison
            // refuses both.
            if (atEnd() || *p != '"' || string() <= 0)
                return false; // a member needs a name that is not empty
            skipSpace();
            if (atEnd() || *p != ':')
                return false;
            ++p;
            return value (depth);
        });
    }

    bool array (int depth)
    {
        return container (depth, ']', [this, depth] { return value (depth); });
    }

    // The length in bytes of the string's raw text between its quotes, or -1 when it is no
    // JSON string.
    long string()
    {
        ++p;
        const auto* start = p;
        while (! atEnd())
        {
            const auto c = *p++;
            if (c == '"')
                return (long) (p - 1 - start);
            // Raw control bytes, such as a line break inside the quotes, are refused; JSON wants
            // them written as escapes.
            if (c < 0x20)
                return -1;
            if (c != '\\')
                continue;
            if (atEnd())
                return -1;
            switch (*p++)
            {
                case '"':
                case '\\':
                case '/':
                case 'b':
                case 'f':
                case 'n':
                case 'r':
                case 't':
                    break;
                case 'u':
                    for (int i = 0; i < 4; ++i, ++p)
                        if (atEnd() || ! isHexDigit (*p))
                            return -1;
                    break;
                default:
                    return -1;
            }
        }
        return -1;
    }

    bool literal (const char* word)
    {
        for (; *word != 0; ++word, ++p)
            if (atEnd() || *p != (unsigned char) *word)
                return false;
        return true;
    }

    // Digits from here, at least one and at most `maxDigits` (leading zeros not counted when
    // `skipLeadingZeros`).
    bool digits (int maxDigits, bool skipLeadingZeros)
    {
        // Tested before zeros are skipped, so an exponent of 0 or 000 counts as having digits
        // although count stays 0.
        if (atEnd() || ! isDigit (*p))
            return false;
        if (skipLeadingZeros)
            while (! atEnd() && *p == '0')
                ++p;
        int count = 0;
        while (! atEnd() && isDigit (*p))
        {
            ++p;
            // The digit is consumed before it is counted, so 18 integer digits pass and the 19th
            // fails.
            if (++count > maxDigits)
                return false;
        }
        return true;
    }

    bool number()
    {
        if (*p == '-')
            ++p;
        if (atEnd())
            return false;
        if (*p == '0')
            ++p;
        else if (! digits (maxIntegerDigits, false))
            return false;

        if (! atEnd() && *p == '.')
        {
            ++p;
            if (! digits (std::numeric_limits<int>::max(), false))
                return false;
        }
        if (! atEnd() && (*p == 'e' || *p == 'E'))
        {
            ++p;
            if (! atEnd() && (*p == '+' || *p == '-'))
                ++p;
            if (! digits (maxExponentDigits, true))
                return false;
        }
        return true;
    }

    // Declared before end because end is initialised from it.
    const unsigned char* p;
    const unsigned char* const end;
};
}

bool isCheckedJsonText (const juce::String& text)
{
    return StrictJsonCheck (text).run();
}

std::optional<juce::var> checkedJson (const juce::String& text)
{
    if (! isCheckedJsonText (text))
        return std::nullopt;

    juce::var result;
    // Passing the check does not settle what JUCE accepts, so its own result is tested too.
    if (juce::JSON::parse (text, result).failed())
        return std::nullopt;
    return result;
}

} // namespace pk::notice
