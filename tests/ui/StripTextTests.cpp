// The drop strip's texts: Blort names, burst words, sample names and colours, block captions and
// the hover caption.

#include "StripFixture.h"

#include "ui/strip/StripTexts.h"

namespace
{
using namespace pk::test;
using namespace Plonkwerk::UI;
using pk::drop::BlortKind;
using pk::drop::ZorpKind;
using pk::drop::ZorpTarget;

// The expected texts carry characters outside ASCII as byte escapes, so they must be decoded as
// UTF-8; JUCE's plain constructor from a char pointer expects ASCII.
juce::String utf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}

// Makes a sample block from 0 to 1 s. Because its times are fixed, the vocal length a test passes
// decides whether a caption reads "first 1 sec" or "whole vocal".
pk::drop::SoundBlock sampleWithPath (const char* path)
{
    auto b = blortAt (BlortKind::sample, 0.0, 1.0);
    b.samplePath = path;
    return b;
}

// GoogleTest does not let TEST and TEST_F share a suite name, so tests that need a strip use this
// type and the plain text tests use the suite StripTexts.
struct StripText : StripFixture
{
};
} // namespace

TEST (StripTexts, BlortNamesAndBurstWordsByKind)
{
    struct KindCase
    {
        // A plain int, so the table can also hold numbers beyond the named kinds; the cast happens
        // at the call.
        int kind;
        const char* name;
        const char* burst;
    };
    // The last two rows pin the fallback: a number without a kind still gets the name BLORT, but
    // an empty burst word.
    const KindCase cases[] = {
        { 0, "WHOOSH", "WHOOSH!" },
        { 1, "REESE", "REESE BASS ~~~~" },
        { 2, "LASER SHOT", "PEW-PEW!" },
        { 3, "EXPLOSION", "KRA-KOOM!!" },
        { 4, "IMPACT", "KA-BLAM!" },
        { 5, "RISER SWEEP", "FWOOOSH!" },
        { 6, "DOWNLIFTER", "VWOOOM\xe2\x80\xa6" },
        { 7, "SAMPLE", "SAMPLE" },
        { 8, "BLORT", "" },
        { 255, "BLORT", "" },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (blortDisplayName ((BlortKind) c.kind), utf8 (c.name)) << c.kind;
        EXPECT_EQ (blortBurstWord ((BlortKind) c.kind), utf8 (c.burst)) << c.kind;
    }

    // The length counts characters and not bytes: six letters and the ellipsis make 7, although
    // the ellipsis takes three bytes in UTF-8.
    const auto vwooom = blortBurstWord (BlortKind::downlifter);
    EXPECT_EQ (vwooom.getLastCharacter(), (juce::juce_wchar) 0x2026) << "one ellipsis character, not three points";
    EXPECT_EQ (vwooom.length(), 7);
}

TEST (StripTexts, SampleDisplayNamesAreTheFileNameWithoutItsExtensionInCapitals)
{
    struct NameCase
    {
        const char* path;
        const char* expected;
    };
    // Only the last point of the file name starts the extension, so "kick.final.wav" keeps
    // "KICK.FINAL". A name that is all extension gives an empty text and does not fall back to
    // SAMPLE.
    const NameCase cases[] = {
        { "/music/samples/My Kick.wav", "MY KICK" },
        { "/music/kick.final.wav", "KICK.FINAL" },
        { "/music/v1.2/kick", "KICK" }, // the folder's point is not the file's
        { "/music/.wav", "" },
        { "kick.flac", "KICK" },
#if JUCE_WINDOWS
        { "C:\\music\\kick.wav", "KICK" },
#else
        { "C:\\music\\kick.wav", "C:\\MUSIC\\KICK" }, // a backslash is part of a file name here
#endif
    };
    for (const auto& c : cases)
        EXPECT_EQ (sampleDisplayName (sampleWithPath (c.path)), utf8 (c.expected)) << c.path;

    EXPECT_EQ (sampleDisplayName (sampleWithPath ("")), "SAMPLE") << "a sample without a path";
    // The whoosh gets a path on purpose: the kind must be tested before the path, or this would
    // read KICK.
    auto whoosh = blortAt (BlortKind::whoosh, 0.0, 1.0);
    whoosh.samplePath = "/music/kick.wav";
    EXPECT_EQ (sampleDisplayName (whoosh), "WHOOSH") << "only a sample Blort shows its file";
}

