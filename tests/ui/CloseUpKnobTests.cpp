// The close-up row's knob sets: the macro knobs and their parameters, the knobs of every Zorp and
// Blort kind with their ranges, skews, steps and resets, the values they show, and the columns.

#include "CloseUpFixture.h"

#include "document/EffectCatalogue.h"

#include <cmath>

namespace
{
using namespace pk::test;
using pk::drop::BlortKind;
using pk::drop::ZorpKind;
using Plonkwerk::UI::CloseUpRow;
using Plonkwerk::UI::Selection;

// Puts a Treatment on the row, selects a block and reads the sliders back, comparing them with the
// catalogue, the Blort's fields or hand-worked numbers. A selected block's knobs come from
// getKnobs(), while the five macro knobs are held apart and only hidden. The row must be taken and
// the block selected before a knob is looked up, since the selection decides which sliders exist.
// Paging and narrow columns need more knobs than these blocks have, so those tests add some by
// hand and lay the row out again.
struct CloseUpKnobs : CloseUpFixture
{
};

juce::StringArray knobIds (const CloseUpRow& r)
{
    // These ids carry the "closeUp_" prefix, unlike the bare k.spec.id, so callers must search for
    // "closeUp_stretch" and not "stretch".
    juce::StringArray ids;
    for (const auto& k : r.getKnobs())
        ids.add (k.slider->getComponentID());
    return ids;
}
} // namespace

TEST_F (CloseUpKnobs, NothingSelectedShowsTheFiveMacroKnobsInColumnsTwoHundredWide)
{
    auto& r = rowOn (emptyTreatment());

    // The macro knobs are not in this list, yet knobsOnPage() counts them while nothing is
    // selected.
    EXPECT_TRUE (r.getKnobs().empty());
    ASSERT_EQ (r.knobsOnPage(), 5);
    // An even share would be (1640 - 372 - 4 * 12) / 5 = 244, so with few knobs the width stops at
    // 200.
    EXPECT_FLOAT_EQ (r.columnWidth(), 200.0f);

    const char* const ids[] { "riser", "laser", "crush", "space", "throw" };
    const char* const titles[] { "RISER", "LASER", "CRUSH", "SPACE", "THROW" };
    for (int i = 0; i < 5; ++i)
    {
        auto& k = r.getMacroKnob (i);
        SCOPED_TRACE (ids[i]);
        EXPECT_EQ (k.getComponentID(), ids[i]);
        EXPECT_EQ (k.getTitle(), titles[i]);
        EXPECT_TRUE (r.hasMacroAttachment (i));
        EXPECT_TRUE (k.isVisible());
        EXPECT_EQ (k.getParentComponent(), &r);
        // Column i starts at 356 + 212 i; the 86 px knob stands in its middle.
        EXPECT_EQ (k.getBounds(), juce::Rectangle<int> (356 + 212 * i + 100 - 43, 15, 86, 86));
        EXPECT_EQ (k.getSliderStyle(), juce::Slider::RotaryVerticalDrag);
        EXPECT_EQ (k.getTextBoxPosition(), juce::Slider::NoTextBox);
        // Addresses are compared, so the macro knobs must share one look-and-feel object, not
        // equal copies.
        EXPECT_EQ (&k.getLookAndFeel() == &r.getMacroKnob (0).getLookAndFeel(), true);
    }
    EXPECT_EQ (r.getMacroKnob (0).getTooltip(), "Upward tension: pitch sweep, filter climb and noise sweep");

    // The processor starts on the first preset's macros: space 0.3 reads 30%.
    EXPECT_NEAR (r.getMacroKnob (3).getValue(), 0.3, 1e-6);
    EXPECT_EQ (CloseUpRow::knobValueText (Plonkwerk::UI::macroKnobSpec, r.getMacroKnob (3).getValue()), "30%");
}

