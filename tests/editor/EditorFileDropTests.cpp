// Files dragged onto the page: onto the drop strip's BLORTS or UNDER lane a sample Blort at the
// time under the pointer, anywhere else the vocal; the frame or the splash lit while dragging;
// only the first of several files; a drop during a take's load; at two page scales.

#include "FileDropFixture.h"

#include <gtest/gtest.h>

#include <limits>

using namespace pk::test;
using namespace Plonkwerk::UI;
using pk::drop::BlortKind;
using pk::drop::BlortLane;

namespace
{
// What a dropped file turns into, as the table below expects it. The BLORTS lane gives
// BlortLane::over and the UNDER lane BlortLane::under.
enum class Becomes
{
    overBlort,
    underBlort,
    vocal
};

struct DropRow
{
    const char* name;
    // Functions and not numbers, since positions such as xOf and laneMiddle come from the strip of
    // a running session, and each row is tried in sessions of two scales.
    std::function<float (FileSession&)> stripX; // strip coordinates
    std::function<float (FileSession&)> stripY;
    std::optional<StripLane> laneThere; // what the strip says lies there, when on the strip
    Becomes becomes;
};

// The areas of the strip outside the lanes count too: the title row and the ruler go to BLORTS,
// and the time scrollbar goes to UNDER. Off the strip, above or below, the file is the vocal, even
// though the x position is the same 2.5 seconds in each row.
std::vector<DropRow> dropRows()
{
    const auto at2_5 = [] (FileSession& s) { return s.xOf (2.5); };
    // The inner lambda holds its lane by value, because it is stored in the table and called after
    // this function has returned.
    const auto lane = [] (StripLane l) { return [l] (FileSession& s) { return s.laneMiddle (l); }; };
    return {
        { "BLORTS lane", at2_5, lane (StripLane::blorts), StripLane::blorts, Becomes::overBlort },
        { "UNDER lane", at2_5, lane (StripLane::under), StripLane::under, Becomes::underBlort },
        { "VOCAL lane", at2_5, lane (StripLane::vocal), StripLane::vocal, Becomes::vocal },
        { "ZORP lane", at2_5, lane (StripLane::zorp), StripLane::zorp, Becomes::vocal },
        { "the title row", at2_5, [] (FileSession&) { return 10.0f; }, StripLane::blorts, Becomes::overBlort },
        { "the ruler", at2_5, [] (FileSession&) { return 50.0f; }, StripLane::blorts, Becomes::overBlort },
        { "the time scrollbar", at2_5, [] (FileSession& s) { return (float) s.strip().getHeight() - 4.0f; }, StripLane::under,
          Becomes::underBlort },
        { "above the strip (the chapter tabs)", at2_5, [] (FileSession&) { return -40.0f; }, std::nullopt, Becomes::vocal },
        { "below the strip (the close-up row)", at2_5, [] (FileSession& s) { return (float) s.strip().getHeight() + 60.0f; },
          std::nullopt, Becomes::vocal },
    };
}
}