TEST (StripTexts, BlockColoursByKindAndByAHashOverTheSampleFileName)
{
    // Indexed by the kind's number, 0 to 6. Kind 7 is the sample, whose colour comes from the hash
    // below, so the loop stops before it.
    const juce::uint32 kindColours[] = { 0xff3fa9f5, 0xff8a3fd1, 0xff6fd14a, 0xffb8322f, 0xffff4fa3, 0xff17a89b, 0xff4d5ff0 };
    for (int k = 0; k < 7; ++k)
        EXPECT_EQ (blortBlockColour (blortAt ((BlortKind) k, 0.0, 1.0)).getARGB(), kindColours[k]) << k;

    // The hash is 31 h + code point over the file name in wrapping 32-bit arithmetic, taken as
    // unsigned: "a" is 97, "ab" 3105, and "polygenelubricants" wraps to exactly 2^31 (as a signed
    // number the most negative one, whose signed remainder would pick another colour).
    struct HashCase
    {
        const char* path;
        juce::uint32 colour;
    };
    // The name is cut at the last slash or backslash on every platform, unlike the display name
    // above, so a path gets the same colour everywhere. "ab" gives 97 * 31 + 98 = 3105, remainder
    // 0, which is also the colour of an empty name.
    const HashCase cases[] = {
        { "/x/a", 0xff9aa832 },                  // 97 mod 5 = 2
        { "/x/b", 0xffe07a8f },                  // 98 mod 5 = 3
        { "/x/ab", 0xffc9762b },                 // 3105 mod 5 = 0
        { "/x/polygenelubricants", 0xffe07a8f }, // 2147483648 mod 5 = 3
        { "C:\\samples\\ab", 0xffc9762b },       // both separators are cut
        { "/mixed\\dir/sub\\ab", 0xffc9762b },
        { "ab", 0xffc9762b },
        { "", 0xffc9762b }, // an empty name hashes to 0
    };
    for (const auto& c : cases)
        EXPECT_EQ (blortBlockColour (sampleWithPath (c.path)).getARGB(), c.colour) << c.path;

    // The path hashes to 98, remainder 3. A path with remainder 0 could not tell a hashed name
    // from an ignored one.
    auto unknown = blortAt ((BlortKind) 9, 0.0, 1.0);
    unknown.samplePath = "/x/b";
    EXPECT_EQ (blortBlockColour (unknown).getARGB(), 0xffe07a8fu) << "an unknown kind is coloured as a sample";
}

