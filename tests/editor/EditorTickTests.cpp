// The 33 ms tick: the transport and export buttons, LENGTH, the record button, and a tick that
// finds nothing changed.

#include "EditorFixture.h"
#include "SignedNoticeSettings.h"

#include <gtest/gtest.h>

using namespace pk::test;
using namespace Plonkwerk::UI;

namespace
{
// Both idle texts are also expected while the other format's export is running, so they are kept
// in one place for the tests below.
const juce::String exportWavText = utf8Text ("\xe2\xac\x87 EXPORT WAV");
const juce::String exportMp3Text = utf8Text ("\xe2\xac\x87 EXPORT MP3");
}

// The export's flags are set by hand and no export thread runs. The progress is therefore exact,
// and a cancel request stays set until the test clears it.
TEST (EditorTick, ARunningExportShowsCancelAndItsPercentOnItsOwnButton)
{
    for (bool mp3 : { false, true })
    {
        EditorSession s;
        s.useVocal (toneVocal (48000.0, 1.0));
        // The two buttons swap roles with the format, so each one is tested both as the running
        // button and as the waiting one.
        auto& running = s.button (mp3 ? InkButtonRole::exportMp3 : InkButtonRole::exportWav);
        auto& other = s.button (mp3 ? InkButtonRole::exportWav : InkButtonRole::exportMp3);

        s.p->exportIsMp3 = mp3;
        s.p->exportProgress = 0.426f;
        s.p->exportBusy = true;
        s.tick();
        EXPECT_EQ (running.getButtonText(), "CANCEL 43%") << mp3;
        EXPECT_FLOAT_EQ (running.getProgress(), 0.426f);
        // The running button has to stay enabled because it is now the way to cancel.
        EXPECT_TRUE (running.isEnabled());
        EXPECT_FALSE (other.isEnabled());
        EXPECT_EQ (other.getButtonText(), mp3 ? exportWavText : exportMp3Text);

        // A click on either button while it runs cancels and opens no dialog (the other one may
        // be clicked in the moment before a tick disables it).
        other.onClick();
        EXPECT_TRUE (s.p->exportCancelRequested.load());
        // Cleared so that the next check proves the running button's own click and does not just
        // see the request made by the other one.
        s.p->exportCancelRequested = false;
        running.onClick();
        EXPECT_TRUE (s.p->exportCancelRequested.load());
        EXPECT_EQ (s.desktop.choosersLaunched, 0);
        EXPECT_TRUE (s.desktop.prompts.empty());

        s.p->exportProgress = 0.9f;
        s.tick();
        EXPECT_EQ (running.getButtonText(), "CANCEL 90%");

        // Only the busy flag falls. The progress is still 0.9, so the buttons must go by the flag
        // and not by the number left behind.
        s.p->exportBusy = false;
        s.tick();
        EXPECT_EQ (s.button (InkButtonRole::exportWav).getButtonText(), exportWavText);
        EXPECT_EQ (s.button (InkButtonRole::exportMp3).getButtonText(), exportMp3Text);
        // A negative progress means that no export is shown. Zero would not do, since a running
        // export begins at 0%.
        EXPECT_LT (s.button (InkButtonRole::exportWav).getProgress(), 0.0f);
        EXPECT_LT (s.button (InkButtonRole::exportMp3).getProgress(), 0.0f);
        EXPECT_TRUE (s.button (InkButtonRole::exportWav).isEnabled());
        EXPECT_TRUE (s.button (InkButtonRole::exportMp3).isEnabled());
    }
}