// Runs nine places at two scales, 18 sessions in all. Each drop is checked from the decision
// through to the results: the lane, path, time and length of the Blort, its selection, the
// processor's copy and what the strip shows.
TEST (EditorFileDrop, TheLaneUnderThePointerDecidesWhatTheFileBecomes)
{
    for (const float scale : { 1.0f, 0.5f })
        for (const auto& row : dropRows())
        {
            SCOPED_TRACE (juce::String (row.name) + " at scale " + juce::String (scale));
            FileSession s (scale);
            s.useVocal (s.fileVocal (4.0, 48000.0, 1));
            s.editor();
            const auto kick = s.sound ("Samples/kick.wav", 0.5);
            const float y = row.stripY (s);
            if (row.laneThere.has_value())
            {
                // Confirms the table's own idea of the place before the drop, so a changed strip
                // layout fails here and not as a puzzling wrong lane later.
                ASSERT_EQ (s.strip().laneAt (y), *row.laneThere);
            }

            // Turns strip coordinates into the editor's whole pixels, which is what the drag and
            // drop calls take. This is where the scale comes in.
            const auto at = s.onStrip (row.stripX (s), y);
            // The same question decides the highlight while dragging, so it must agree with what
            // the drop then does.
            EXPECT_EQ (s.editor().isOverBlortLanes (at.x, at.y), row.becomes != Becomes::vocal);
            const auto vocalBefore = s.vocal();
            s.drop ({ kick.getFullPathName() }, at);

            if (row.becomes == Becomes::vocal)
            {
                EXPECT_TRUE (s.blorts().empty());
                ASSERT_TRUE (waitForLoads (*s.p));
                // The vocal loads in the background, so its path is compared only after the wait
                // above; the Blort rows need no wait.
                EXPECT_EQ (s.vocalPath(), kick.getFullPathName());
                continue;
            }

            ASSERT_EQ (s.blorts().size(), 1u);
            const auto& blort = s.blorts().front();
            EXPECT_EQ (blort.kind, BlortKind::sample);
            // The path is kept as UTF-8 in a plain string and has to be read back as such for
            // names outside ASCII.
            EXPECT_EQ (juce::String::fromUTF8 (blort.samplePath.c_str()), kick.getFullPathName());
            EXPECT_EQ (blort.lane, row.becomes == Becomes::underBlort ? BlortLane::under : BlortLane::over);
            // Exact, because both sides start from the same whole pixel. The next check allows for
            // that rounding: one editor pixel is 1 / (scale * pixels per second), so at scale 0.5
            // it covers twice the time it does at scale 1.
            EXPECT_DOUBLE_EQ (blort.start, s.timeAt (at));
            EXPECT_NEAR (blort.start, 2.5, 1.0 / (scale * s.strip().getPixelsPerSecond()));
            EXPECT_NEAR (blort.end - blort.start, 0.5, 1e-9) << "the file's own length";
            // The new Blort is also the selected one; as the first in the drop it has index 0.
            EXPECT_EQ (s.editor().getController().getSelection(), Selection::blort (0));

            // The processor has it, and the strip shows it; the vocal stayed.
            EXPECT_EQ (s.documentBlorts().size(), 1u);
            const auto* shown = s.strip().findPlaced (Selection::blort (0));
            ASSERT_NE (shown, nullptr);
            EXPECT_EQ (shown->lane, row.becomes == Becomes::underBlort ? StripLane::under : StripLane::blorts);
            // The same object as before the drop, and no load in flight below, so the file was not
            // taken as the vocal on the side.
            EXPECT_EQ (s.vocal(), vocalBefore);
            EXPECT_EQ (s.p->loadsInFlight.load(), 0);
        }
}

// Over the labels at the left edge the height alone decides the lane, so a file let go there is
// treated like one in the lane itself.
TEST (EditorFileDrop, TheLabelColumnCountsAsTheLaneBesideIt)
{
    FileSession s;
    s.useVocal (s.fileVocal (4.0, 48000.0, 1));
    const auto kick = s.sound ("kick.wav");
    for (const float x : { 0.0f, 40.0f, 95.0f })
    {
        const auto at = s.onStrip (x, s.laneMiddle (StripLane::blorts));
        EXPECT_TRUE (s.editor().isOverBlortLanes (at.x, at.y)) << x;
        // The counterpart in the VOCAL row: the label column as such must not count as a Blort
        // lane.
        EXPECT_FALSE (s.editor().isOverBlortLanes (s.onStrip (x, s.laneMiddle (StripLane::vocal)).x,
                                                   s.onStrip (x, s.laneMiddle (StripLane::vocal)).y))
            << x;
    }
    s.drop ({ kick.getFullPathName() }, s.onStrip (40.0f, s.laneMiddle (StripLane::under)));
    ASSERT_EQ (s.blorts().size(), 1u);
    EXPECT_EQ (s.blorts().front().lane, BlortLane::under);
}

