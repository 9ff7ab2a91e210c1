// The sample picker's preview pane on the processor's real sample preview player: a click plays a
// sound, the status line follows it on the 100 ms watch, PLAY AGAIN and STOP, folders and files
// that cannot be played, and the pane painted and probed.

#include "AudioFixtures.h"
#include "PaintedImages.h"

#include "processor/SamplePreviewPlayer.h"
#include "processor/files/AudioFormats.h"
#include "ui/look/ComicPalette.h"
#include "ui/picker/SamplePreview.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace Plonkwerk::UI;

namespace
{
/** A pane wired to a real player as the editor wires it, counting the plays it asks for. */
struct PreviewRig
{
    // The hooks capture `this`, so a rig must stay where it was built: a copied or moved one would
    // still drive the first rig's player and counters.
    PreviewRig()
    {
        Plonkwerk::registerAudioFormats (formats);
        pane.playFile = [this] (const juce::File& f) {
            // Counted before the player tries the file, so a play that fails is still a play asked
            // for. The unreadable-file test relies on that.
            ++plays;
            return player.play (f, formats);
        };
        pane.stopPlaying = [this] {
            ++stops;
            player.stop();
        };
        pane.isPlaying = [this] { return player.isSounding(); };
    }

    /** A 16-bit mono WAV of a tone, `seconds` long at 48 kHz. */
    juce::File sound (const juce::String& name, double seconds = 0.05) const
    {
        // The length is rounded to whole frames: the default 0.05 s gives 2400 at 48 kHz, the
        // figure the play-to-the-end check uses. The half-scale sine keeps the file from being
        // silence.
        return pk::test::writeBytes (scratch.file (name), pk::test::wavBytes (48000, 1, (int) std::lround (seconds * 48000.0), false, [] (int, int i) {
                                         return 0.5f * std::sin (0.1f * (float) i);
                                     }));
    }

    /** The audio thread plays the preview to its end; returns the samples it took. */
    int playToTheEnd()
    {
        std::vector<float> left (512), right (512);
        int blocks = 0;
        // The block limit ends the loop should the player never fall silent, so a broken player
        // fails a check instead of hanging the run. A player that is already silent gives 0.
        while (player.isSounding() && blocks < 100000)
        {
            player.mixInto (left.data(), right.data(), 512);
            ++blocks;
        }
        // Whole blocks are counted, not the exact end of the sound: 2400 frames need at least five
        // blocks, which reports 2560. Callers should compare with "at least", not "equal".
        return blocks * 512;
    }

    pk::test::ScratchFolder scratch;
    juce::AudioFormatManager formats;
    Plonkwerk::SamplePreviewPlayer player;
    // The stop hook writes `stops` and calls the player, and members are destroyed in reverse
    // order, so both have to be declared above the pane.
    int plays = 0, stops = 0;
    SamplePreview pane; // last: it stops the player as it goes
};

/** Pixels of the status area that are near the colour. */
int statusPixels (SamplePreview& pane, juce::Colour colour)
{
    const auto image = pktest::paintComponent (pane);
    // The strip of pane below the title, 20 px in from either side: at the usual width of 250 it
    // is 210 wide, from y 46 to 106. The tolerance of 40 lets in the softened edges of the
    // letters.
    return pktest::countPixels (image, { 20, 46, pane.getWidth() - 40, 60 }, colour, 40);
}
}

TEST (SamplePreview, StartsEmptyAtItsSizeWithItsButtons)
{
    // No hooks are set here, so the size, the hint and the button colours must all come from the
    // constructor alone.
    SamplePreview pane;
    EXPECT_EQ (pane.getWidth(), 250);
    EXPECT_EQ (pane.getHeight(), 200);
    EXPECT_EQ (pane.statusText(), "Click a sound to hear it");
    EXPECT_FALSE (pane.isWatching());

    EXPECT_EQ (pane.getPlayAgainButton().getButtonText(), "PLAY AGAIN");
    EXPECT_EQ (pane.getStopButton().getButtonText(), "STOP");
    for (auto* button : { &pane.getPlayAgainButton(), &pane.getStopButton() })
    {
        EXPECT_TRUE (button->isVisible());
        EXPECT_EQ (button->getParentComponent(), &pane);
        EXPECT_EQ (button->findColour (juce::TextButton::buttonColourId), ComicPalette::paper);
        EXPECT_EQ (button->findColour (juce::TextButton::textColourOffId), ComicPalette::ink);
    }
}

