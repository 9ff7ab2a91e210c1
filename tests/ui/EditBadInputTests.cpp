// Every edit operation that takes values or indices refuses non-finite values and indices out of
// range before any edit: no undo step, no handover (the drop plays, so a handover would render
// it) and no change notification, both outside a gesture and inside one.

#include "EditFixture.h"

#include "document/EffectCatalogue.h"

#include <functional>

namespace
{
using namespace pk::test;
using pk::drop::BlortKind;
using pk::drop::BlortLane;
using pk::drop::ZorpKind;
using pk::drop::ZorpTarget;
using Plonkwerk::UI::DropEditController;
using Plonkwerk::UI::Selection;

// One refused call with the text that names it in a failure trace. Where the operation returns
// something, the callable checks that result itself; the state of the controller and document is
// checked by the test, the same way for each entry.
struct BadCall
{
    const char* what;
    std::function<void (DropEditController&)> call;
};

// The callables that need the file capture a copy of it, so the list does not depend on the
// argument staying alive.
std::vector<BadCall> badCalls (const juce::File& sample)
{
    // Read from the catalogue so that the "one past" entry stays exactly one past the end when the
    // kind gains or loses a parameter.
    const int radioCount = pk::drop::catalogueEntry (ZorpKind::radio).paramCount;
    // The indices are chosen against arranged(), which has Zorps 0 and 1 and Blort 0: Zorp 2 and
    // Blort 1 are the first ones out of range. Each entry aims to have one bad argument and
    // otherwise valid ones, so a refusal can be put down to it. A refused moveEffect returns the
    // index it was given, and moving a Zorp onto itself is held to the same rule of leaving no
    // trace.
    return {
        { "addEffect of an unknown kind", [] (auto& c) { EXPECT_FALSE (c.addEffect ((ZorpKind) 25)); } },
        { "addBlort of an unknown kind", [] (auto& c) { EXPECT_FALSE (c.addBlort ((BlortKind) 8, {})); } },
        { "addSampleBlortAt at infinity", [sample] (auto& c) { EXPECT_FALSE (c.addSampleBlortAt (sample, infinity, BlortLane::over)); } },
        { "addSampleBlortAt at NaN", [sample] (auto& c) { EXPECT_FALSE (c.addSampleBlortAt (sample, notANumber, BlortLane::over)); } },
        { "addSampleBlortAt in lane 2", [sample] (auto& c) { EXPECT_FALSE (c.addSampleBlortAt (sample, 1.0, (BlortLane) 2)); } },
        { "setBlockEnabled of Zorp 2", [] (auto& c) { c.setBlockEnabled (Selection::zorp (2), false); } },
        { "setBlockEnabled of Blort -1", [] (auto& c) { c.setBlockEnabled (Selection::blort (-1), false); } },
        { "setBlockEnabled of kind 5", [] (auto& c) { c.setBlockEnabled ({ 5, 0 }, false); } },
        { "setBlockSpan from NaN", [] (auto& c) { c.setBlockSpan (Selection::blort (0), notANumber, 1.0); } },
        { "setBlockSpan to infinity", [] (auto& c) { c.setBlockSpan (Selection::blort (0), 0.0, infinity); } },
        { "setBlockSpan from minus infinity on a Zorp", [] (auto& c) { c.setBlockSpan (Selection::zorp (1), -infinity, 1.0); } },
        { "setBlockSpan of Zorp 8", [] (auto& c) { c.setBlockSpan (Selection::zorp (8), 0.0, 1.0); } },
        { "setBlockSpan of Blort 1", [] (auto& c) { c.setBlockSpan (Selection::blort (1), 0.0, 1.0); } },
        { "setBlockSpan of the vocal", [] (auto& c) { c.setBlockSpan (Selection::vocal(), 0.0, 1.0); } },
        { "setEffectParam NaN", [] (auto& c) { c.setEffectParam (1, 0, notANumberF); } },
        { "setEffectParam infinity", [] (auto& c) { c.setEffectParam (1, 0, infinityF); } },
        { "setEffectParam of Zorp 2", [] (auto& c) { c.setEffectParam (2, 0, 0.5f); } },
        { "setEffectParam of Zorp -1", [] (auto& c) { c.setEffectParam (-1, 0, 0.5f); } },
        { "setEffectParam parameter -1", [] (auto& c) { c.setEffectParam (1, -1, 0.5f); } },
        { "setEffectParam one past the kind's count", [radioCount] (auto& c) { c.setEffectParam (1, radioCount, 0.5f); } },
        { "setEffectParam parameter 12", [] (auto& c) { c.setEffectParam (1, 12, 0.5f); } },
        { "setEffectTarget of Zorp 5", [] (auto& c) { c.setEffectTarget (5, ZorpTarget::blorts); } },
        { "setEffectTarget to target 3", [] (auto& c) { c.setEffectTarget (1, (ZorpTarget) 3); } },
        { "setEffectTarget onto one Blort", [] (auto& c) { c.setEffectTarget (1, ZorpTarget::blort); } },
        { "setBlortLane of Blort 3", [] (auto& c) { c.setBlortLane (3, BlortLane::under); } },
        { "setBlortLane to lane 2", [] (auto& c) { c.setBlortLane (0, (BlortLane) 2); } },
        { "moveEffect to 9", [] (auto& c) { EXPECT_EQ (c.moveEffect (0, 9), 0); } },
        { "moveEffect from -1", [] (auto& c) { EXPECT_EQ (c.moveEffect (-1, 0), -1); } },
        { "moveEffect from 5", [] (auto& c) { EXPECT_EQ (c.moveEffect (5, 0), 5); } },
        { "moveEffect to itself", [] (auto& c) { EXPECT_EQ (c.moveEffect (1, 1), 1); } },
        { "setBlortParam NaN", [] (auto& c) { c.setBlortParam (0, 0, notANumberF); } },
        { "setBlortParam minus infinity", [] (auto& c) { c.setBlortParam (0, 3, -infinityF); } },
        { "setBlortParam stretch NaN", [] (auto& c) { c.setBlortParam (0, 8, notANumberF); } },
        { "setBlortParam of Blort 4", [] (auto& c) { c.setBlortParam (4, 0, 1.0f); } },
        { "setBlortParam slot 11", [] (auto& c) { c.setBlortParam (0, 11, 1.0f); } },
        { "setBlortParam slot -1", [] (auto& c) { c.setBlortParam (0, -1, 1.0f); } },
        { "setPhraseRange from NaN", [] (auto& c) { c.setPhraseRange (notANumber, 1.0); } },
        { "setPhraseRange to infinity", [] (auto& c) { c.setPhraseRange (0.5, infinity); } },
        { "setDropLength NaN", [] (auto& c) { c.setDropLength (false, notANumber); } },
        { "setDropLength infinity", [] (auto& c) { c.setDropLength (true, infinity); } },
        { "removeEffectsOfKind of an unknown kind", [] (auto& c) { EXPECT_FALSE (c.removeEffectsOfKind ((ZorpKind) 40)); } },
        { "removeBlortsOfKind of an unknown kind", [] (auto& c) { EXPECT_FALSE (c.removeBlortsOfKind ((BlortKind) 9)); } },
    };
}

struct EditBadInput : EditFixture
{
    void SetUp() override
    {
        // Three seconds of vocal leave room for the arranged blocks, which end at 1.5 and 2.0.
        loadVocalOf (3.0);
        // The file really exists, so when a sample is refused the cause is the time or lane and
        // not a missing file.
        sample = writeVoice (scratch.file ("sample.wav"), 1.0);
    }