// Tries both routes, as the choice of the first file has to hold for a Blort and for a vocal
// alike.
TEST (EditorFileDrop, OfSeveralFilesOnlyTheFirstCounts)
{
    for (const bool onBlorts : { true, false })
    {
        FileSession s;
        s.useVocal (s.fileVocal (4.0, 48000.0, 1));
        const auto kick = s.sound ("kick.wav"), snare = s.sound ("snare.wav"), hat = s.sound ("hat.wav");
        const auto at = s.onStrip (s.xOf (1.0), s.laneMiddle (onBlorts ? StripLane::blorts : StripLane::vocal));

        EXPECT_TRUE (s.editor().isInterestedInFileDrag ({ kick.getFullPathName(), snare.getFullPathName(), hat.getFullPathName() }));
        s.drop ({ kick.getFullPathName(), snare.getFullPathName(), hat.getFullPathName() }, at);
        // Needed for the vocal case. In the Blort case it also gives a wrongly started load time
        // to finish and show up.
        ASSERT_TRUE (waitForLoads (*s.p));

        if (onBlorts)
        {
            ASSERT_EQ (s.blorts().size(), 1u);
            EXPECT_EQ (juce::String::fromUTF8 (s.blorts().front().samplePath.c_str()), kick.getFullPathName());
        }
        else
        {
            EXPECT_TRUE (s.blorts().empty());
            EXPECT_EQ (s.vocalPath(), kick.getFullPathName());
        }
    }
}

// Interest depends only on there being a file at all. Neither the format nor the file's existence
// is asked about while dragging; those are dealt with after the drop, where a message can explain
// the refusal.
TEST (EditorFileDrop, AnyFileIsOfInterestAndAnEmptyListIsNot)
{
    FileSession s;
    EXPECT_FALSE (s.editor().isInterestedInFileDrag ({}));
    EXPECT_TRUE (s.editor().isInterestedInFileDrag ({ s.junk ("notes.txt").getFullPathName() }));
    EXPECT_TRUE (s.editor().isInterestedInFileDrag ({ "/no/such/file.xyz" }));
}

// The frame stands for a Blort and the splash for a vocal, so at most one of them is lit. Leaving
// and dropping must both put them out, or the page would stay lit after the drag.
TEST (EditorFileDrop, TheFrameOrTheSplashLightsWhileDraggingAndBothGoDark)
{
    FileSession s;
    s.useVocal (s.fileVocal (4.0, 48000.0, 1));
    auto& e = s.editor();
    auto& frame = e.getPanelFrame();
    auto& splash = e.getSplash();
    auto* frameRepaints = new RepaintCounter (frame);
    auto* splashRepaints = new RepaintCounter (splash);
    const juce::StringArray files { s.sound ("kick.wav").getFullPathName() };

    const auto blortsLane = s.onStrip (300.0f, s.laneMiddle (StripLane::blorts));
    const auto underLane = s.onStrip (300.0f, s.laneMiddle (StripLane::under));
    const auto vocalLane = s.onStrip (300.0f, s.laneMiddle (StripLane::vocal));
    // Two places on the page outside the strip: one on the splash itself and one near the bottom
    // edge. Both mean the vocal.
    const juce::Point<int> splashArea (400, 100), footer (400, 1260);

    // The steps build on each other: each begins with the lights as the step before left them. The
    // order takes in a change from frame to splash and back, and an ending by exit as well as by
    // drop.
    const struct Step
    {
        const char* name;
        std::function<void()> act;
        bool frameLit, splashLit;
    } steps[] = {
        { "enter over BLORTS", [&] { e.fileDragEnter (files, blortsLane.x, blortsLane.y); }, true, false },
        { "move to UNDER", [&] { e.fileDragMove (files, underLane.x, underLane.y); }, true, false },
        { "move to VOCAL", [&] { e.fileDragMove (files, vocalLane.x, vocalLane.y); }, false, true },
        { "move over the splash", [&] { e.fileDragMove (files, splashArea.x, splashArea.y); }, false, true },
        { "move to the footer", [&] { e.fileDragMove (files, footer.x, footer.y); }, false, true },
        { "back over BLORTS", [&] { e.fileDragMove (files, blortsLane.x, blortsLane.y); }, true, false },
        { "exit", [&] { e.fileDragExit (files); }, false, false },
        { "enter over the splash", [&] { e.fileDragEnter (files, splashArea.x, splashArea.y); }, false, true },
        { "drop there", [&] { e.filesDropped (files, splashArea.x, splashArea.y); }, false, false },
        { "enter over UNDER", [&] { e.fileDragEnter (files, underLane.x, underLane.y); }, true, false },
        { "drop there", [&] { e.filesDropped (files, underLane.x, underLane.y); }, false, false },
    };

    for (const auto& step : steps)
    {
        step.act();
        EXPECT_EQ (frame.isHighlighted(), step.frameLit) << step.name;
        EXPECT_EQ (splash.isDragHintShown(), step.splashLit) << step.name;
    }

    // Each widget repaints only when its own flag changes: a move within the same target does not.
    frameRepaints->repaints = splashRepaints->repaints = 0;
    e.fileDragEnter (files, blortsLane.x, blortsLane.y);
    // One repaint for lighting the frame. The splash was dark and stays dark, so it isn't painted
    // again.
    EXPECT_EQ (frameRepaints->repaints, 1);
    EXPECT_EQ (splashRepaints->repaints, 0);
    e.fileDragMove (files, blortsLane.x + 5, blortsLane.y);
    // From BLORTS to UNDER the lane changes but the lit widget doesn't, so the count stays at 1.
    e.fileDragMove (files, underLane.x, underLane.y);
    EXPECT_EQ (frameRepaints->repaints, 1);
    EXPECT_EQ (splashRepaints->repaints, 0);
    e.fileDragExit (files);
    // The second repaint is the frame going dark; the splash is still at 0 after the whole drag.
    EXPECT_EQ (frameRepaints->repaints, 2);
    EXPECT_EQ (splashRepaints->repaints, 0);
}

