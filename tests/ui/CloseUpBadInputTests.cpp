// The close-up row under bad input: knob values that are not finite, a shown block that no
// longer exists, rows of no width, and a clock that is not finite. Nothing may crash, edit what it
// should not, or hand a non-finite value to the renderer.

#include "CloseUpFixture.h"
#include "FiniteCheckingContext.h"

#include <limits>

namespace
{
using namespace pk::test;
using pk::drop::BlortKind;
using pk::drop::ZorpKind;
using Plonkwerk::UI::CloseUpRow;
using Plonkwerk::UI::Selection;

/** Paints the row and its children through the checking context; the problems found. */
juce::StringArray paintChecked (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, std::max (1, c.getWidth()), std::max (1, c.getHeight()), true, juce::SoftwareImageType());
    pktest::FiniteCheckingContext context (image);
    juce::Graphics g (context);
    c.paintEntireComponent (g, true);
    return context.problems;
}

struct CloseUpBadInput : CloseUpFixture
{
};
} // namespace

TEST_F (CloseUpBadInput, KnobValuesThatAreNotFiniteEditNothing)
{
    auto t = treatmentWithBlorts ({ BlortKind::whoosh });
    t.effects.push_back (zorpAt (ZorpKind::radio, 0.0, 1.0));

    const double values[] { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity() };
    for (const bool zorp : { true, false })
        for (double value : values)
        {
            SCOPED_TRACE ((zorp ? "Zorp " : "Blort ") + juce::String (value));
            auto& r = rowOn (t);
            select (zorp ? Selection::zorp (0) : Selection::blort (0));
            const auto before = document();

            auto& k = *r.getKnobs()[0].slider;
            k.setValue (value, juce::sendNotificationSync);
            letGestureEnd();
            EXPECT_FALSE (edit().isInGesture());
            const auto after = document();
            const float stored = zorp ? after.effects[0].params[0] : after.sounds[0].levelDb;
            EXPECT_TRUE (std::isfinite (stored));
            EXPECT_GE (stored, (float) k.getMinimum());
            EXPECT_LE (stored, (float) k.getMaximum());
            if (std::isnan (value))
            {
                // The slider keeps NaN (JUCE takes infinities to the range's ends): nothing is handed over.
                EXPECT_EQ (after, before);
                EXPECT_EQ (edit().getUndoCount(), 0);
            }
            EXPECT_TRUE (paintChecked (r).isEmpty()) << paintChecked (r).joinIntoString (", ");

            // The value text of a knob holding such a value reads as the parameter's default.
            const auto& spec = r.getKnobs()[0].spec;
            EXPECT_EQ (CloseUpRow::knobValueText (spec, value), CloseUpRow::knobValueText (spec, spec.defaultValue));
        }
}

TEST_F (CloseUpBadInput, AShownBlockThatNoLongerExistsIsLeftAlone)
{
    // One row per kind of shown block; the working copy loses it behind the row's back (the
    // controller's notices do not reach the row), then every control is used.
    for (const bool zorp : { true, false })
    {
        SCOPED_TRACE (zorp ? "Zorp" : "Blort");
        auto t = treatmentWithBlorts ({ BlortKind::whoosh, BlortKind::sample });
        t.sounds[1].samplePath = scratch.file ("gone.wav").getFullPathName().toStdString();
        t.effects.push_back (zorpAt (ZorpKind::radio, 0.0, 1.0));
        t.effects.push_back (zorpAt (ZorpKind::polish, 0.0, 1.0));
        auto& r = rowOn (t);
        select (zorp ? Selection::zorp (1) : Selection::blort (1));
        edit().onChanged = nullptr;

        processor.setTreatment (emptyTreatment(), false);
        edit().syncFromProcessor();
        ASSERT_TRUE (edit().getWorking().sounds.empty());
        const int undoSteps = edit().getUndoCount();

        r.updateHeader();
        r.updateKnobValues();
        r.setPage (1);
        EXPECT_TRUE (paintChecked (r).isEmpty());
        for (auto& k : r.getKnobs())
            k.slider->setValue (k.slider->getMaximum(), juce::sendNotificationSync);
        letGestureEnd();
        EXPECT_FALSE (r.makeReplaceSampleDialog().has_value());
        r.getLaneButton().onClick();
        r.getTargetSwitch().onClick();
        r.getEnabledButton().onClick();
        r.getDeleteButton().onClick();
        r.replaceMissingSample();

        EXPECT_EQ (edit().getUndoCount(), undoSteps);
        EXPECT_TRUE (document().sounds.empty());
        EXPECT_TRUE (document().effects.empty());

        r.refresh();
        EXPECT_EQ (r.getTitleText(), "THE DROP");
        EXPECT_TRUE (r.getKnobs().empty());
        EXPECT_EQ (r.knobsOnPage(), 5) << "the controller's selection became none";
        EXPECT_TRUE (paintChecked (r).isEmpty());
    }

    // An index out of range from the start shows as no block.
    auto& r = rowOn (treatmentWithBlorts ({ BlortKind::whoosh }));
    edit().select (Selection::blort (7));
    r.refresh();
    EXPECT_EQ (r.getShownBlockKind(), -1);
    EXPECT_EQ (r.getTitleText(), "THE DROP");
}

