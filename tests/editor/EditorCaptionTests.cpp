// The caption under the splash picture, one row per rule in the order they win, and the mic panel's
// source line and alert for each program and kind of source.

#include "EditorFixture.h"

#include <gtest/gtest.h>

using namespace pk::test;
using namespace Plonkwerk::UI;

namespace
{
// A copy of what the tag shows at one moment, so a later tick cannot change a result already
// taken.
struct Shown
{
    juce::String title, detail;
    bool alert;
};

// Reads the tag as it stands and runs no tick itself; after changing the state, a test must tick
// before it calls this.
Shown captionOf (EditorSession& s)
{
    const auto& tag = s.editor().getSplash().getCaptionTag();
    return { tag.getText(), tag.getSecondLine(), tag.isAlert() };
}

// Stages a recording's outcome without recording anything. The string is written under recordLock
// because it is shared state of the processor.
void setRecordStatus (PlonkwerkAudioProcessor& p, const juce::String& status)
{
    const juce::ScopedLock lock (p.recordLock);
    p.recordStatus = status;
}
}

TEST (EditorCaption, EachRuleInTheOrderItWins)
{
    // Matches the arguments of fileVocal (3.2, 44100.0, 1) in the rows below: seconds, sample rate
    // and channel count.
    const auto facts = utf8Text ("3.2 s \xc2\xb7 44.1 kHz \xc2\xb7 mono");
    // Rows that set up two rules at once prove the order. The hovered card and NOTHING RECORDED
    // each have a status notice beside them that must not show, and the status notice in turn
    // pushes the vocal's name down into the detail.
    const struct Row
    {
        const char* name;
        // Rows with a record status or a load call s.editor() first, so the change reaches an
        // editor that already exists.
        std::function<void (EditorSession&)> setUp;
        // Holds raw UTF-8 bytes, such as the ellipsis of the loading row, and so goes through
        // utf8Text before it is compared.
        const char* title;
        juce::String detail;
        bool alert;
    } rows[] = {
        { "a hovered card wins over the status line",
          [] (EditorSession& s) {
              s.p->setStatusNotice ("Exported drop.wav", false);
              s.editor().showChapter (presetsChapter);
              // Card 3 is checked against PresetTable[3], and card 8 below against entry 8, so the
              // cards must stand in the table's order.
              s.editor().getPresetCards()[3]->setState (juce::Button::buttonOver);
          },
          "LASER ALIEN", juce::String::fromUTF8 (pk::drop::PresetTable[3].description), false },
        { "a pressed card too",
          [] (EditorSession& s) {
              s.editor().showChapter (presetsChapter);
              s.editor().getPresetCards()[8]->setState (juce::Button::buttonDown);
          },
          "TELEPHONE LO-FI", juce::String::fromUTF8 (pk::drop::PresetTable[8].description), false },
        { "NOTHING RECORDED splits at the dash, as an alert, over the status line",
          [] (EditorSession& s) {
              s.editor();
              s.p->setStatusNotice ("Exported drop.wav", false);
              setRecordStatus (*s.p, nothingRecordedText());
          },
          "NOTHING RECORDED", utf8Text ("no sound reached the plug-in. Arm this track, set its input to your mic and turn input monitoring on"), true },
        { "RECORDED shows whole and plain",
          [] (EditorSession& s) {
              s.editor();
              setRecordStatus (*s.p, "RECORDED 2.3 s");
          },
          "RECORDED 2.3 s", "", false },
        { "the status line with the vocal's name and facts",
          [] (EditorSession& s) {
              s.useVocal (s.fileVocal (3.2, 44100.0, 1));
              s.p->setStatusNotice ("Exported drop.wav", false);
          },
          "Exported drop.wav", "take 3.wav, " + facts, false },
        { "an alert on the status line",
          [] (EditorSession& s) { s.p->setStatusNotice ("Load a vocal first", true); },
          "Load a vocal first", "", true },
        { "a load in flight",
          [] (EditorSession& s) {
              s.editor();
              s.p->startVocalLoad (writeVoice (s.home.folder.getChildFile ("v.wav"), 1.0));
          },
          "LOADING THE VOCAL\xe2\x80\xa6", "", false },
        { "the vocal",
          [] (EditorSession& s) { s.useVocal (s.fileVocal (3.2, 44100.0, 1)); },
          "take 3.wav", facts, false },
        { "nothing at all",
          [] (EditorSession&) {},
          "", "drop a dry vocal anywhere on the page", false },
    };

    for (const auto& row : rows)
    {
        EditorSession s;
        row.setUp (s);
        s.editor().timerCallback(); // the editor's step alone: a load stays in flight
        const auto shown = captionOf (s);
        // With no title of its own the tag shows the splash's default caption.
        EXPECT_EQ (shown.title, row.title[0] == 0 ? SplashPanel::defaultCaption() : utf8Text (row.title)) << row.name;
        EXPECT_EQ (shown.detail, row.detail) << row.name;
        EXPECT_EQ (shown.alert, row.alert) << row.name;
        // Interrupts what still runs and waits up to 10 s, so the load left in flight by its row
        // does not work on while the session is torn down.
        s.p->getWorkerPool().removeAllJobs (true, 10000);
    }
}