// Here a real export runs, so the exact percent depends on timing. While it runs, only the start
// and end of the button's text and a progress of at least zero are checked.
TEST (EditorTick, ARealExportShowsItsProgressThenItsButtonsAndMessage)
{
    EditorSession s;
    s.useVocal (s.fileVocal (1.0, 48000.0, 1));
    s.tick();
    const auto target = s.home.folder.getChildFile ("drop.wav");
    s.p->startExport (target);

    s.editor().timerCallback(); // the export's result is taken only by the processor's step
    EXPECT_TRUE (s.button (InkButtonRole::exportWav).getButtonText().startsWith ("CANCEL "));
    EXPECT_TRUE (s.button (InkButtonRole::exportWav).getButtonText().endsWith ("%"));
    EXPECT_GE (s.button (InkButtonRole::exportWav).getProgress(), 0.0f);
    EXPECT_FALSE (s.button (InkButtonRole::exportMp3).isEnabled());

    // The busy flag falls only in the processor's step, which this helper keeps running. It must
    // have fallen before the file, the idle buttons and the message can be checked.
    ASSERT_TRUE (tickUntil (*s.p, [&] { return ! s.p->exportBusy.load(); }));
    s.tick();
    EXPECT_EQ (s.button (InkButtonRole::exportWav).getButtonText(), exportWavText);
    EXPECT_LT (s.button (InkButtonRole::exportWav).getProgress(), 0.0f);
    EXPECT_TRUE (s.button (InkButtonRole::exportMp3).isEnabled());
    EXPECT_TRUE (target.existsAsFile());
    const auto& caption = s.editor().getSplash().getCaptionTag();
    EXPECT_EQ (caption.getText(), "Exported drop.wav");
    // The second line names the vocal the export was made from, followed by its facts, and not the
    // exported file's own.
    EXPECT_EQ (caption.getSecondLine(), "take 3.wav, " + vocalFacts (*s.p->getVocal()));
    EXPECT_FALSE (caption.isAlert());
}

// The rows come down to four rules: PLAY needs a vocal that is not playing, STOP needs playback,
// EXPORT MP3 needs a vocal, and EXPORT WAV needs a vocal and a version that is not out of date.
TEST (EditorTick, TransportButtonsFollowTheVocalPlaybackAndTheNotice)
{
    const struct
    {
        const char* name;
        // The first three flags are set up for the case. The four below them say which buttons
        // must then be enabled.
        bool vocal, playing, outOfDate;
        bool play, stop, wav, mp3;
    } cases[] = {
        { "no vocal", false, false, false, false, false, false, false },
        { "no vocal, out of date", false, false, true, false, false, false, false },
        { "a vocal", true, false, false, true, false, true, true },
        { "a vocal, playing", true, true, false, true, true, true, true },
        { "a vocal, out of date", true, false, true, true, false, false, true },
    };
    for (const auto& c : cases)
    {
        // Declared before the session, so it is destroyed after the session and the notice service
        // it was attached to.
        SignedNoticeSettings settings;
        EditorSession s;
        if (c.outOfDate)
        {
            // The notice is stored before the service is attached, and the assertion makes sure
            // the service has taken it. Otherwise the out-of-date rows would test the normal
            // state.
            settings.storeOutOfDateNotice();
            settings.attach (s.p->noticeService);
            ASSERT_TRUE (s.p->noticeService.isVersionOutOfDate());
        }
        if (c.vocal)
            s.useVocal (toneVocal (48000.0, 1.0));
        s.p->playing = c.playing;
        s.tick();

        EXPECT_EQ (s.button (InkButtonRole::play).isEnabled(), c.play) << c.name;
        // Lit follows playback alone: while playing, PLAY is lit although it is disabled.
        EXPECT_EQ (s.button (InkButtonRole::play).isLit(), c.playing) << c.name;
        EXPECT_EQ (s.button (InkButtonRole::stop).isEnabled(), c.stop) << c.name;
        EXPECT_EQ (s.button (InkButtonRole::exportWav).isEnabled(), c.wav) << c.name;
        EXPECT_EQ (s.button (InkButtonRole::exportMp3).isEnabled(), c.mp3) << c.name;
        // The out-of-date notice also takes the footer's project buttons away and shows its banner.
        EXPECT_EQ (s.editor().getFooter().isProjectEnabled(), ! c.outOfDate) << c.name;
        EXPECT_EQ (s.editor().getNoticeBanner().isVisible(), c.outOfDate) << c.name;
        s.p->playing = false;
    }
}