TEST_F (CloseUpBadInput, RowsOfNoWidthAndClocksOfNoNumberDrawAndTimeSafely)
{
    auto t = treatmentWithBlorts ({ BlortKind::reese });
    t.effects.push_back (zorpAt (ZorpKind::polish, 0.0, 1.0));

    struct Case
    {
        const char* name;
        int width, height;
        Selection selection;
    };
    const Case cases[] {
        { "zero width, macros", 0, 170, Selection::none() },
        { "zero size, Zorp", 0, 0, Selection::zorp (0) },
        { "narrow, Blort", 300, 170, Selection::blort (0) },
        { "one pixel, vocal", 1, 1, Selection::vocal() },
        { "wide, Zorp", 6000, 170, Selection::zorp (0) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& r = rowOn (t);
        r.setSize (c.width, c.height);
        select (c.selection);
        EXPECT_TRUE (std::isfinite (r.columnWidth()));
        if (c.width < 1)
        {
            EXPECT_FLOAT_EQ (r.columnWidth(), c.selection.kind == Plonkwerk::UI::selectionNone ? 200.0f : (1640.0f - 372.0f - 120.0f) / 11.0f);
        }
        EXPECT_TRUE (paintChecked (r).isEmpty()) << paintChecked (r).joinIntoString (", ");
    }

    // A clock that stops being a number still ends the gesture on the next timer call.
    auto& r = rowOn (t);
    select (Selection::zorp (0));
    r.setClock ([] { return std::numeric_limits<double>::quiet_NaN(); });
    wheel (*r.getKnobs()[0].slider, -0.1f);
    ASSERT_TRUE (r.isValueGestureOpen());
    r.timerCallback();
    EXPECT_FALSE (r.isValueGestureOpen());
    EXPECT_EQ (edit().getUndoCount(), 1);

    r.setClock (nullptr); // ignored: the row keeps a clock
    nowMs += 100.0;
    wheel (*r.getKnobs()[0].slider, -0.1f);
    r.timerCallback();
    EXPECT_EQ (edit().getUndoCount(), 2);
}

TEST (CloseUpBadInputPanels, ATiltedPanelOfNoNumberDrawsNothing)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    const std::pair<juce::Rectangle<float>, float> cases[] {
        { { nan, 9.0f, 100.0f, 144.0f }, 1.0f },
        { { 4.0f, 9.0f, inf, 144.0f }, 1.0f },
        { { 4.0f, 9.0f, 100.0f, 144.0f }, nan },
        { { 4.0f, 9.0f, -50.0f, 144.0f }, 1.0f },
        { { 4.0f, 9.0f, 0.0f, 0.0f }, -1.0f },
    };
    for (const auto& [area, angle] : cases)
    {
        juce::Image image (juce::Image::ARGB, 200, 170, true, juce::SoftwareImageType());
        pktest::FiniteCheckingContext context (image);
        juce::Graphics g (context);
        Plonkwerk::UI::drawTiltedPanel (g, area, juce::Colours::white, angle, true);
        EXPECT_TRUE (context.problems.isEmpty());
        EXPECT_EQ (context.drawCalls, 0);
    }
}