TEST (EditorCaption, ARecordingsOutcomeShowsForSixSecondsOnlyWhileIdle)
{
    EditorSession s;
    s.useVocal (s.fileVocal (3.2, 44100.0, 1));
    s.tick();
    ASSERT_EQ (captionOf (s).title, "take 3.wav");

    setRecordStatus (*s.p, "RECORDED 2.3 s");
    s.tick();
    EXPECT_EQ (captionOf (s).title, "RECORDED 2.3 s");
    // The two waits bracket the limit: after 5900 ms the outcome still shows, and after 100 ms
    // more, 6000 in all, it has gone.
    s.wait (5900.0);
    s.tick();
    EXPECT_EQ (captionOf (s).title, "RECORDED 2.3 s");
    s.wait (100.0);
    s.tick();
    EXPECT_EQ (captionOf (s).title, "take 3.wav") << "after 6 s the vocal shows again";

    // The same text again starts nothing; a new one starts six seconds of its own.
    s.tick();
    EXPECT_EQ (captionOf (s).title, "take 3.wav");
    // The title is the same as before and only the part after the dash is new, so it is the whole
    // text that decides whether an outcome counts as new.
    setRecordStatus (*s.p, utf8Text ("RECORDED 2.3 s \xe2\x80\x94 saved as Mic take 1.wav"));
    s.tick();
    EXPECT_EQ (captionOf (s).title, "RECORDED 2.3 s");
    EXPECT_EQ (captionOf (s).detail, "saved as Mic take 1.wav");
    // A dash alone makes no alert: this text is split like NOTHING RECORDED but stays plain.
    EXPECT_FALSE (captionOf (s).alert);

    // A new recording ends it at once.
    s.runAudio();
    s.p->startRecording();
    s.tick();
    EXPECT_EQ (captionOf (s).title, "take 3.wav");
    s.p->stopRecording();
    s.block();
    ASSERT_TRUE (s.settle());
    s.tick();
    EXPECT_EQ (captionOf (s).title, "NOTHING RECORDED") << "the stopped recording's own outcome, six seconds more";
    EXPECT_TRUE (captionOf (s).alert);
}

TEST (EditorCaption, ARealTakeShowsRecordedThenWhereItWasSaved)
{
    EditorSession s;
    s.editor();
    s.runAudio();
    ASSERT_TRUE (s.recordTake ({ { 0.3, silence() }, { 1.95, speech() } })); // 2.0 s with the 50 ms before the sound
    s.tick();
    const auto shown = captionOf (s);
    // The 0.3 s of silence is cut to 0.05 s, and 0.05 + 1.95 makes 2.0. Uncut, the take would last
    // 2.25 s, so the title also proves the trimming.
    EXPECT_EQ (shown.title, "RECORDED 2.0 s");
    // Only the start is compared, because the rest of the name is not fixed by this test.
    EXPECT_TRUE (shown.detail.startsWith ("saved as Mic take ")) << shown.detail;
    EXPECT_FALSE (shown.alert);
}