TEST (SamplePreview, ButtonRowsSitAtTheBottomOfTheInnerArea)
{
    SamplePreview pane;
    // The inner area begins at 22, 22 and loses 22 on every side. At 250 x 200 it is 206 x 156, so
    // STOP's 34 px start at 22 + 156 - 34 = 144 and PLAY AGAIN, after the gap of 8, at 102. At 60
    // x 60 only 16 px are left and STOP takes them all; at 30 x 30 the negative size must become
    // 0.
    const struct Row
    {
        int w, h;
        juce::Rectangle<int> playAgain, stop;
    } rows[] = {
        { 250, 200, { 22, 102, 206, 34 }, { 22, 144, 206, 34 } },
        { 300, 100, { 22, 22, 256, 14 }, { 22, 44, 256, 34 } }, // 56 inside: STOP 34, the gap 8, 14 left
        { 60, 60, { 22, 22, 16, 0 }, { 22, 22, 16, 16 } },
        { 30, 30, { 22, 22, 0, 0 }, { 22, 22, 0, 0 } },
    };
    for (const auto& row : rows)
    {
        // One pane goes through all the sizes, so a layout that leaned on the previous bounds
        // would show up as a wrong row. `setSize` lays the buttons out before it returns.
        pane.setSize (row.w, row.h);
        EXPECT_EQ (pane.getStopButton().getBounds(), row.stop) << row.w << " x " << row.h;
        EXPECT_EQ (pane.getPlayAgainButton().getBounds(), row.playAgain) << row.w << " x " << row.h;
    }
}

TEST (SamplePreview, AClickedSoundPlaysInTealThenRestsInWhiteAfterTheTickThatFindsItStopped)
{
    PreviewRig rig;
    const auto kick = rig.sound ("kick.wav");

    // The selection callback and, further down, the timer callback are called by hand, so the test
    // needs no message loop and decides itself when a tick happens.
    rig.pane.selectedFileChanged (kick);
    EXPECT_EQ (rig.plays, 1);
    EXPECT_TRUE (rig.player.isSounding());
    EXPECT_TRUE (rig.pane.isWatching());
    EXPECT_EQ (rig.pane.statusText(), "PLAYING  kick");
    EXPECT_GT (statusPixels (rig.pane, ComicPalette::teal), 20);
    EXPECT_EQ (statusPixels (rig.pane, ComicPalette::white), 0);

    // A tick while it still sounds keeps watching.
    rig.pane.timerCallback();
    EXPECT_TRUE (rig.pane.isWatching());

    EXPECT_GE (rig.playToTheEnd(), 2400);
    // The text already rests on the name before any tick, so `statusText` has to ask the player at
    // the moment of the call. Only the watch itself waits for the tick.
    EXPECT_EQ (rig.pane.statusText(), "kick");
    EXPECT_TRUE (rig.pane.isWatching()); // until the next tick looks

    rig.pane.timerCallback();
    EXPECT_FALSE (rig.pane.isWatching());
    EXPECT_EQ (rig.pane.statusText(), "kick");
    EXPECT_GT (statusPixels (rig.pane, ComicPalette::white), 20);
    EXPECT_EQ (statusPixels (rig.pane, ComicPalette::teal), 0);
}

TEST (SamplePreview, TheSameFileTwicePlaysOnceAndPlayAgainPlaysItAgain)
{
    PreviewRig rig;
    const auto kick = rig.sound ("kick.wav");

    rig.pane.selectedFileChanged (kick);
    rig.playToTheEnd();
    // The pane still holds this file, so a repeated report of the same selection must not start it
    // again, even though its sound has ended.
    rig.pane.selectedFileChanged (kick);
    EXPECT_EQ (rig.plays, 1);
    EXPECT_FALSE (rig.player.isSounding());

    // The button's handler is called directly, which plays at once; a triggered click would go
    // through the message queue.
    rig.pane.getPlayAgainButton().onClick();
    EXPECT_EQ (rig.plays, 2);
    EXPECT_TRUE (rig.player.isSounding());
    EXPECT_EQ (rig.pane.statusText(), "PLAYING  kick");

    rig.pane.startPreview();
    // The sound from PLAY AGAIN is still going here, so `startPreview` restarts without asking
    // whether anything is playing.
    EXPECT_EQ (rig.plays, 3);

    // STOP ends it; the status rests on the name.
    rig.pane.getStopButton().onClick();
    EXPECT_FALSE (rig.player.isSounding());
    EXPECT_EQ (rig.pane.statusText(), "kick");

    // Another file plays at once.
    rig.pane.selectedFileChanged (rig.sound ("snare.wav"));
    EXPECT_EQ (rig.plays, 4);
    EXPECT_EQ (rig.pane.statusText(), "PLAYING  snare");
}

