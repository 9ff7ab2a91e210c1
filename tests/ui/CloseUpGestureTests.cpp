// The close-up row's edit gestures, made with real mouse events on the knob sliders: a drag is one
// undo step, wheel steps and resets gather into one that ends 300 ms after the last, and rebuilds
// close what is open and keep retired sliders alive until the asynchronous update.

#include "CloseUpFixture.h"

namespace
{
using namespace pk::test;
using pk::drop::BlortKind;
using pk::drop::ZorpKind;
using Plonkwerk::UI::CloseUpRow;
using Plonkwerk::UI::Selection;

struct CloseUpGestures : CloseUpFixture
{
    CloseUpRow& blortRow()
    {
        auto& r = rowOn (treatmentWithBlorts ({ BlortKind::whoosh, BlortKind::impact }));
        select (Selection::blort (0));
        return r;
    }

    float documentLevel (int blort = 0) { return document().sounds[(size_t) blort].levelDb; }
};
} // namespace

TEST_F (CloseUpGestures, ADragIsOneUndoStepHoweverFarItGoes)
{
    auto& r = blortRow();
    auto* level = knob ("level_db");
    ASSERT_NE (level, nullptr);

    int handovers = 0;
    drag (*level, 20, 6.0f, [&] (int step) {
        EXPECT_TRUE (r.isDragGestureOpen());
        EXPECT_TRUE (edit().isInGesture());
        if (step % 5 == 4)
        {
            // The controller hands the working copy over on its own timer during the drag.
            edit().timerCallback();
            handovers += documentLevel() == edit().getWorking().sounds[0].levelDb ? 1 : 0;
        }
    });

    EXPECT_FALSE (r.isDragGestureOpen());
    EXPECT_FALSE (edit().isInGesture());
    EXPECT_EQ (edit().getUndoCount(), 1);
    EXPECT_GT (documentLevel(), 0.0f) << "an upward drag raises the level";
    EXPECT_EQ (handovers, 4);
    EXPECT_FALSE (r.isGestureTimerRunning()) << "a drag has no quiet time";
    EXPECT_EQ (level, knob ("level_db")) << "the knob under the drag is never replaced";

    ASSERT_TRUE (edit().undo());
    EXPECT_FLOAT_EQ (documentLevel(), 0.0f);
}

TEST_F (CloseUpGestures, WheelStepsWithin300MsAreOneUndoStepAndALaterStepAnother)
{
    auto& r = blortRow();
    auto* level = knob ("level_db");

    for (int step = 0; step < 3; ++step)
    {
        wheel (*level, 0.1f);
        EXPECT_TRUE (r.isValueGestureOpen());
        EXPECT_TRUE (r.isGestureTimerRunning());
        EXPECT_FALSE (r.isDragGestureOpen()) << "a wheel step is no drag, though JUCE wraps it in drag notices";
        nowMs += 250.0;
        r.timerCallback(); // 250 ms after the step: still open
        EXPECT_TRUE (r.isValueGestureOpen()) << "step " << step;
        EXPECT_TRUE (edit().isInGesture());
    }
    const float afterThree = edit().getWorking().sounds[0].levelDb;
    EXPECT_GT (afterThree, 0.0f);

    nowMs += 60.0; // 310 ms after the last step
    r.timerCallback();
    EXPECT_FALSE (r.isValueGestureOpen());
    EXPECT_FALSE (r.isGestureTimerRunning());
    EXPECT_FALSE (edit().isInGesture());
    EXPECT_EQ (edit().getUndoCount(), 1);
    EXPECT_FLOAT_EQ (documentLevel(), afterThree);

    nowMs += 500.0;
    wheel (*level, 0.1f);
    letGestureEnd();
    EXPECT_EQ (edit().getUndoCount(), 2);

    ASSERT_TRUE (edit().undo());
    EXPECT_FLOAT_EQ (documentLevel(), afterThree);
    ASSERT_TRUE (edit().undo());
    EXPECT_FLOAT_EQ (documentLevel(), 0.0f);
}

TEST_F (CloseUpGestures, AnUndoWhileTheValueGestureIsOpenIsRefused)
{
    auto& r = blortRow();
    wheel (*knob ("level_db"), -0.2f);
    ASSERT_TRUE (r.isValueGestureOpen());

    EXPECT_FALSE (edit().undo());
    EXPECT_LT (edit().getWorking().sounds[0].levelDb, 0.0f);

    letGestureEnd();
    ASSERT_TRUE (edit().undo()) << "once the 300 ms have passed the gesture's one step can be undone";
    EXPECT_FLOAT_EQ (documentLevel(), 0.0f);
    EXPECT_FLOAT_EQ ((float) knob ("level_db")->getValue(), 0.0f) << "the knob follows the undo";
}