TEST (EditorTick, LoopAndInputShowTheProcessorsSwitches)
{
    EditorSession s;
    auto& loop = s.button (InkButtonRole::loop);
    auto& input = s.button (InkButtonRole::input);
    s.tick();
    // A new processor starts with the loop off and the input on, so the clicks below turn one on
    // and the other off.
    EXPECT_FALSE (loop.isLit());
    EXPECT_TRUE (input.isLit());

    loop.onClick();
    EXPECT_TRUE (s.p->loopEnabled.load());
    EXPECT_TRUE (loop.isLit()) << "at once, not at the next tick";
    input.onClick();
    EXPECT_FALSE (s.p->inputOn.load());
    EXPECT_FALSE (input.isLit());

    // These writes go past the buttons, so only the tick can bring both lights back in line with
    // the processor.
    s.p->loopEnabled = false;
    s.p->inputOn = true;
    s.tick();
    EXPECT_FALSE (loop.isLit());
    EXPECT_TRUE (input.isLit());

    // The trim fader writes the processor's trim, limited; a trim set elsewhere reaches the meter.
    s.editor().getMicMeter().changeTrimDb (30.0f);
    // The fader asked for 30 dB and the processor holds the upper limit of 24 dB.
    EXPECT_FLOAT_EQ (s.p->inputTrimDb.load(), 24.0f);
    s.p->inputTrimDb = -6.5f;
    s.tick();
    EXPECT_FLOAT_EQ (s.editor().getMicMeter().getTrimDb(), -6.5f);
}

TEST (EditorTick, LengthShowsAutoOrTheFixedLength)
{
    EditorSession s;
    auto& length = s.button (InkButtonRole::length);
    const struct
    {
        bool autoLength;
        double seconds;
        const char* text;
    } cases[] = {
        { false, 4.0, "LENGTH: 4 S \xe2\x96\xbe" },
        { false, 3.96, "LENGTH: 4 S \xe2\x96\xbe" },
        { false, 2.5, "LENGTH: 2.5 S \xe2\x96\xbe" },
        { false, 4.06, "LENGTH: 4.1 S \xe2\x96\xbe" },
        { true, 2.5, "LENGTH: AUTO \xe2\x96\xbe" },
    };
    for (const auto& c : cases)
    {
        s.editor().getController().setDropLength (c.autoLength, c.seconds);
        s.tick();
        // The button shows the rounded length, so 4.0 and 3.96 read the same. The last row gives
        // 2.5 s, which automatic mode hides.
        EXPECT_EQ (length.getButtonText(), utf8Text (c.text)) << c.seconds;
    }

    // A length set behind the editor (a loaded state, the host) shows at the next tick.
    auto t = documentOf (*s.p).treatment;
    t.autoLength = false;
    t.lengthSeconds = 12.0;
    // The length goes to the processor directly and not through the editor's controller, so the
    // tick has to notice the difference by itself.
    s.p->setTreatment (t, false);
    s.tick();
    EXPECT_EQ (length.getButtonText(), utf8Text ("LENGTH: 12 S \xe2\x96\xbe"));
}