TEST (SamplePreview, AFolderNothingOrAVanishedFileStopsTheSound)
{
    PreviewRig rig;
    // No block is mixed in this test, so the sound cannot run out by itself and a silent player
    // means that the pane stopped it.
    const auto kick = rig.sound ("kick.wav", 1.0);
    const auto gone = rig.sound ("gone.wav");
    // The file is made and then deleted, which leaves a well-formed path with nothing behind it,
    // unlike the empty `juce::File` of the row above.
    gone.deleteFile();

    const struct Row
    {
        const char* name;
        juce::File selected;
    } rows[] = {
        { "a folder", rig.scratch.folder },
        { "nothing", juce::File() },
        { "a file that is gone", gone },
    };

    for (const auto& row : rows)
    {
        // Selecting the kick plays in every round only because the row before cleared the current
        // file. Had the pane kept it, this would count as the same file twice and the assertion
        // below would fail.
        rig.pane.selectedFileChanged (kick);
        ASSERT_TRUE (rig.player.isSounding()) << row.name;
        // Each round adds one play for the kick, so the count is taken afresh and only a play
        // caused by the bad selection shows.
        const int plays = rig.plays;

        rig.pane.selectedFileChanged (row.selected);
        EXPECT_FALSE (rig.player.isSounding()) << row.name;
        EXPECT_EQ (rig.plays, plays) << row.name;
        EXPECT_EQ (rig.pane.getCurrentFile(), juce::File()) << row.name;
        EXPECT_EQ (rig.pane.statusText(), "Click a sound to hear it") << row.name;
        EXPECT_FALSE (rig.pane.couldNotPlay()) << row.name;

        // PLAY AGAIN with nothing shown plays nothing.
        rig.pane.startPreview();
        EXPECT_EQ (rig.plays, plays) << row.name;
        EXPECT_FALSE (rig.pane.couldNotPlay()) << row.name;
    }
}

TEST (SamplePreview, AFileThePlayerCannotReadSaysSoInWhite)
{
    PreviewRig rig;
    const auto bad = rig.scratch.file ("kick.wav");
    // The file exists and has a sound's extension, so the pane passes it on and it is the player
    // that turns it down.
    bad.replaceWithText ("this is not audio");

    rig.pane.selectedFileChanged (bad);
    EXPECT_EQ (rig.plays, 1);
    EXPECT_FALSE (rig.player.isSounding());
    EXPECT_TRUE (rig.pane.couldNotPlay());
    // The failure names the file with its extension, while the playing and resting texts leave it
    // out.
    EXPECT_EQ (rig.pane.statusText(), "Can't play kick.wav");
    EXPECT_GT (statusPixels (rig.pane, ComicPalette::white), 20);
    EXPECT_EQ (statusPixels (rig.pane, ComicPalette::teal), 0);

    rig.pane.timerCallback();
    EXPECT_FALSE (rig.pane.isWatching());

    // A readable file afterwards clears it.
    rig.pane.selectedFileChanged (rig.sound ("snare.wav"));
    EXPECT_FALSE (rig.pane.couldNotPlay());
    EXPECT_EQ (rig.pane.statusText(), "PLAYING  snare");
}

