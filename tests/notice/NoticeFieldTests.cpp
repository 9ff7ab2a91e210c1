/*
 * Feeds small JSON notices through readSigned and checks what the fields of the resulting Notice
 * hold. The helpers build the JSON as plain text, so a case can carry a wrong type or a broken
 * value as easily as a good one. Plain text fields share one table-driven check, while messages,
 * sound packs and links have tests of their own because several values decide together whether an
 * entry is kept. A refused value shows up as an empty string or as an entry missing from its list.
 * Over-long values are cut before they are checked, which several cases pin down at the exact
 * length.
 */
#include "NoticeTestSupport.h"

using namespace pk::notice;
using namespace pk::test;

namespace
{
// Sixty-four hexadecimal digits in small letters. The 63-digit, 65-digit and capital-letter cases
// are derived from it, so a new value must keep this length and letter case.
const juce::String sha = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

// Adds quotes but no escaping, so callers write escapes themselves. The URL cases pass a backslash
// and a t, for instance, which reading the JSON turns into a real tab.
juce::String quoted (const juce::String& text)
{
    return "\"" + text + "\"";
}

// The defaults make an acceptable entry, so a case overrides just the part it wants to break.
// Values go in unescaped: a quote inside one would end the JSON string early.
juce::String packJson (const juce::String& name, const juce::String& url = "https://example.invalid/p.zip", const juce::String& sha256 = sha)
{
    return R"({"name":")" + name + R"(","url":")" + url + R"(","sha256":")" + sha256 + "\"}";
}

juce::String linkJson (const juce::String& label, const juce::String& url = "https://example.invalid/help")
{
    return R"({"label":")" + label + R"(","url":")" + url + "\"}";
}

// Items are joined as raw JSON, which lets the list tests put 17 or null beside objects.
juce::String arrayOf (const juce::StringArray& items)
{
    return "[" + items.joinIntoString (",") + "]";
}

struct TextCase
{
    const char* name;
    juce::String json; // the JSON value of the key
    juce::String expected;
};

// Wraps each value as the one member of a notice, reads it and compares the field picked by the
// member pointer, so one table can serve several fields. Nothing ties the key to the pointer: a
// mismatched pair would check a field that the JSON did not set.
void checkTextField (const char* key, std::initializer_list<TextCase> cases, juce::String Notice::*field)
{
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (key) + ": " + c.name);
        const auto notice = readSigned ("{\"" + juce::String (key) + "\":" + c.json + "}");
        EXPECT_EQ (notice.*field, c.expected);
    }
}
}

TEST (NoticeFields, VersionsAreCutToTwentyCharactersThenChecked)
{
    // The deduced type is an initializer_list, so the elements have to name their type. Its
    // backing array lives as long as this variable, which lets both calls below read it.
    const auto versionCases = {
        TextCase { "a plain version", quoted ("1.2.0"), "1.2.0" },
        TextCase { "a JSON number", "1.2", {} },
        TextCase { "a trailing dot", quoted ("1.0."), {} },
        TextCase { "a leading dot", quoted (".1"), {} },
        TextCase { "two dots in a row", quoted ("1..2"), {} },
        TextCase { "a letter", quoted ("1.2a"), {} },
        TextCase { "empty", quoted (""), {} },
        TextCase { "25 digits are cut to 20 and kept", quoted ("1234567890123456789012345"), "12345678901234567890" },
        TextCase { "a dot only past the cut", quoted ("1.2.3.4.5.6.7.8.9.10."), "1.2.3.4.5.6.7.8.9.10" },
        TextCase { "an object", R"({"v":"1.2"})", {} },
    };
    checkTextField ("latestVersion", versionCases, &Notice::latestVersion);
    checkTextField ("minRecommendedVersion", versionCases, &Notice::minRecommendedVersion);
}

// Month and day are checked against fixed ranges, so code that uses the date must cope with a day
// its month does not have. Ten characters are kept before the check: 2030-01-15T08:00:00Z passes
// as 2030-01-15.
TEST (NoticeFields, EndOfSupportDateIsCheckedButNotItsMonthLength)
{
    checkTextField ("graceEndsAt",
                    {
                        { "a date", quoted ("2030-01-15"), "2030-01-15" },
                        { "February the 31st", quoted ("2030-02-31"), "2030-02-31" },
                        { "month 13", quoted ("2030-13-01"), {} },
                        { "a one-digit month", quoted ("2030-1-15"), {} },
                        { "day 0", quoted ("2030-01-00"), {} },
                        { "day 32", quoted ("2030-01-32"), {} },
                        { "slashes", quoted ("2030/01/15"), {} },
                        { "a time after the date is cut away", quoted ("2030-01-15T08:00:00Z"), "2030-01-15" },
                        { "a JSON number", "20300115", {} },
                    },
                    &Notice::graceEndsAt);
}