TEST (EditorMicPanel, SourceLineAndAlertForEachProgramAndSource)
{
    // In the rows below kind 0 is another host, 1 is REAPER and 2 is the standalone program. The
    // four flags are plain bools side by side, so swapping two of them still compiles.
    const auto source = [] (int kind, const char* label, bool input, bool armed, bool monitoring, bool open) {
        Plonkwerk::MicSource m;
        m.kind = kind;
        m.label = label;
        m.hasInput = input;
        m.armed = armed;
        m.monitoring = monitoring;
        m.deviceOpen = open;
        return m;
    };
    // Apart from the row with all flags off, no row has more than one thing wrong among the flags
    // and the audio, which ties each alert to a single cause.
    const struct Row
    {
        const char* name;
        juce::AudioProcessor::WrapperType type;
        // An empty optional is not the same as a source with default values: it removes the hook
        // altogether. The plug-in can then still report that no audio runs, but nothing about
        // input, arming or monitoring.
        std::optional<Plonkwerk::MicSource> hook; // none: no mic-source hook
        bool audioRunning;
        // REAPER's label gets the prefix "Track input: ", with "none" for an empty one. The
        // standalone label shows as given, and for kind 0 it is dropped: "x" becomes "".
        const char* label;
        const char* alert;
    } rows[] = {
        { "standalone, all well", ProgramKind::standalone, source (2, "USB Mic (Input 1)", true, true, true, true), true, "USB Mic (Input 1)", "" },
        { "standalone, no input", ProgramKind::standalone, source (2, "USB Mic", false, true, true, true), true, "USB Mic", "NO MIC: turn on an input in MIC SETTINGS" },
        { "standalone, device closed", ProgramKind::standalone, source (2, "", true, true, true, false), true, "", "NO AUDIO DEVICE: pick one in MIC SETTINGS" },
        { "standalone, audio not running", ProgramKind::standalone, source (2, "USB Mic", true, true, true, true), false, "USB Mic", "NO AUDIO DEVICE: pick one in MIC SETTINGS" },
        { "REAPER, audio not running", ProgramKind::plugIn, source (1, "Input 1", true, true, true, true), false, "Track input: Input 1", "NO AUDIO: is REAPER's audio device on?" },
        { "other host, audio not running", ProgramKind::plugIn, source (0, "", true, true, true, true), false, "", "NO AUDIO: is the host's audio device on?" },
        { "other host, running, flags off", ProgramKind::plugIn, source (0, "x", false, false, false, false), true, "", "" },
        { "REAPER, no input", ProgramKind::plugIn, source (1, "", false, true, true, true), true, "Track input: none", "NO MIC: set this track's input to your mic" },
        { "REAPER, not armed", ProgramKind::plugIn, source (1, "Input 1 / Input 2", true, false, true, true), true, "Track input: Input 1 / Input 2", "ARM THIS TRACK to hear the mic" },
        { "REAPER, monitoring off", ProgramKind::plugIn, source (1, "Input 1", true, true, false, true), true, "Track input: Input 1", "TURN ON this track's input monitoring" },
        { "REAPER, all well", ProgramKind::plugIn, source (1, "Input 1", true, true, true, true), true, "Track input: Input 1", "" },
        { "plug-in without a hook, running", ProgramKind::plugIn, std::nullopt, true, "", "" },
        { "plug-in without a hook, not running", ProgramKind::plugIn, std::nullopt, false, "", "NO AUDIO: is the host's audio device on?" },
        { "standalone without a hook, running", ProgramKind::standalone, std::nullopt, true, "", "" },
    };

    for (const auto& row : rows)
    {
        EditorSession s (row.type);
        // The lambda keeps its own copy of the source, not a reference into the row.
        if (row.hook.has_value())
            s.p->micSourceProvider = [m = *row.hook] { return m; };
        else
            s.p->micSourceProvider = nullptr;
        s.wait (2000.0); // the audio of the session's start has stopped
        // The source is asked on every fifteenth tick only, so fifteen ticks include one that
        // asks, wherever the count stands. Audio runs again before each tick so that it does not
        // count as stopped by the end.
        for (int i = 0; i < 15; ++i)
        {
            if (row.audioRunning)
                s.runAudio();
            s.tick();
        }
        EXPECT_EQ (s.editor().getMicMeter().getSourceLabel(), row.label) << row.name;
        EXPECT_EQ (s.editor().getMicMeter().getAlertText(), row.alert) << row.name;
    }
}

TEST (EditorMicPanel, TheSourceIsAskedOnEveryFifteenthTickOnly)
{
    EditorSession s;
    int asked = 0;
    s.p->micSourceProvider = [&asked] {
        ++asked;
        return Plonkwerk::MicSource {};
    };
    // The hook has to be in place by now, or this first question would go uncounted.
    s.editor(); // its first tick asks
    EXPECT_EQ (asked, 1);
    s.ticks (14);
    EXPECT_EQ (asked, 1);
    s.tick();
    EXPECT_EQ (asked, 2);
    // Thirty ticks are two more rounds of fifteen, which takes the count from 2 to 4.
    s.ticks (30);
    EXPECT_EQ (asked, 4);
}

TEST (EditorMicPanel, TheMeterTakesThePeakOncePerTick)
{
    EditorSession s;
    // Made before the peak is set, because opening the editor already runs a tick, and that one
    // would take the peak early.
    s.editor();
    s.p->inputPeak = 0.5f;
    s.tick();
    EXPECT_EQ (s.p->inputPeak.load(), 0.0f) << "taken by exchanging it with 0";
    // 20 * log10 (0.5) is -6.02 dB. Together with the 0 above, this shows that the peak reached
    // the meter and was not merely cleared.
    EXPECT_NEAR (s.editor().getMicMeter().getLevelDb(), -6.02f, 0.01f);
}