TEST_F (CloseUpKnobs, AMacroKnobMovesItsParameterAndItsResetReturnsTheStoredMacro)
{
    auto t = emptyTreatment();
    // Five different values, so a knob tied to the wrong macro shows up in the reset check below.
    t.macros = { 0.1f, 0.2f, 0.4f, 0.6f, 0.8f };
    auto& r = rowOn (t);
    auto* riser = processor.parameters.getRawParameterValue ("riser");

    auto& repaints = pktest::countRepaints (r);
    // The synchronous notification runs the listeners inside this call, which lets the next line
    // read the parameter at once.
    r.getMacroKnob (0).setValue (0.7, juce::sendNotificationSync);
    EXPECT_NEAR (riser->load(), 0.7f, 1e-6f);
    EXPECT_GE (repaints.count, 1) << "turning a macro knob repaints the row";

    // The reset value comes from the Treatment, not from the live parameter: knob 0 now stands at
    // 0.7 but must still return to 0.1.
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR (r.getMacroKnob (i).getDoubleClickReturnValue(), t.macros[(size_t) i], 1e-6) << i;

    // A double-click puts the macro back to the value the Treatment stores.
    auto& k = r.getMacroKnob (0);
    k.mouseDoubleClick (pktest::mouseAt (k, { 43.0f, 43.0f }, pktest::leftButton(), 5000, 2));
    EXPECT_NEAR (riser->load(), 0.1f, 1e-6f);
    EXPECT_NEAR (k.getValue(), 0.1, 1e-6);

    // A macro change made outside is followed by the knob.
    processor.parameters.getParameter ("throw")->setValueNotifyingHost (0.25f);
    // setValueNotifyingHost takes a 0 to 1 position, which equals the knob's value only while the
    // parameter runs linearly from 0 to 1.
    EXPECT_NEAR (r.getMacroKnob (4).getValue(), 0.25, 1e-6);
}

