// The texts the tick writes and the fixed places of the page, as pure functions.

#include "EditorFixture.h"

#include "ui/look/ComicPalette.h"

#include <gtest/gtest.h>

#include <limits>

using namespace pk::test;
using namespace Plonkwerk::UI;

TEST (EditorTexts, LengthsAreWholeWithinAHundredthOfAWholeNumberElseOneDecimal)
{
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    const struct
    {
        double seconds;
        const char* text;
    } cases[] = {
        { 4.0, "4" },
        { 3.96, "4" },
        { 4.04, "4" },
        { 4.06, "4.1" },
        { 2.5, "2.5" },
        { 15.02, "15" },
        { 4.3, "4.3" },
        { 45.0, "45" },
        { 0.5, "0.5" },
        { 0.01, "0" },
        { 3.949, "3.9" },
        { 12.951, "13" },
        { -0.02, "0" },
        { -2.5, "-2.5" },
        { 1.0e300, "1000000000000000" },
        { nan, "0" },
        { inf, "0" },
        { -inf, "0" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (formatLengthSeconds (c.seconds), c.text) << c.seconds;

    // In automatic mode the seconds are ignored. The texts go through utf8Text because they hold
    // UTF-8 bytes, which juce::String's plain char constructor does not expect.
    EXPECT_EQ (lengthButtonText (true, 4.0), utf8Text ("LENGTH: AUTO \xe2\x96\xbe"));
    EXPECT_EQ (lengthButtonText (false, 4.0), utf8Text ("LENGTH: 4 S \xe2\x96\xbe"));
    EXPECT_EQ (lengthButtonText (false, 3.96), utf8Text ("LENGTH: 4 S \xe2\x96\xbe"));
    EXPECT_EQ (lengthButtonText (false, 2.5), utf8Text ("LENGTH: 2.5 S \xe2\x96\xbe"));
}

TEST (EditorTexts, RecordButtonAndExportTexts)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct
    {
        // The folded state that shownRecordState gives, 0 to 3, not the processor's own. An
        // unknown value such as 7 falls back to the idle text.
        int shown;
        double seconds;
        const char* text;
    } cases[] = {
        { 0, 12.0, "RECORD MIC" },
        { 1, 3.0, "\xe2\x97\x8f LISTENING \xe2\x80\x94 SPEAK" },
        { 2, 65.9, "\xe2\x97\x8f RECORDING 1:05 \xe2\x80\x94 CLICK TO STOP" },
        { 2, 0.0, "\xe2\x97\x8f RECORDING 0:00 \xe2\x80\x94 CLICK TO STOP" },
        { 2, 59.999, "\xe2\x97\x8f RECORDING 0:59 \xe2\x80\x94 CLICK TO STOP" },
        { 2, 600.5, "\xe2\x97\x8f RECORDING 10:00 \xe2\x80\x94 CLICK TO STOP" },
        { 2, -4.0, "\xe2\x97\x8f RECORDING 0:00 \xe2\x80\x94 CLICK TO STOP" },
        { 2, nan, "\xe2\x97\x8f RECORDING 0:00 \xe2\x80\x94 CLICK TO STOP" },
        { 3, 9.0, "KEEPING IT\xe2\x80\xa6" },
        { 7, 9.0, "RECORD MIC" },
    };
    // Time is cut to whole seconds, not rounded: 65.9 shows 1:05 and 59.999 still shows 0:59.
    // Negative and NaN times count as 0:00, and states 0 and 3 ignore the time.
    for (const auto& c : cases)
        EXPECT_EQ (recordButtonText (c.shown, c.seconds), utf8Text (c.text)) << c.shown << " " << c.seconds;

    // The index is the state plus one, so that -1 can be tested. States 3 and 4 both fold to 3,
    // and the values outside the range, -1 and 5, fold to 0, the idle button.
    const int folded[] = { 0, 0, 1, 2, 3, 3, 0 };
    for (int state = -1; state <= 5; ++state)
        EXPECT_EQ (shownRecordState (state), folded[state + 1]) << state;

    // The percent is rounded to the nearest whole number: 0.426 gives 43, and half a percent goes
    // up to 1. Progress above 1 is held at 100%, and NaN reads as 0%.
    EXPECT_EQ (exportCancelText (0.426f), "CANCEL 43%");
    EXPECT_EQ (exportCancelText (0.0f), "CANCEL 0%");
    EXPECT_EQ (exportCancelText (1.0f), "CANCEL 100%");
    EXPECT_EQ (exportCancelText (0.005f), "CANCEL 1%");
    EXPECT_EQ (exportCancelText (7.0f), "CANCEL 100%");
    EXPECT_EQ (exportCancelText (std::numeric_limits<float>::quiet_NaN()), "CANCEL 0%");
}

// The text is split at the dash if there is one, else at the colon, and the separator itself is
// dropped. A separator at the very start does not split, which would leave an empty title. In
// these rows only the statuses that begin with RECORDED are no alert.
TEST (EditorTexts, RecordStatusesSplitIntoTitleAndDetail)
{
    const struct
    {
        const char* status;
        const char* title;
        const char* detail;
        bool alert;
    } cases[] = {
        { "NOTHING RECORDED \xe2\x80\x94 no sound reached the plug-in", "NOTHING RECORDED", "no sound reached the plug-in", true },
        { "RECORDED 2.3 s", "RECORDED 2.3 s", "", false },
        { "RECORDED 2.3 s \xe2\x80\x94 saved as Mic take 1.wav", "RECORDED 2.3 s", "saved as Mic take 1.wav", false },
        { "COULDN'T RECORD: out of memory", "COULDN'T RECORD", "out of memory", true },
        { "A: b \xe2\x80\x94 c", "A: b", "c", true },                           // the dash goes first
        { "\xe2\x80\x94 at the start", "\xe2\x80\x94 at the start", "", true }, // not after the first character
        { ": colon first", ": colon first", "", true },
        { "X: ", "X", "", true },
    };
    for (const auto& c : cases)
    {
        // Input and expected texts are both converted from UTF-8, so the dash is one character on
        // both sides of the comparison.
        const auto caption = recordStatusCaption (utf8Text (c.status));
        EXPECT_EQ (caption.title, utf8Text (c.title)) << c.status;
        EXPECT_EQ (caption.detail, utf8Text (c.detail)) << c.status;
        EXPECT_EQ (caption.alert, c.alert) << c.status;
    }
}

TEST (EditorTexts, VocalNamesFactsAndMicLabels)
{
    EditorSession s;
    auto file = s.fileVocal (3.2, 44100.0, 1);
    EXPECT_EQ (vocalDisplayName (*file), "take 3.wav");
    EXPECT_EQ (vocalFacts (*file), utf8Text ("3.2 s \xc2\xb7 44.1 kHz \xc2\xb7 mono"));
    auto take = toneVocal (48000.0, 61.3);
    // A vocal with a take name shows that name, while the one above shows its file's name. Its
    // 61.3 s stay in seconds and are not turned into minutes.
    take->takeName = "Hello";
    EXPECT_EQ (vocalDisplayName (*take), "Hello");
    EXPECT_EQ (vocalFacts (*take), utf8Text ("61.3 s \xc2\xb7 48.0 kHz \xc2\xb7 stereo"));

    const struct
    {
        // Kind 1 puts "Track input: " before the label and says "none" when it is empty. Kind 2
        // shows the label as it is. Other kinds give an empty text even when a label is set.
        int kind;
        const char* label;
        const char* text;
    } labels[] = {
        { 1, "Input 1 / Input 2", "Track input: Input 1 / Input 2" },
        { 1, "", "Track input: none" },
        { 2, "USB Mic (Input 1)", "USB Mic (Input 1)" },
        { 0, "anything", "" },
        { 9, "anything", "" },
    };
    for (const auto& l : labels)
    {
        Plonkwerk::MicSource source;
        source.kind = l.kind;
        source.label = l.label;
        EXPECT_EQ (micSourceLabel (source), l.text) << l.kind << " " << l.label;
    }
}

TEST (EditorTexts, PlacesOfTheTabsCardsTilesAndBursts)
{
    // The tabs stand 405 apart, a width of 385 and a gap of 20: 36 + 3 * 405 = 1251.
    EXPECT_EQ (chapterTabBounds (0), juce::Rectangle<int> (36, 258, 385, 56));
    EXPECT_EQ (chapterTabBounds (3), juce::Rectangle<int> (1251, 258, 385, 56));
    const int cardX[] = { 26, 352, 678, 1004, 1330 };
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ (presetCardBounds (i), juce::Rectangle<int> (cardX[i % 5], i < 5 ? 910 : 996, 316, 86)) << i;
    // Nine tiles fit in a row, 181 apart, and the rows are 52 apart. Tile 17 is row 1, column 8:
    // 28 + 8 * 181 = 1476 and 920 + 52 = 972.
    EXPECT_EQ (zorpTileBounds (0), juce::Rectangle<int> (28, 920, 172, 48));
    EXPECT_EQ (zorpTileBounds (17), juce::Rectangle<int> (1476, 972, 172, 48));
    EXPECT_EQ (zorpTileBounds (24), juce::Rectangle<int> (1114, 1024, 172, 48));
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ (blortBurstBounds (k), juce::Rectangle<int> (26 + 180 * k, 914, 172, 166)) << k;

    // CLEAR ZORPS takes the place after the last tile; CLEAR BLORTS stands after the eighth burst.
    EXPECT_EQ (inkButtonSpec (InkButtonRole::clearZorps).bounds.getX(), zorpTileBounds (25).getX());
    // This is where a ninth burst would start: 26 + 180 * 8 = 1466.
    EXPECT_EQ (inkButtonSpec (InkButtonRole::clearBlorts).bounds.getX(), 1466);

    const juce::uint32 colours[] = { 0xff22d3c5, 0xff5b2a86, 0xffe8333a, 0xffff5fa8, 0xffff7a1a, 0xffffd23f, 0xff3fa9f5, 0xfff2e8cc };
    const char* names[] = { "Whoosh", "Reese bass", "Laser shot", "Explosion", "Impact", "Riser sweep", "Downlifter", "Your sample" };
    for (int k = 0; k < 8; ++k)
    {
        EXPECT_EQ (blortBurstColour (k).getARGB(), colours[k]) << k;
        EXPECT_EQ (blortKindLabel (k), names[k]) << k;
    }
    // The kinds run from 0 to 7, so 8 is the first one past the end. Bad kinds must give the
    // fallback colour and name and never index a table.
    for (int bad : { -1, 8, 1000, std::numeric_limits<int>::min() })
    {
        EXPECT_EQ (blortBurstColour (bad), ComicPalette::paper) << bad;
        EXPECT_EQ (blortKindLabel (bad), "Sound") << bad;
    }

    // The palette holds every Zorp kind once.
    std::array<int, 25> seen {};
    // The kind itself is the index, so it has to lie between 0 and 24. With 25 counters, a kind
    // that is missing shows as 0 and a repeated one as 2.
    for (auto kind : zorpPaletteOrder)
        ++seen[kind];
    for (int n : seen)
        EXPECT_EQ (n, 1);
}