TEST (StripTexts, ZorpCaptionsNameTheTargetTheKindAndWhereItWorks)
{
    // The order matters: zorpOnBlort below takes an index into these sounds, 0 for the clap and 1
    // for the impact.
    auto t = emptyTreatment();
    t.sounds.push_back (sampleWithPath ("/music/Big Clap.wav"));
    t.sounds.push_back (blortAt (BlortKind::impact, 1.0, 2.0));

    // The final true makes the Zorp span the vocal, so its caption says "whole vocal" although its
    // own times cover 1 s of the 4 s.
    auto echo = zorpAt (ZorpKind::echo_throw, 0.0, 1.0, true);
    // The space after \xb7 also ends the escape. A hex escape takes in every hex digit that
    // follows, so a letter from a to f placed directly behind it would become part of the number.
    EXPECT_EQ (zorpBlockCaption (echo, t, 4.0, false), utf8 ("ECHO THROW \xc2\xb7 whole vocal"));
    EXPECT_EQ (zorpBlockCaption (echo, t, 4.0, true), utf8 ("ECHO THROW \xc2\xb7 WHOLE VOCAL"));

    auto onBlorts = zorpAt (ZorpKind::reverb, 0.0, 2.0);
    onBlorts.target = ZorpTarget::blorts;
    EXPECT_EQ (zorpBlockCaption (onBlorts, t, 4.0, false), utf8 ("\xe2\x86\x92 BLORTS \xc2\xb7 REVERB \xc2\xb7 all Blorts"));

    // The lead is the sample's display name, in capitals and without extension. A Zorp tied to one
    // Blort shows no time range, since it moves with that Blort.
    const auto onClap = zorpOnBlort (ZorpKind::crush, 0);
    EXPECT_EQ (zorpBlockCaption (onClap, t, 4.0, true), utf8 ("\xe2\x86\x92 BIG CLAP \xc2\xb7 CRUSH"));
    EXPECT_EQ (zorpBlockCaption (zorpOnBlort (ZorpKind::crush, 1), t, 4.0, false), utf8 ("\xe2\x86\x92 IMPACT \xc2\xb7 CRUSH"));
    // Index 5 is past the two sounds, so the lookup must check the range before it reads a name.
    EXPECT_EQ (zorpBlockCaption (zorpOnBlort (ZorpKind::crush, 5), t, 4.0, false), utf8 ("CRUSH \xc2\xb7 moves with its Blort"))
        << "a Zorp whose Blort is gone has no lead";

    // The Zorp ends exactly at the 4 s vocal's end, so it is described from there: 4.0 - 2.5 = 1.5
    // s.
    EXPECT_EQ (zorpBlockCaption (zorpAt (ZorpKind::stutter, 2.5, 4.0), t, 4.0, true), utf8 ("STUTTER \xc2\xb7 LAST 1.5 SEC OF THE VOCAL"));
}

TEST (StripTexts, BlortCaptionsKeepTheSampleFileNameAsWritten)
{
    EXPECT_EQ (blortBlockCaption (blortAt (BlortKind::impact, 0.0, 1.25), 4.0), utf8 ("IMPACT \xc2\xb7 first 1.25 sec of the vocal"));
    EXPECT_EQ (blortBlockCaption (sampleWithPath ("/music/Big Clap.WAV"), 4.0), utf8 ("Big Clap.WAV \xc2\xb7 first 1 sec of the vocal"));
    // With a vocal of 1 s the same block covers all of it, so the wording changes from "first 1
    // sec" to "whole vocal".
    EXPECT_EQ (blortBlockCaption (sampleWithPath ("D:\\kits\\Snare.wav"), 1.0), utf8 ("Snare.wav \xc2\xb7 whole vocal"));
    EXPECT_EQ (blortBlockCaption (sampleWithPath (""), 1.0), utf8 ("SAMPLE \xc2\xb7 whole vocal"));
    // The block ends at 0, just where the vocal starts; touching that point still counts as before
    // it.
    auto before = blortAt (BlortKind::riser_sweep, -2.0, 0.0);
    EXPECT_EQ (blortBlockCaption (before, 4.0), utf8 ("RISER SWEEP \xc2\xb7 before the vocal"));
}