TEST_F (CloseUpKnobs, EveryKindGetsOneKnobPerParameterAndAReeseHasNoStretch)
{
    // One row per case: the block, its knob count and the ids it must have or lack.
    struct Case
    {
        const char* name;
        bool zorp;
        int kind;
        int count;
    };
    const Case cases[] {
        { "reese", false, (int) BlortKind::reese, 10 },
        { "whoosh", false, (int) BlortKind::whoosh, 11 },
        { "sample", false, (int) BlortKind::sample, 11 },
        { "polish", true, (int) ZorpKind::polish, 11 },
        { "reverse", true, (int) ZorpKind::reverse, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto t = emptyTreatment();
        if (c.zorp)
            t.effects.push_back (zorpAt ((ZorpKind) c.kind, 0.0, 1.0));
        else
            t.sounds.push_back (blortAt ((BlortKind) c.kind, 0.5, 1.5));
        auto& r = rowOn (t);
        select (c.zorp ? Selection::zorp (0) : Selection::blort (0));

        EXPECT_EQ ((int) r.getKnobs().size(), c.count);
        EXPECT_EQ (r.knobsOnPage(), c.count);
        EXPECT_EQ (r.pageCount(), 1);
        // Only a Blort can have a stretch knob, and the reese goes without it, which is why its
        // count is 10 and not 11.
        EXPECT_EQ (knobIds (r).contains ("closeUp_stretch"), ! c.zorp && c.kind != (int) BlortKind::reese);
        // The macro knobs still exist while a block is selected; they are hidden, so
        // getMacroKnob() stays usable.
        for (int i = 0; i < 5; ++i)
            EXPECT_FALSE (r.getMacroKnob (i).isVisible());
    }

    // Every Zorp kind: its catalogue's parameters, in order, with their ranges and resets.
    for (int kind = 0; kind < pk::drop::numZorpKinds; ++kind)
    {
        const auto& entry = pk::drop::catalogueEntry (kind);
        SCOPED_TRACE (entry.id);
        auto t = emptyTreatment();
        t.effects.push_back (zorpAt ((ZorpKind) kind, 0.0, 1.0));
        auto& r = rowOn (t);
        select (Selection::zorp (0));

        // Must stop the test on a mismatch, because the loop indexes getKnobs() by the catalogue's
        // count and would read past a shorter list.
        ASSERT_EQ ((int) r.getKnobs().size(), entry.paramCount);
        for (int i = 0; i < entry.paramCount; ++i)
        {
            const auto& k = r.getKnobs()[(size_t) i];
            const auto& spec = entry.params[(size_t) i];
            // The slot is the parameter's index in its catalogue entry, so the order of the knobs
            // matters.
            EXPECT_EQ (k.slot, i);
            EXPECT_EQ (k.slider->getComponentID(), "closeUp_" + juce::String (spec.id));
            EXPECT_EQ (k.slider->getTooltip(), juce::String::fromUTF8 (spec.label));
            // The tooltip keeps the full label; the title is the shortened, upper-case form.
            EXPECT_EQ (k.slider->getTitle(), CloseUpRow::knobTitle (juce::String::fromUTF8 (spec.label)));
            EXPECT_DOUBLE_EQ (k.slider->getMinimum(), spec.minValue);
            EXPECT_DOUBLE_EQ (k.slider->getMaximum(), spec.maxValue);
            // A Zorp knob resets to the catalogue's default, unlike a macro knob, which resets to
            // the stored Treatment.
            EXPECT_DOUBLE_EQ (k.slider->getDoubleClickReturnValue(), spec.defaultValue);
            EXPECT_DOUBLE_EQ (k.slider->getSkewFactor(), 1.0);
        }
    }
}

TEST_F (CloseUpKnobs, TheFilterAndFadeKnobsAreSkewedAndWholeStepIdsMoveInSteps)
{
    auto& r = rowOn (treatmentWithBlorts ({ BlortKind::whoosh }));
    select (Selection::blort (0));

    // The skew is ln 0.5 / ln p, where p is the linear position of the value wanted at mid travel.
    // From 200 to 20000 Hz, 1000 Hz lies at 800 / 19800 = 0.0404, giving 0.2160. From 0 to 10 s, 1
    // s lies at 0.1, giving 0.30103.
    EXPECT_NEAR (knob ("filter_hz")->getSkewFactor(), 0.2160, 5e-5);
    EXPECT_NEAR (knob ("fade_in_s")->getSkewFactor(), 0.30103, 5e-6);
    EXPECT_NEAR (knob ("fade_out_s")->getSkewFactor(), 0.30103, 5e-6);
    // 1000 Hz and 1 s stand at the middle of their knobs' travel.
    EXPECT_NEAR (knob ("filter_hz")->valueToProportionOfLength (1000.0), 0.5, 1e-9);
    EXPECT_NEAR (knob ("fade_in_s")->valueToProportionOfLength (1.0), 0.5, 1e-9);
    for (const char* id : { "level_db", "pan", "pan_end", "stereo_width", "reverb_send", "echo_send", "stretch", "pitch_st" })
        EXPECT_DOUBLE_EQ (knob (id)->getSkewFactor(), 1.0) << id;

    // Steps: every id of the catalogue and of the Blort table, whole steps for the listed ids.
    const juce::StringArray wholeSteps { "pattern", "seed", "bits", "stretch", "carrier_note", "pitch_st" };
    // An interval of 0 leaves a JUCE slider continuous. This pass covers the Blort ids, among them
    // stretch and pitch_st.
    for (const auto& k : r.getKnobs())
        EXPECT_EQ (k.slider->getInterval(), wholeSteps.contains (k.spec.id) ? 1.0 : 0.0) << k.spec.id;

    juce::StringArray seen;
    for (int kind = 0; kind < pk::drop::numZorpKinds; ++kind)
    {
        auto t = emptyTreatment();
        t.effects.push_back (zorpAt ((ZorpKind) kind, 0.0, 1.0));
        auto& z = rowOn (t);
        select (Selection::zorp (0));
        for (const auto& k : z.getKnobs())
        {
            seen.addIfNotAlreadyThere (k.spec.id);
            EXPECT_EQ (k.slider->getInterval(), wholeSteps.contains (k.spec.id) ? 1.0 : 0.0) << k.spec.id;
        }
    }
    // Without this, a listed id that no Zorp has would never be tested and the loop above would
    // still pass.
    for (const char* id : { "pattern", "seed", "bits", "carrier_note" })
        EXPECT_TRUE (seen.contains (id)) << id << " is in the catalogue";
}

TEST_F (CloseUpKnobs, KnobsShowTheBlocksValuesWithoutSendingChanges)
{
    auto t = treatmentWithBlorts ({ BlortKind::sample });
    auto& b = t.sounds[0];
    // No file is written here: the knobs read the Blort's fields, so a missing sample does not
    // matter.
    b.samplePath = scratch.file ("kick.wav").getFullPathName().toStdString();
    b.levelDb = -6.0f;
    b.pan = -0.5f;
    b.panEnd = 0.25f;
    b.width = 1.5f;
    b.filterHz = 4000.0f;
    b.reverbSend = 0.2f;
    b.echoSend = 0.3f;
    b.fadeInSeconds = 0.1f;
    b.fadeOutSeconds = 0.2f;
    // The knob holds the mode's number, so keep_pitch must read as 1.0 below.
    b.stretch = pk::drop::StretchMode::keep_pitch;
    b.pitchSemitones = -3.0f;
    auto z = zorpAt (ZorpKind::radio, 0.0, 1.0);
    z.params[0] = 0.65f;
    t.effects.push_back (z);

    rowOn (t);
    select (Selection::blort (0));
    const std::pair<const char*, double> expected[] {
        { "level_db", -6.0 },
        { "pan", -0.5 },
        { "pan_end", 0.25 },
        { "stereo_width", 1.5 },
        { "filter_hz", 4000.0 },
        { "reverb_send", 0.2 },
        { "echo_send", 0.3 },
        { "fade_in_s", 0.1 },
        { "fade_out_s", 0.2 },
        { "stretch", 1.0 },
        { "pitch_st", -3.0 },
    };
    // The tolerance covers float fields read back as doubles: 0.1f is not exactly 0.1.
    for (const auto& [id, value] : expected)
        EXPECT_NEAR (knob (id)->getValue(), value, 1e-5) << id;
    EXPECT_EQ (edit().getUndoCount(), 0) << "showing values sends no change";
    // The undo count alone is not enough: a change sent by a knob opens a value gesture, which
    // becomes a step only when it ends.
    EXPECT_FALSE (edit().isInGesture());

    select (Selection::zorp (0));
    EXPECT_NEAR (knob ("amount")->getValue(), 0.65, 1e-6);
    EXPECT_EQ (edit().getUndoCount(), 0);
}

TEST_F (CloseUpKnobs, ColumnsNarrowWithMoreKnobsAndARowOfWidthZeroLaysOutAs1640)
{
    auto t = emptyTreatment();
    t.effects.push_back (zorpAt (ZorpKind::polish, 0.0, 1.0)); // 11 knobs
    auto& r = rowOn (t);
    select (Selection::zorp (0));

    // The 120 is ten gaps of 12 px between eleven columns, and 372 is the width kept free of
    // columns: 1148 / 11 = 104.36.
    const float d11 = (1640.0f - 372.0f - 120.0f) / 11.0f;
    EXPECT_NEAR (r.columnWidth(), d11, 1e-4);
    for (int i = 0; i < 11; ++i)
    {
        const auto& k = *r.getKnobs()[(size_t) i].slider;
        // Rounding comes last. Knob 1 lands at 356 + 116.36 + 52.18 - 43 = 481.55, so 482;
        // rounding the stride to 116 first would put knob 10 about 4 px too far left.
        EXPECT_EQ (k.getX(), juce::roundToInt (356.0f + (d11 + 12.0f) * (float) i + d11 / 2.0f - 43.0f)) << i;
        EXPECT_EQ (k.getY(), 15);
        EXPECT_TRUE (k.isVisible());
    }

    // Twelve knobs give columns of about 94.7.
    r.addKnob (Plonkwerk::UI::macroKnobSpec, 11, 0.0);
    r.layoutKnobs();
    // Eleven gaps now: (1640 - 372 - 132) / 12 = 94.667.
    EXPECT_NEAR (r.columnWidth(), 94.667f, 1e-3);

    const auto boundsAt1640 = r.getKnobs()[5].slider->getBounds();
    // Taken literally, a width of 0 would give columns of (0 - 504) / 12 = -42 px, so the row
    // falls back to 1640 and the knobs stay put.
    r.setSize (0, 170);
    EXPECT_NEAR (r.columnWidth(), 94.667f, 1e-3);
    EXPECT_EQ (r.getKnobs()[5].slider->getBounds(), boundsAt1640);
}

TEST_F (CloseUpKnobs, AThirteenthKnobOpensASecondPageAndSetPageClampsToThePagesThatExist)
{
    auto t = emptyTreatment();
    t.effects.push_back (zorpAt (ZorpKind::polish, 0.0, 1.0));
    auto& r = rowOn (t);
    select (Selection::zorp (0));
    EXPECT_FALSE (r.getPrevPageButton().isVisible()) << "one page: no page buttons";
    EXPECT_FALSE (r.getNextPageButton().isVisible());

    r.addKnob (Plonkwerk::UI::macroKnobSpec, 11, 0.0);
    r.addKnob (Plonkwerk::UI::macroKnobSpec, 11, 0.0);
    // Layout and header are both brought up to date after the knobs are added by hand, before
    // pages and buttons are read.
    r.layoutKnobs();
    r.updateHeader();
    ASSERT_EQ (r.pageCount(), 2);
    EXPECT_EQ (r.knobsOnPage(), 12);
    EXPECT_TRUE (r.getPrevPageButton().isVisible());
    EXPECT_FALSE (r.getPrevPageButton().isEnabled()) << "the first page has no previous one";
    EXPECT_TRUE (r.getNextPageButton().isEnabled());

    // Calling the handler directly changes the page within this line, with no message loop to run.
    r.getNextPageButton().onClick();
    EXPECT_EQ (r.getPage(), 1);
    // Pages hold twelve, so of 13 knobs only index 12 is left for the second.
    EXPECT_EQ (r.knobsOnPage(), 1);
    EXPECT_TRUE (r.getKnobs()[12].slider->isVisible());
    EXPECT_FALSE (r.getKnobs()[0].slider->isVisible());
    EXPECT_TRUE (r.getPrevPageButton().isEnabled());
    EXPECT_FALSE (r.getNextPageButton().isEnabled());

    // Out-of-range pages go to the nearest one that exists: 7 becomes 1 and -3 becomes 0.
    r.setPage (7);
    EXPECT_EQ (r.getPage(), 1);
    r.setPage (-3);
    EXPECT_EQ (r.getPage(), 0);
    EXPECT_TRUE (r.getKnobs()[0].slider->isVisible());
}