// The take goes through its states in order: armed, recording, stopped while it is being kept,
// then idle with a vocal. Each step relies on the one before, so the calls cannot be reordered.
TEST (EditorTick, RecordMicListensBlinkingRecordsCountingAndKeepsTheTake)
{
    EditorSession s;
    auto& record = s.button (InkButtonRole::recordMic);
    s.runAudio();
    s.tick();
    EXPECT_EQ (record.getButtonText(), "RECORD MIC");

    record.onClick(); // arms the take
    ASSERT_EQ (s.p->getRecordState(), Plonkwerk::recordListening);
    EXPECT_EQ (record.getButtonText(), utf8Text ("\xe2\x97\x8f LISTENING \xe2\x80\x94 SPEAK")) << "at once";

    // While listening it is lit in the odd quarter seconds of the clock.
    s.clock.ms = 4000.0 * 250.0; // an even quarter
    for (int quarter = 0; quarter < 8; ++quarter)
    {
        // The editor's timer is called alone because this loop moves the clock itself.
        s.editor().timerCallback();
        EXPECT_EQ (record.isLit(), quarter % 2 == 1) << quarter;
        s.clock.ms += 125.0;
        s.editor().timerCallback();
        EXPECT_EQ (record.isLit(), quarter % 2 == 1) << quarter << " and a half";
        s.clock.ms += 125.0;
    }

    s.feed (2.4, speech());
    s.tick();
    EXPECT_EQ (s.p->getRecordState(), Plonkwerk::recordRecording);
    // 2.4 s of speech were fed and the count shows whole seconds, rounded down, so it reads 0:02.
    EXPECT_EQ (record.getButtonText(), utf8Text ("\xe2\x97\x8f RECORDING 0:02 \xe2\x80\x94 CLICK TO STOP"));
    EXPECT_FALSE (record.isLit());
    EXPECT_TRUE (record.isEnabled());

    record.onClick(); // asks the audio thread to stop
    s.block();        // which it does at its next block
    // The processor's step is left out here, so the stopped take is not yet finished and the short
    // keeping state can be seen.
    s.editor().timerCallback();
    EXPECT_EQ (record.getButtonText(), utf8Text ("KEEPING IT\xe2\x80\xa6"));
    EXPECT_FALSE (record.isEnabled());
    record.onClick(); // nothing while the take is kept
    // The click is made through the handler, which a disabled button does not block, so the
    // handler itself has to ignore it in this state.
    EXPECT_EQ (s.p->getRecordState(), Plonkwerk::recordStopped);

    // From here on the take has to be finished, since the idle text and the new vocal appear only
    // then.
    ASSERT_TRUE (s.settle());
    s.tick();
    EXPECT_EQ (record.getButtonText(), "RECORD MIC");
    EXPECT_TRUE (record.isEnabled());
    EXPECT_NE (s.p->getVocal(), nullptr);
}

// The cases vary the kind of program, the vocal and the open chapter, because each puts other
// widgets and texts in front of the tick.
TEST (EditorTick, ATickThatFindsNothingChangedRepaintsNothing)
{
    const struct
    {
        const char* name;
        juce::AudioProcessor::WrapperType type;
        bool vocal;
        int chapter;
    } cases[] = {
        { "plug-in, no vocal", ProgramKind::plugIn, false, 0 },
        { "plug-in with a vocal", ProgramKind::plugIn, true, 1 },
        { "standalone with a vocal, Zorps", ProgramKind::standalone, true, 3 },
        { "standalone, Blorts", ProgramKind::standalone, false, 2 },
    };
    for (const auto& c : cases)
    {
        EditorSession s (c.type);
        if (c.vocal)
            s.useVocal (toneVocal (48000.0, 2.0));
        auto& e = s.editor();
        e.showChapter (c.chapter);
        s.ticks (20); // the first ticks settle the texts and the mic panel

        // Counting starts after the settling ticks, so their repaints are left out and the
        // expected count is exactly zero.
        auto& counter = pktest::countRepaints (e);
        // 60 ticks of 33 ms make 1980 ms, and a round of the slower part takes 15 of them.
        for (int i = 0; i < 60; ++i) // two seconds, four rounds of the mic panel's slower part
        {
            s.tick();
            e.getDropStrip().timerCallback(); // the strip's playhead timer, at the same rate
        }
        EXPECT_EQ (counter.count, 0) << c.name;

        // A real change does repaint (the counter sees the page's widgets).
        s.p->loopEnabled = ! s.p->loopEnabled.load();
        s.tick();
        // Without this check, a counter that sees nothing would also pass the zero above.
        EXPECT_GT (counter.count, 0) << c.name;
    }
}
