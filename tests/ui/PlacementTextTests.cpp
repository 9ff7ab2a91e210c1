// The short texts of where a block sits on the drop.

#include "ui/timeline/PlacementText.h"

#include "document/DropRecords.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using Plonkwerk::UI::placementText;
using Plonkwerk::UI::secondsText;
using Plonkwerk::UI::TimeSpan;
using Plonkwerk::UI::zorpTargetText;

// The dash is spelt as UTF-8 bytes and goes through fromUTF8, because juce::String's constructor
// for plain char literals expects ASCII only.
const juce::String enDash = juce::String::fromUTF8 ("\xe2\x80\x93");
} // namespace

TEST (PlacementText, SecondsText)
{
    // At most two decimals survive and trailing zeros go, point included: 12.3456 gives "12.35",
    // 1.999 rounds to 2.00 and gives "2". Zeros before the point must stay, hence 10, 100 and
    // 3600. The double nearest 1.005 lies just below it, so it rounds down to "1", and -0.001
    // keeps its sign as "-0".
    const struct
    {
        double value;
        const char* text;
    } cases[] = {
        { 1.5, "1.5" },
        { 2.0, "2" },
        { 0.25, "0.25" },
        { 0.004, "0" },
        { -0.001, "-0" },
        { 10.0, "10" },
        { 0.5, "0.5" },
        { 100.0, "100" },
        { 0.0, "0" },
        { 1.005, "1" },
        { 1.999, "2" },
        { -2.5, "-2.5" },
        { 3600.0, "3600" },
        { 0.1, "0.1" },
        { 12.3456, "12.35" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (secondsText (c.value), juce::String (c.text)) << c.value;

    // Values that are not finite give a text, never a crash.
    EXPECT_EQ (secondsText (std::numeric_limits<double>::infinity()), juce::String ("inf"));
    // How NaN is spelt depends on the platform, so the test asks only for some text.
    EXPECT_FALSE (secondsText (std::numeric_limits<double>::quiet_NaN()).isEmpty());
    // Fixed notation even here: 1.0e300 has 301 digits before the point, and none may be cut off
    // or turned into an exponent.
    EXPECT_EQ (secondsText (1.0e300).length(), 301);
}

TEST (PlacementText, EveryRuleOnAFourSecondVocal)
{
    const double L = 4.0;
    // The spans flag beats the times (first row). Edges snap to the vocal's ends: 0.01 and 3.99
    // still count as whole, 0.03 and 3.97 do not. Parts outside the vocal are left out of the
    // lengths, so -3 to 1 is the first 1 second, not 4. The range form always shows one decimal,
    // unlike secondsText.
    const struct
    {
        double start, end;
        bool spans;
        juce::String text;
    } cases[] = {
        { 1.0, 2.0, true, "whole vocal" },
        { 0.0, 4.0, false, "whole vocal" },
        { 0.01, 3.99, false, "whole vocal" },
        { -1.0, 0.0, false, "before the vocal" },
        { -1.0, 0.001, false, "before the vocal" },
        { 4.0, 5.0, false, "after the vocal" },
        { 3.9995, 5.0, false, "after the vocal" },
        { 2.5, 4.0, false, "last 1.5 sec of the vocal" },
        { 2.5, 6.0, false, "last 1.5 sec of the vocal" },
        { 0.0, 1.25, false, "first 1.25 sec of the vocal" },
        { -3.0, 1.0, false, "first 1 sec of the vocal" },
        { 1.0, 2.0, false, "1.0" + enDash + "2.0 s" },
        { 0.5, 2.3, false, "0.5" + enDash + "2.3 s" },
        { 0.03, 3.97, false, "0.0" + enDash + "4.0 s" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (placementText ({ c.start, c.end }, c.spans, L), c.text) << c.start << " to " << c.end;

    // The start and end of a vocal of length 0 coincide, so more than one rule could claim this
    // block; the expected text pins which one wins.
    EXPECT_EQ (placementText ({ 0.0, 0.0005 }, false, 0.0), juce::String ("before the vocal")) << "no phrase at all";
}

TEST (PlacementText, ZorpTargets)
{
    // The enabled blocks run from 1 to 2 and from -1 to 0.5, so together they cover -1 to 2. The
    // disabled one would stretch that to 6 if it were counted.
    pk::drop::Treatment t;
    t.sounds.push_back (pk::drop::makeSoundBlock (pk::drop::BlortKind::impact, 1.0, 2.0, 0.0f));
    t.sounds.push_back (pk::drop::makeSoundBlock (pk::drop::BlortKind::whoosh, -1.0, 0.5, 0.0f));
    auto off = pk::drop::makeSoundBlock (pk::drop::BlortKind::explosion, 3.0, 6.0, 0.0f);
    off.enabled = false;
    t.sounds.push_back (off);

    auto onAll = pk::drop::makeEffectBlock (pk::drop::ZorpKind::radio);
    onAll.target = pk::drop::ZorpTarget::blorts;
    onAll.spansVocal = false;
    onAll.start = -1.0;
    onAll.end = 2.0;
    EXPECT_EQ (zorpTargetText (onAll, t, 4.0), juce::String ("all Blorts")) << "the enabled Blorts' span";

    // The printed range looks the same for 2.0 and 2.01, so only the missing "all Blorts" shows
    // that a hundredth is already too far off.
    onAll.end = 2.01;
    EXPECT_EQ (zorpTargetText (onAll, t, 4.0), "-1.0" + enDash + "2.0 s") << "moved by a hundredth";
    onAll.start = -0.99;
    onAll.end = 2.0;
    EXPECT_EQ (zorpTargetText (onAll, t, 4.0), "-1.0" + enDash + "2.0 s");

    // The times match the Blorts' span again, yet the flag overrides them and the range comes from
    // the vocal's length of 4.
    onAll.start = -1.0;
    onAll.spansVocal = true;
    EXPECT_EQ (zorpTargetText (onAll, t, 4.0), "0.0" + enDash + "4.0 s") << "spanning the vocal is not all Blorts";

    // The copy still has its flag set and its times from -1 to 2; this target ignores both.
    auto onOne = onAll;
    onOne.target = pk::drop::ZorpTarget::blort;
    onOne.sound = 0;
    EXPECT_EQ (zorpTargetText (onOne, t, 4.0), juce::String ("moves with its Blort"));

    auto onVocal = pk::drop::makeEffectBlock (pk::drop::ZorpKind::radio);
    EXPECT_EQ (zorpTargetText (onVocal, t, 4.0), juce::String ("whole vocal"));
    // A block on the vocal is worded by the same rules as placementText: 4 - 2.5 leaves the last
    // 1.5 seconds.
    onVocal.spansVocal = false;
    onVocal.start = 2.5;
    onVocal.end = 4.0;
    EXPECT_EQ (zorpTargetText (onVocal, t, 4.0), juce::String ("last 1.5 sec of the vocal"));

    // With no enabled block there is no span to match, so the same -1 to 2 that read "all Blorts"
    // above falls back to the plain range.
    pk::drop::Treatment none;
    onAll.spansVocal = false;
    EXPECT_EQ (zorpTargetText (onAll, none, 4.0), "-1.0" + enDash + "2.0 s") << "no enabled Blort";
}