TEST_F (CloseUpGestures, ResetsAreValueChangesOutsideADragAndADragEndsAPendingOne)
{
    auto t = treatmentWithBlorts ({ BlortKind::whoosh });
    t.sounds[0].levelDb = -9.0f;
    auto& r = rowOn (t);
    select (Selection::blort (0));
    auto* level = knob ("level_db");

    // Alt-click resets to the default (0 dB) and opens the value gesture.
    level->mouseDown (pktest::mouseAt (*level, { 43.0f, 43.0f }, pktest::leftButton (juce::ModifierKeys::altModifier), 2000));
    level->mouseUp (pktest::mouseAt (*level, { 43.0f, 43.0f }, juce::ModifierKeys::altModifier, 2050));
    EXPECT_FLOAT_EQ (edit().getWorking().sounds[0].levelDb, 0.0f);
    EXPECT_TRUE (r.isValueGestureOpen());
    EXPECT_FALSE (r.isDragGestureOpen());

    // A drag that starts while it is open ends it first: two undo steps.
    drag (*level, 4, 5.0f);
    EXPECT_FALSE (r.isValueGestureOpen());
    EXPECT_FALSE (edit().isInGesture());
    EXPECT_EQ (edit().getUndoCount(), 2);

    // A double-click: the second press opens a drag gesture that takes the reset and ends at the
    // release, so the whole double-click is one step.
    level->mouseDown (pktest::mouseAt (*level, { 43.0f, 43.0f }, pktest::leftButton(), 3000));
    level->mouseUp (pktest::mouseAt (*level, { 43.0f, 43.0f }, {}, 3050));
    level->mouseDown (pktest::mouseAt (*level, { 43.0f, 43.0f }, pktest::leftButton(), 3100, 2));
    level->mouseDoubleClick (pktest::mouseAt (*level, { 43.0f, 43.0f }, pktest::leftButton(), 3100, 2));
    EXPECT_TRUE (r.isDragGestureOpen());
    level->mouseUp (pktest::mouseAt (*level, { 43.0f, 43.0f }, {}, 3150, 2));
    EXPECT_FLOAT_EQ (edit().getWorking().sounds[0].levelDb, 0.0f);
    EXPECT_FALSE (edit().isInGesture());
    EXPECT_EQ (edit().getUndoCount(), 3);

    // A change made any other way (a key, an accessibility client) is a value change too.
    level->setValue (-2.0, juce::sendNotificationSync);
    EXPECT_TRUE (r.isValueGestureOpen());
    letGestureEnd();
    EXPECT_EQ (edit().getUndoCount(), 4);
    EXPECT_FLOAT_EQ (documentLevel(), -2.0f);
}

TEST_F (CloseUpGestures, SelectingAnotherBlockClosesThePendingGestureAndRebuildsOnPageOne)
{
    auto& r = blortRow();
    wheel (*knob ("level_db"), 0.1f);
    ASSERT_TRUE (edit().isInGesture());
    const auto* before = knob ("level_db");
    r.addKnob (Plonkwerk::UI::macroKnobSpec, 0, 0.0); // 13 knobs: a second page to leave
    r.addKnob (Plonkwerk::UI::macroKnobSpec, 0, 0.0);
    r.setPage (1);
    ASSERT_EQ (r.getPage(), 1);

    select (Selection::blort (1));
    EXPECT_FALSE (r.isValueGestureOpen());
    EXPECT_FALSE (r.isGestureTimerRunning());
    EXPECT_FALSE (edit().isInGesture());
    EXPECT_EQ (edit().getUndoCount(), 1) << "the pending change is one step of its own";
    EXPECT_EQ (r.getShownSelection(), Selection::blort (1));
    EXPECT_EQ (r.getPage(), 0);
    EXPECT_NE (knob ("level_db"), before);
    EXPECT_FLOAT_EQ ((float) knob ("level_db")->getValue(), 0.0f) << "the new knobs show the other Blort";
}