TEST_F (StripText, HoveringABlockShowsItsCaptionAndLeavingHidesIt)
{
    auto t = emptyTreatment();
    t.effects.push_back (zorpAt (ZorpKind::echo_throw, 0.0, 1.0, true));
    auto& s = stripOn (t, 1640, 372);

    const auto& block = placedOf (Selection::zorp (0));
    EXPECT_EQ (s.blockCaption (block), utf8 ("ECHO THROW \xc2\xb7 whole vocal"));

    const auto over = block.bounds.getCentre();
    moveTo (over);
    auto& caption = s.getHoverCaption();
    ASSERT_TRUE (caption.isVisible());
    EXPECT_EQ (caption.getText(), utf8 ("ECHO THROW \xc2\xb7 whole vocal"));
    // The caption's lower edge lies 14 px above the pointer, rounded up because its bounds grow to
    // whole pixels.
    EXPECT_EQ (caption.getBottom(), juce::roundToInt (std::ceil (over.y - 14.0f))) << "above the pointer";

    // The lanes start at x = 96, so x = 50 at the same height is off every block.
    moveTo ({ 50.0f, over.y }); // the label column
    EXPECT_FALSE (caption.isVisible());
    moveTo (over);
    ASSERT_TRUE (caption.isVisible());
    // The pointer is still over the block here, so it is the exit itself that must hide the
    // caption.
    s.mouseExit (event (over, noKeys));
    EXPECT_FALSE (caption.isVisible());

    moveTo (over);
    press (over);
    EXPECT_FALSE (caption.isVisible()) << "a press hides it";
    moveTo (over + juce::Point<float> (50.0f, 0.0f));
    EXPECT_FALSE (caption.isVisible()) << "no hover during a drag";
    release (over);
}

TEST (StripTexts, TheHoverCaptionSitsAboveThePointerInsideItsArea)
{
    HoverCaption caption;
    const juce::Rectangle<int> area (0, 0, 1640, 372);
    const auto text = utf8 ("ECHO THROW \xc2\xb7 whole vocal");
    // Measured with the caption's own font, since text widths differ between platforms and fonts.
    const float width = std::ceil (HoverCaption::captionFont().getStringWidthFloat (text) + 27.0f);

    caption.showAt (text, { 500.0f, 200.0f }, area);
    EXPECT_TRUE (caption.isVisible());
    // Centred on x = 500, with its lower edge at 200 - 14 = 186 and its top at 186 - 35 = 151.
    EXPECT_EQ (caption.getBounds(), juce::Rectangle<float> (500.0f - width / 2.0f, 200.0f - 14.0f - 35.0f, width, 35.0f).getSmallestIntegerContainer());

    // Above the pointer the top would be 30 - 14 - 35 = -19, outside the area, so the caption
    // flips to 20 px below it.
    caption.showAt (text, { 500.0f, 30.0f }, area);
    EXPECT_EQ (caption.getY(), 50) << "below the pointer when there is no room above";

    caption.showAt (text, { 5.0f, 200.0f }, area);
    EXPECT_EQ (caption.getX(), 0) << "kept inside the area";
    caption.showAt (text, { 1639.0f, 200.0f }, area);
    EXPECT_EQ (caption.getRight(), 1640);

    caption.showAt (text, { 50.0f, 20.0f }, { 0, 0, 80, 20 });
    EXPECT_EQ (caption.getBounds(), juce::Rectangle<int> (0, 0, 80, 20)) << "never larger than the area";

    // The caption is still visible from the call before, so a position that is not a number must
    // hide it and not just leave it unchanged. It is shown again below before it is painted.
    caption.showAt (text, { std::numeric_limits<float>::quiet_NaN(), 10.0f }, area);
    EXPECT_FALSE (caption.isVisible());

    caption.showAt (text, { 500.0f, 200.0f }, area);
    const auto image = pktest::paintComponent (caption);
    EXPECT_TRUE (pktest::pixelIs (image, 4, caption.getHeight() / 2, ComicPalette::yellow));
    EXPECT_TRUE (pktest::pixelIs (image, 0, 10, ComicPalette::ink)) << "the 2 px ink outline";
    EXPECT_TRUE (pktest::pixelIs (image, caption.getWidth() - 1, caption.getHeight() - 1, ComicPalette::ink)) << "the shadow";
    EXPECT_TRUE (pktest::pixelIs (image, caption.getWidth() - 1, 1, juce::Colours::transparentBlack)) << "the shadow starts 3 px down";
    // The counted area stays clear of the outline and the shadow, which are ink too, so the pixels
    // found belong to the letters.
    EXPECT_GT (pktest::countPixels (image, { 12, 4, caption.getWidth() - 30, caption.getHeight() - 10 }, ComicPalette::ink, 40), 40)
        << "the lettering";
    pktest::keepForReview (image, "caption");
}
