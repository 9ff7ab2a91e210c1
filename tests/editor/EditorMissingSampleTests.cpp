// The strip and the close-up row draw a sample Blort whose file the processor lists as missing in
// red with REPLACE SAMPLE; the editor's tick refreshes them when only that list changes (a render
// that finds the file gone, a relink that clears it), and not on a tick that finds it unchanged.

#include "FileDropFixture.h"

#include <gtest/gtest.h>

using namespace pk::test;
using namespace Plonkwerk::UI;

TEST (EditorMissingSample, TheTickRefreshesTheDropViewsWhenOnlyTheMissingListChanges)
{
    FileSession s;
    s.useVocal (s.fileVocal (4.0, 48000.0, 1));
    auto& e = s.editor();
    const auto kick = s.sound ("Samples/kick.wav");
    const auto path = kick.getFullPathName();
    e.addDroppedSample (kick, 1.0, pk::drop::BlortLane::over);
    ASSERT_EQ (s.blorts().size(), 1u);
    e.getController().select (Selection::blort (0));
    s.ticks (20); // the first ticks settle the texts and the mic panel

    auto& replace = e.getCloseUpRow().getReplaceButton();
    ASSERT_TRUE (s.p->getMissingSamples().isEmpty());
    EXPECT_FALSE (replace.isVisible());

    auto* stripRepaints = new RepaintCounter (s.strip());
    auto& pageRepaints = pktest::countRepaints (e);
    const auto idleTicksRepaintNothing = [&] (const char* when) {
        stripRepaints->repaints = pageRepaints.count = 0;
        s.ticks (30);
        EXPECT_EQ (stripRepaints->repaints, 0) << when;
        EXPECT_EQ (pageRepaints.count, 0) << when;
    };
    idleTicksRepaintNothing ("before the file goes");

    // The file goes after the Blort was made: the drop is unchanged, and only a render finds it.
    ASSERT_TRUE (kick.deleteFile());
    s.p->requestPreviewRender();
    ASSERT_TRUE (waitForRender (*s.p));
    ASSERT_EQ (s.p->getMissingSamples(), juce::StringArray (path));
    ASSERT_EQ (s.blorts().size(), 1u);

    stripRepaints->repaints = 0;
    s.tick();
    EXPECT_GT (stripRepaints->repaints, 0) << "the block is drawn again, now as missing";
    EXPECT_TRUE (replace.isVisible());
    idleTicksRepaintNothing ("while the file is missing");

    // The file is back and relinked to the same path: the list clears, the drop stays the same.
    s.sound ("Samples/kick.wav");
    s.p->relinkSample (path, path);
    ASSERT_TRUE (s.p->getMissingSamples().isEmpty());

    stripRepaints->repaints = 0;
    s.tick();
    EXPECT_GT (stripRepaints->repaints, 0) << "the block is drawn again in its colour";
    EXPECT_FALSE (replace.isVisible());
    idleTicksRepaintNothing ("after the relink");
}