TEST_F (CloseUpGestures, ARefreshOfTheSameBlockKeepsTheSameSliders)
{
    auto& r = blortRow();
    std::vector<const juce::Slider*> sliders;
    for (const auto& k : r.getKnobs())
        sliders.push_back (k.slider.get());

    edit().setBlortParam (0, 0, -4.0f); // an edit from elsewhere: the controller refreshes the row
    r.refresh();
    edit().setBlockSpan (Selection::blort (0), 0.2, 1.9);

    ASSERT_EQ (r.getKnobs().size(), sliders.size());
    for (size_t i = 0; i < sliders.size(); ++i)
        EXPECT_EQ (r.getKnobs()[i].slider.get(), sliders[i]) << i;
    EXPECT_TRUE (r.getRetiredKnobs().empty());
    EXPECT_FLOAT_EQ ((float) knob ("level_db")->getValue(), -4.0f);
}

TEST_F (CloseUpGestures, RetiredSlidersLiveHiddenAndParentlessUntilTheAsynchronousUpdate)
{
    auto& r = blortRow();
    std::vector<juce::Component::SafePointer<juce::Slider>> old;
    for (const auto& k : r.getKnobs())
        old.emplace_back (k.slider.get());

    select (Selection::none());
    ASSERT_EQ (r.getRetiredKnobs().size(), old.size());
    EXPECT_TRUE (r.isUpdatePending());
    for (auto& s : old)
    {
        ASSERT_NE (s.getComponent(), nullptr);
        EXPECT_FALSE (s->isVisible());
        EXPECT_EQ (s->getParentComponent(), nullptr);
    }

    // A second rebuild before the update adds to the list; nothing is deleted yet.
    select (Selection::blort (1));
    select (Selection::blort (0));
    EXPECT_EQ (r.getRetiredKnobs().size(), 2 * old.size());
    for (auto& s : old)
        EXPECT_NE (s.getComponent(), nullptr);

    r.handleAsyncUpdate();
    EXPECT_TRUE (r.getRetiredKnobs().empty());
    for (auto& s : old)
        EXPECT_EQ (s.getComponent(), nullptr) << "deleted by the asynchronous update";
    EXPECT_EQ ((int) r.getKnobs().size(), 11);
}

TEST_F (CloseUpGestures, ASliderRetiredDuringItsOwnDragEndsNothingTwice)
{
    auto& r = blortRow();
    auto* level = knob ("level_db");
    level->mouseDown (pktest::mouseAt (*level, { 43.0f, 60.0f }, pktest::leftButton(), 4000));
    level->mouseDrag (pktest::mouseAt (*level, { 43.0f, 40.0f }, pktest::leftButton(), 4016, 1, juce::Point<float> (43.0f, 60.0f)));
    ASSERT_TRUE (r.isDragGestureOpen());

    select (Selection::blort (1)); // the rebuild ends the drag gesture
    EXPECT_FALSE (edit().isInGesture());
    EXPECT_EQ (edit().getUndoCount(), 1);

    // The retired slider still gets its release; the row ignores it.
    level->mouseDrag (pktest::mouseAt (*level, { 43.0f, 10.0f }, pktest::leftButton(), 4032, 1, juce::Point<float> (43.0f, 60.0f)));
    level->mouseUp (pktest::mouseAt (*level, { 43.0f, 10.0f }, {}, 4048, 1, juce::Point<float> (43.0f, 60.0f)));
    EXPECT_FALSE (edit().isInGesture());
    EXPECT_EQ (edit().getUndoCount(), 1);
    EXPECT_FLOAT_EQ (edit().getWorking().sounds[1].levelDb, 0.0f) << "the other Blort is untouched";
}

TEST_F (CloseUpGestures, TheRowsEndCloseAnOpenGesture)
{
    blortRow();
    wheel (*knob ("level_db"), 0.1f);
    ASSERT_TRUE (edit().isInGesture());
    const float level = edit().getWorking().sounds[0].levelDb;

    row.reset();
    EXPECT_FALSE (edit().isInGesture());
    EXPECT_EQ (edit().getUndoCount(), 1);
    EXPECT_FLOAT_EQ (documentLevel(), level);
}

TEST_F (CloseUpGestures, AZorpKnobEditsItsParameterWithinTheRange)
{
    auto t = emptyTreatment();
    t.effects.push_back (zorpAt (ZorpKind::crush, 0.0, 1.0));
    t.effects[0].params[0] = 0.2f;
    auto& r = rowOn (t);
    select (Selection::zorp (0));

    auto* amount = knob ("amount");
    ASSERT_NE (amount, nullptr);
    drag (*amount, 10, 30.0f); // far past the top
    EXPECT_EQ (edit().getUndoCount(), 1);
    EXPECT_FLOAT_EQ (document().effects[0].params[0], (float) amount->getMaximum());
    EXPECT_EQ (r.getShownSelection(), Selection::zorp (0));
}