TEST (SamplePreview, NamesLoseOnlyTheExtensionOfTheFileItself)
{
    PreviewRig rig;
    // A dot in the folder's name catches a search for the last dot of the whole path:
    // "my.samples/kick" would then be cut inside the folder's name.
    const auto dotted = rig.scratch.folder.getChildFile ("my.samples");
    ASSERT_TRUE (dotted.createDirectory());

    const struct Row
    {
        juce::File file;
        const char* shown;
    } rows[] = {
        { dotted.getChildFile ("kick"), "kick" },
        { dotted.getChildFile ("kick.wav"), "kick" },
        { rig.scratch.file ("a.b.wav"), "a.b" },
        { rig.scratch.file (".hidden"), ".hidden" },
        { rig.scratch.file ("take 3"), "take 3" },
    };

    for (const auto& row : rows)
    {
        // Just the last extension goes, so "a.b.wav" keeps "a.b", and a name that begins with its
        // only dot is kept whole.
        EXPECT_EQ (samplePreviewName (row.file), row.shown) << row.file.getFullPathName();

        // Shown in the pane without the hooks: nothing plays and nothing fails.
        row.file.replaceWithText ("x");
        SamplePreview bare;
        bare.selectedFileChanged (row.file);
        EXPECT_FALSE (bare.couldNotPlay());
        EXPECT_EQ (bare.statusText(), row.shown);
    }
}

TEST (SamplePreview, ClosingThePaneEndsTheAudition)
{
    PreviewRig rig;
    {
        // The inner scope destroys this pane while the rig's player is still alive, so the player
        // can be asked afterwards whether the pane's end silenced it.
        SamplePreview pane;
        pane.playFile = [&rig] (const juce::File& f) { return rig.player.play (f, rig.formats); };
        pane.stopPlaying = [&rig] { rig.player.stop(); };
        pane.selectedFileChanged (rig.sound ("kick.wav", 1.0));
        ASSERT_TRUE (rig.player.isSounding());
    }
    EXPECT_FALSE (rig.player.isSounding());
}

TEST (SamplePreview, PaintsItsBoxTitleAndStatus)
{
    SamplePreview pane;
    const auto image = pktest::paintComponent (pane);
    pktest::keepForReview (image, "empty");

    // Tolerance 0, because a pixel the pane never touches must stay exactly transparent; even a
    // faint spill of the box would fail.
    EXPECT_TRUE (pktest::pixelIs (image, 4, 100, juce::Colours::transparentBlack, 0));          // outside the box
    EXPECT_TRUE (pktest::pixelIs (image, 9, 100, ComicPalette::ink));                           // its outline
    EXPECT_TRUE (pktest::pixelIs (image, 14, 170, ComicPalette::purple));                       // its fill
    EXPECT_TRUE (pktest::pixelIs (image, 244, 100, ComicPalette::ink));                         // the shadow, 3 px right
    EXPECT_GT (pktest::countPixels (image, { 20, 20, 210, 26 }, ComicPalette::yellow, 40), 30); // "PREVIEW"
    EXPECT_GT (pktest::countPixels (image, { 20, 46, 210, 60 }, ComicPalette::white, 40), 30);  // the status
}

TEST (SamplePreview, APaneUnderFortyPixelsWideDrawsOnlyItsBox)
{
    // 39 is the widest pane without text. At 16 and 5 px just the absence of text is checked,
    // since so narrow a box need not show any fill.
    for (const int width : { 39, 30, 16, 5 })
    {
        SamplePreview pane;
        pane.setSize (width, 200);
        const auto image = pktest::paintComponent (pane);

        const juce::Rectangle<int> all (0, 0, width, 200);
        EXPECT_EQ (pktest::countPixels (image, all, ComicPalette::yellow, 40), 0) << width;
        EXPECT_EQ (pktest::countPixels (image, all, ComicPalette::white, 40), 0) << width;
        if (width > 16)
        {
            EXPECT_GT (pktest::countPixels (image, all, ComicPalette::purple, 4), 0) << width;
        }
    }

    // The height rule likewise: a pane 40 px high has no text area.
    SamplePreview flat;
    // The width is ample here, so the height alone must keep the text away. The purple check
    // proves that the box was still painted and the zero is not from an empty image.
    flat.setSize (250, 40);
    const auto image = pktest::paintComponent (flat);
    EXPECT_EQ (pktest::countPixels (image, { 0, 0, 250, 40 }, ComicPalette::yellow, 40), 0);
    EXPECT_GT (pktest::countPixels (image, { 0, 0, 250, 40 }, ComicPalette::purple, 4), 0);
}