// A take that is still loading would ask for a name when it is done. A file dropped in the
// meantime replaces it as the vocal, so that question must be dropped, or the dialog would name
// the wrong sound.
TEST (EditorFileDrop, ADropWhileATakeLoadsLoadsTheFileAndNoNamingFollows)
{
    FileSession s;
    s.editor();
    s.runAudio();
    const auto voice = s.sound ("Voice/hello.wav", 1.0);

    // A take is kept; its load is queued and will ask to be named.
    s.p->startRecording();
    // A short silence and then speech go in as microphone input while the recording runs.
    s.feed (0.2, silence());
    s.feed (1.5, speech());
    s.p->stopRecording();
    // One more audio block after the stop, so that the audio side gets to act on it.
    s.block();
    // Waits for the moment in between: the take's load has its id, but the naming hasn't come up
    // yet. The drop has to fall into this gap for the test to mean anything.
    ASSERT_TRUE (tickUntil (*s.p, [&] { return s.p->takeNameLoadId.load() != 0; }));

    s.drop ({ voice.getFullPathName() }, s.onStrip (s.xOf (1.0), s.laneMiddle (StripLane::vocal)));
    // Read straight after the drop and before anything settles, so the drop itself must have
    // cleared the id.
    EXPECT_EQ (s.p->takeNameLoadId.load(), 0);
    ASSERT_TRUE (s.settle());
    EXPECT_EQ (s.vocalPath(), voice.getFullPathName());
    EXPECT_FALSE (s.p->takeReadyToName.load());
    // A naming dialog would be opened by the editor's tick, so a few ticks are run before its
    // absence is checked.
    s.ticks (5);
    EXPECT_TRUE (s.desktop.prompts.empty()) << "no naming dialog";
}

// A time that isn't a finite number can't be placed or sorted, so no Blort is made from it. The
// strip is still repainted, and a normal time afterwards works as usual.
TEST (EditorFileDrop, ANonFiniteTimeAddsNothingButRefreshes)
{
    FileSession s;
    s.useVocal (s.fileVocal (4.0, 48000.0, 1));
    auto& e = s.editor();
    const auto kick = s.sound ("kick.wav");
    auto* stripRepaints = new RepaintCounter (s.strip());

    for (const double t : { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity() })
    {
        // Set back for each value, so each refused time has to bring its own repaint.
        stripRepaints->repaints = 0;
        e.addDroppedSample (kick, t, BlortLane::over);
        EXPECT_TRUE (s.blorts().empty()) << t;
        EXPECT_TRUE (s.documentBlorts().empty()) << t;
        // Asks for at least one repaint, not an exact number, since how many there are doesn't
        // matter here.
        EXPECT_GT (stripRepaints->repaints, 0) << t;
    }

    // The same file and call with a finite time, which shows that the time was the reason for the
    // refusals above. 1.25 is stored as given, without snapping.
    e.addDroppedSample (kick, 1.25, BlortLane::under);
    ASSERT_EQ (s.blorts().size(), 1u);
    EXPECT_DOUBLE_EQ (s.blorts().front().start, 1.25);
}