    static pk::drop::Treatment arranged()
    {
        auto t = emptyTreatment();
        t.sounds.push_back (blortAt (BlortKind::impact, 1.0, 1.5));
        // Refers to the Blort by its index in sounds, so the Blort pushed above must stay the
        // first one. This makes Zorp 0 the one on a Blort and Zorp 1 the one on the vocal.
        t.effects.push_back (zorpOnBlort (ZorpKind::crush, 0));
        t.effects.push_back (zorpAt (ZorpKind::radio, 0.5, 2.0));
        t.syncBlortZorps();
        return t;
    }

    juce::File sample;
};
} // namespace

TEST_F (EditBadInput, EveryOperationRefusesBeforeAnyEdit)
{
    // Both modes are needed because an edit takes a different way to the document in each: inside
    // a gesture the handover waits for the timer.
    for (const bool inGesture : { false, true })
    {
        for (const auto& bad : badCalls (sample))
        {
            SCOPED_TRACE (testing::Message() << bad.what << (inGesture ? " inside a gesture" : ""));
            // Each entry gets a fresh controller and document and a change count of zero, so the
            // checks below can compare with plain zeros and one wrongly accepted call cannot
            // affect the next. The reference is good only until the next editOn, which destroys
            // this controller.
            auto& c = editOn (arranged());
            processor.playing.store (true); // every handover would render the drop again
            const auto before = document();
            const auto trims = c.getWorkingTrims();
            // All the snapshots are taken before the gesture begins, so a change made by beginning
            // it would be noticed too.
            const int generation = processor.getRenderGeneration();
            if (inGesture)
                c.beginGesture();

            bad.call (c);
            // Stands in for the timer that would hand over a gesture's edits. Without it, a value
            // wrongly accepted inside a gesture could stay in the working copy and never show in
            // the document or the render count.
            if (inGesture)
                c.timerCallback();

            // The working copy and the document are checked separately, since a bad value could
            // reach the first without being handed to the second.
            EXPECT_EQ (c.getWorking(), before);
            EXPECT_EQ (c.getWorkingTrims(), trims);
            EXPECT_EQ (document(), before);
            EXPECT_EQ (c.getUndoCount(), 0);
            EXPECT_EQ (changes, 0);
            // The count is compared with its earlier value and not with zero, because the
            // processor is shared by all entries and earlier setup may have raised it.
            EXPECT_EQ (processor.getRenderGeneration(), generation);

            if (inGesture)
            {
                c.endGesture();
                // Checked again because closing the gesture is the moment at which its edits would
                // become one undo step.
                EXPECT_EQ (c.getUndoCount(), 0) << "the gesture changed nothing";
            }
            // Switched off before the next round, so that editOn puts in its Treatment with the
            // drop stopped and the setup runs under the same conditions each time.
            processor.playing.store (false);
        }
    }
}
