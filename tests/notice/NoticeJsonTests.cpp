#include "NoticeTestSupport.h"
#include "notice/NoticeJson.h"

using namespace pk::notice;
using namespace pk::test;

namespace
{
juce::String nested (int levels, const juce::String& inner = {})
{
    return juce::String::repeatedString ("[", levels) + inner + juce::String::repeatedString ("]", levels);
}
}

TEST (NoticeJson, StrictCheckTakesJsonAndNothingElse)
{
    struct Case
    {
        const char* name;
        juce::String text;
        bool accepted;
    };
    const Case cases[] = {
        { "an empty object", "{}", true },
        { "an empty array", "[]", true },
        { "white space around", " \t\r\n{\"a\":1}\n ", true },
        { "every kind of value", R"({"a":[1,2.5e-3,-0,0.5E+2,true,false,null,"x\u00e9\n\"\\\/\b\f\r\t"],"b":{"c":{}}})", true },
        { "text beyond ASCII", juce::String::fromUTF8 ("{\"caf\xc3\xa9\":\"\xe2\x82\xac\"}"), true },
        { "a string on its own", "\"x\"", true },
        { "18 integer digits", "[-123456789012345678]", true },
        { "a 9-digit exponent after leading zeros", "[1e000123456789]", true },
        { "64 levels", nested (64), true },
        { "an empty member name", R"({"":1})", false },
        { "an empty member name further in", R"({"a":[{"b":{"":2}}]})", false },
        { "19 integer digits", "[1234567890123456789]", false },
        { "19 integer digits before a fraction", "[1234567890123456789.5]", false },
        { "a 10-digit exponent", "[1.5e1234567890]", false },
        { "65 levels", nested (65), false },
        { "65 levels of objects", juce::String::repeatedString ("{\"a\":", 65) + "1" + juce::String::repeatedString ("}", 65), false },
        { "text after the value", "{} x", false },
        { "two values", "{}{}", false },
        { "single quotes", "{'a':1}", false },
        { "a leading zero", "[01]", false },
        { "a bare dot", "[1.]", false },
        { "no integer part", "[.5]", false },
        { "a minus alone", "[-]", false },
        { "a space after the minus", "[- 1]", false },
        { "a minus before a letter", "[-a]", false },
        { "a plus sign", "[+1]", false },
        { "an unknown escape", R"(["\x41"])", false },
        { "a short unicode escape", R"(["\u12"])", false },
        { "a raw tab in a string", "[\"a\tb\"]", false },
        { "a trailing comma in an array", "[1,]", false },
        { "a trailing comma in an object", "{\"a\":1,}", false },
        { "a member without a value", "{\"a\"}", false },
        { "an unclosed array", "[1", false },
        { "an unclosed string", "[\"a", false },
        { "a cut literal", "[tru]", false },
        { "NaN", "[NaN]", false },
        { "an empty text", {}, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (isCheckedJsonText (c.text), c.accepted) << c.name;

    EXPECT_TRUE (checkedJson ("{\"a\":[1]}").has_value());
    EXPECT_FALSE (checkedJson ("\"x\"").has_value()); // checked, but JUCE reads only objects and arrays
}

// Inputs the fuzz target found before JUCE's reader was guarded, each reaching JUCE with text it
// cannot take: an empty member name (an assertion in juce::Identifier), a minus before no digit
// (an assertion in the number reader, which then reads "-[" as a number), an integer part of 19
// or more digits and an exponent of 10 or more (signed overflow). Deep nesting overflows the
// stack of JUCE's recursive reader (found by hand: the fuzz runs keep inputs short). Each now
// gives no notice, in the envelope and in a validly signed payload.
TEST (NoticeJson, FuzzFindingsGiveNoNotice)
{
    const auto& signer = testSigner();
    const auto signature = signer.signatureHexOf (bytesOf ("{}"));

    struct Case
    {
        const char* name;
        juce::String envelope;
    };
    const Case envelopes[] = {
        { "empty member name", R"({""essage":{"id":5,"text":"ello"}2)" },
        { "a minus before a string", R"({"grAt":-"030-13-01"}6)" },
        { "empty member name before the payload", R"({"":1,"payload":"e30=","signature":")" + signature + "\"}" },
        { "a 64-digit integer", R"({"payload":"e30=","n":1111111111111111111111111111111111111111111111111111111111111111,"signature":")" + signature + "\"}" },
        { "half a million levels", R"({"payload":"e30=","signature":")" + signature + R"(","deep":)" + nested (500000) + "}" },
    };
    for (const auto& c : envelopes)
    {
        ASSERT_LE (c.envelope.length(), 1'048'576) << c.name;
        EXPECT_FALSE (parseSignedNotice (c.envelope, signer.publicKey()).has_value()) << c.name;
    }

    const Case payloads[] = {
        { "empty member name", R"({"latestVersion":"1.2.0","":{"a":1}})" },
        { "a minus before an array", R"({"latestVersion":"1.2.0","laonrsion":-["})" },
        { "a 20-digit integer", R"({"latestVersion":"1.2.0","n":11111111111111111111})" },
        { "a 10-digit exponent", R"({"latestVersion":"1.2.0","n":1e2222222222})" },
        { "a hundred thousand levels", R"({"latestVersion":"1.2.0","deep":)" + nested (100000) + "}" },
    };
    for (const auto& c : payloads)
        EXPECT_FALSE (parseSignedNotice (signer.envelope (c.envelope), signer.publicKey()).has_value()) << c.name;

    // Right at the limits a notice still reads.
    const auto atLimits = readSigned (R"({"latestVersion":"1.2.0","n":-999999999999999999.5e-999999999,"deep":)" + nested (maxJsonNesting - 1) + "}");
    EXPECT_EQ (atLimits.latestVersion, "1.2.0");
}