// Nine characters pass and the bare eight of the scheme do not, so something must follow it.
// Capitals in the scheme are accepted and stored as they came, not lowered.
TEST (NoticeFields, UrlsMustBeHttpsWithoutBreakingCharacters)
{
    // The part before the letters has 24 characters, so 576 letters make 600. Cutting to 500
    // leaves 476 of them, still a well-formed URL, and so the value is kept.
    const auto longUrl = "https://example.invalid/" + juce::String::repeatedString ("a", 600 - 24);
    checkTextField ("downloadUrl",
                    {
                        { "an https URL", quoted ("https://example.invalid/get"), "https://example.invalid/get" },
                        { "capitals in the scheme", quoted ("HTTPS://EXAMPLE.INVALID/"), "HTTPS://EXAMPLE.INVALID/" },
                        { "nine characters", quoted ("https://x"), "https://x" },
                        { "the scheme alone", quoted ("https://"), {} },
                        { "plain http", quoted ("http://example.invalid/get"), {} },
                        { "a space", quoted ("https://example.invalid/a b"), {} },
                        { "a tab", quoted ("https://example.invalid/a\\tb"), {} },
                        { "a line break", quoted ("https://example.invalid/a\\nb"), {} },
                        { "a carriage return", quoted ("https://example.invalid/a\\rb"), {} },
                        { "a double quote", quoted ("https://example.invalid/a\\\"b"), {} },
                        { "angle brackets", quoted ("https://example.invalid/<script>"), {} },
                        { "600 characters are cut to 500 and kept", quoted (longUrl), longUrl.substring (0, 500) },
                        { "a JSON array", R"(["https://example.invalid/"])", {} },
                    },
                    &Notice::downloadUrl);
}

// Id and text stand or fall together: when one is refused, both fields come back empty, even if
// the other was good.
TEST (NoticeFields, MessageNeedsBothIdAndTextAndNoCommaInTheId)
{
    // Of these 68 characters the cut to 64 leaves 63 letters and a space, and the trim then
    // removes the space. Trimming before the cut would leave that space at the end, so this case
    // fixes the order of the two steps.
    const auto longId = juce::String::repeatedString ("x", 63) + " tail";
    const auto longText = juce::String::repeatedString ("y", 310);
    struct Case
    {
        const char* name;
        juce::String json;
        juce::String id, text;
    };
    const Case cases[] = {
        { "id and text", R"({"id":"m1","text":"Hello"})", "m1", "Hello" },
        { "both are trimmed", R"({"id":"  m1  ","text":"  Hello  "})", "m1", "Hello" },
        { "a comma in the id", R"({"id":"a,b","text":"Hello"})", {}, {} },
        { "a text of spaces", R"({"id":"m1","text":"   "})", {}, {} },
        { "no text", R"({"id":"m1"})", {}, {} },
        { "an id that is a number", R"({"id":5,"text":"Hello"})", {}, {} },
        { "a text instead of an object", R"("Hello")", {}, {} },
        { "an id cut to 64 characters, then trimmed", R"({"id":")" + longId + R"(","text":"Hello"})", longId.substring (0, 63), "Hello" },
        { "a text cut to 300 characters", R"({"id":"m1","text":")" + longText + "\"}", "m1", longText.substring (0, 300) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto notice = readSigned (R"({"message":)" + c.json + "}");
        EXPECT_EQ (notice.messageId, c.id);
        EXPECT_EQ (notice.messageText, c.text);
    }
}

TEST (NoticeFields, SoundPacksKeepTheFirstFiftyGoodEntries)
{
    juce::StringArray sixty;
    for (int i = 0; i < 60; ++i)
        sixty.add (packJson ("Pack " + juce::String (i)));
    const auto many = readSigned (R"({"soundPacks":)" + arrayOf (sixty) + "}");
    // Asserted, not just expected, because front() and back() have no meaning on an empty list.
    ASSERT_EQ (many.soundPacks.size(), 50u);
    EXPECT_EQ (many.soundPacks.front().name, "Pack 0");
    EXPECT_EQ (many.soundPacks.back().name, "Pack 49");

    // Bad entries between good ones take no place: fifty good packs still fit.
    juce::StringArray mixed;
    // Fifty-five good packs, with four bad entries right after Pack 10. If bad entries used up
    // places, the first fifty entries would end at Pack 45 and yield 46 packs.
    for (int i = 0; i < 55; ++i)
    {
        mixed.add (packJson ("Pack " + juce::String (i)));
        if (i == 10)
            for (const auto& bad : { juce::String ("\"not an object\""), juce::String ("17"), packJson ("Bad URL", "http://example.invalid/p.zip"), packJson ("   ") })
                mixed.add (bad);
    }
    const auto kept = readSigned (R"({"soundPacks":)" + arrayOf (mixed) + "}");
    ASSERT_EQ (kept.soundPacks.size(), 50u);
    EXPECT_EQ (kept.soundPacks[10].name, "Pack 10");
    // Follows Pack 10 directly although four entries lay between them: order is kept and no gap
    // remains.
    EXPECT_EQ (kept.soundPacks[11].name, "Pack 11");
    EXPECT_EQ (kept.soundPacks.back().name, "Pack 49");

    // A lone object is not taken as a list of one.
    EXPECT_TRUE (readSigned (R"({"soundPacks":)" + packJson ("Not in an array") + "}").soundPacks.empty());
}

// One refused part drops the whole pack, while an over-long part is cut and then judged. That is
// why 63 digits fail but 65 pass.
TEST (NoticeFields, SoundPackEntriesAreCutAndChecked)
{
    // The cut to 60 of these 68 characters ends on the space, and the trim leaves 59.
    const auto longName = juce::String::repeatedString ("n", 59) + " and more";
    struct Case
    {
        const char* name;
        juce::String json;
        bool kept;
        juce::String expectedName, expectedSha;
    };
    const Case cases[] = {
        { "a good pack", packJson ("Drums"), true, "Drums", sha },
        { "the name is trimmed", packJson ("  Drums  "), true, "Drums", sha },
        { "the name is cut to 60 characters, then trimmed", packJson (longName), true, longName.substring (0, 59), sha },
        { "a sha256 in capitals is stored in small letters", packJson ("Drums", "https://example.invalid/p.zip", sha.toUpperCase()), true, "Drums", sha },
        { "63 digits", packJson ("Drums", "https://example.invalid/p.zip", sha.dropLastCharacters (1)), false, {}, {} },
        { "65 digits are cut to 64", packJson ("Drums", "https://example.invalid/p.zip", sha + "f"), true, "Drums", sha },
        { "a digit that is no hexadecimal", packJson ("Drums", "https://example.invalid/p.zip", "g" + sha.substring (1)), false, {}, {} },
        { "an http URL", packJson ("Drums", "http://example.invalid/p.zip"), false, {}, {} },
        { "no name", R"({"url":"https://example.invalid/p.zip","sha256":")" + sha + "\"}", false, {}, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto notice = readSigned (R"({"soundPacks":[)" + c.json + "]}");
        // A wrong count ends the test here, before the lines below could index a missing entry.
        ASSERT_EQ (notice.soundPacks.size(), c.kept ? 1u : 0u);
        if (c.kept)
        {
            EXPECT_EQ (notice.soundPacks[0].name, c.expectedName);
            EXPECT_EQ (notice.soundPacks[0].sha256, c.expectedSha);
            EXPECT_EQ (notice.soundPacks[0].url, "https://example.invalid/p.zip");
        }
    }
}

TEST (NoticeFields, LinksKeepTheFirstSixGoodEntries)
{
    juce::StringArray ten;
    for (int i = 0; i < 10; ++i)
        ten.add (linkJson ("Link " + juce::String (i)));
    const auto many = readSigned (R"({"links":)" + arrayOf (ten) + "}");
    ASSERT_EQ (many.links.size(), 6u);
    EXPECT_EQ (many.links.front().label, "Link 0");
    EXPECT_EQ (many.links.back().label, "Link 5");

    // Two of the six entries survive: the http URL, the null, the blank label and the label
    // without a URL drop out, and the rest close up in order.
    const auto mixed = readSigned (R"({"links":)"
                                   + arrayOf ({ linkJson ("  First  "), linkJson ("Plain", "http://example.invalid/"), "null",
                                                linkJson ("   "), linkJson ("Second"), R"({"label":"No URL"})" })
                                   + "}");
    ASSERT_EQ (mixed.links.size(), 2u);
    EXPECT_EQ (mixed.links[0].label, "First");
    EXPECT_EQ (mixed.links[0].url, "https://example.invalid/help");
    EXPECT_EQ (mixed.links[1].label, "Second");

    EXPECT_TRUE (readSigned (R"({"links":{"label":"x","url":"https://example.invalid/"}})").links.empty());
}

// Shows that the fields do not disturb one another and that an unknown member, even one holding an
// object, does not spoil the notice.
TEST (NoticeFields, AWholeNoticeFillsEveryField)
{
    const auto notice = readSigned (R"({
        "latestVersion": "1.3.0",
        "downloadUrl": "https://example.invalid/download",
        "message": { "id": "spring-sale", "text": "New packs are out" },
        "soundPacks": [ )" + packJson ("Drums")
                                    + R"( ],
        "minRecommendedVersion": "1.1",
        "graceEndsAt": "2031-06-30",
        "links": [ )" + linkJson ("Forum")
                                    + R"( ],
        "unknown": { "ignored": true }
    })");
    EXPECT_EQ (notice.latestVersion, "1.3.0");
    EXPECT_EQ (notice.downloadUrl, "https://example.invalid/download");
    EXPECT_EQ (notice.messageId, "spring-sale");
    EXPECT_EQ (notice.messageText, "New packs are out");
    ASSERT_EQ (notice.soundPacks.size(), 1u);
    EXPECT_EQ (notice.minRecommendedVersion, "1.1");
    EXPECT_EQ (notice.graceEndsAt, "2031-06-30");
    ASSERT_EQ (notice.links.size(), 1u);
    EXPECT_EQ (notice.links[0].label, "Forum");
}
