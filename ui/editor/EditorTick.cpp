/*
 * Keeps the editor in step with the processor by polling it on each timer tick. timerCallback runs
 * the steps in a fixed order, which matters where one leaves state for a later one:
 * updateMicButtons sets recordStatusUntilMs, and updateCaption reads it in the same tick. The
 * record status is copied under recordLock, and the widgets are updated after the lock is
 * released. The caption and the speech bubbles also depend on where the pointer is, so they are
 * worked out afresh each time.
 */
#include "ui/editor/PluginEditor.h"

#include "document/PresetTable.h"
#include "processor/PluginProcessor.h"
#include "processor/host/MicTexts.h"

#include <cmath>

using namespace Plonkwerk::UI;

void PlonkwerkAudioProcessorEditor::timerCallback()
{
    updateNotices();
    // Comes before updateTransportTexts, which reads the length settings from this controller's
    // working copy.
    editController->syncFromProcessor();

    // A render, an export or a relink can change which sample files are missing without touching
    // the drop: the strip and the close-up row draw from that list, so they are refreshed then.
    if (auto missing = processor.getMissingSamples(); missing != lastMissingSamples)
    {
        lastMissingSamples = std::move (missing);
        refreshDropViews();
    }

    // The card of the current preset is lit, and flashes for six ticks when it becomes current
    // (a click, the host's parameter or a loaded state).
    const int index = processor.getRecipeIndex();
    // This loop runs before a new card's pop is set to 1, so a fresh flash isn't advanced in the
    // tick that starts it.
    for (auto* card : presetCards)
    {
        card->setActive (card->getPresetIndex() == index);
        if (card->getPop() > 0.0f)
            card->advancePop();
    }
    if (index != lastPresetIndex)
    {
        if (juce::isPositiveAndBelow (index, presetCards.size()))
            presetCards[index]->setPop (1.0f);
        // Stored even when no card matches the index, so a change is handled once and not again on
        // the next tick.
        lastPresetIndex = index;
    }

    updateTransportTexts();
    updateMicButtons();
    updateMicPanel();
    updateCaption();
    refreshPalette();
    updateSpeechBubbles();
}

void PlonkwerkAudioProcessorEditor::updateNotices()
{
    auto& notices = processor.noticeService;
    const auto state = notices.banner();
    noticeBanner.setNotice (state);
    footer.setProjectEnabled (! state.outOfDate);
    footer.setPacks (! notices.soundPacks().empty(), ! state.outOfDate && ! notices.isBusy());
}

void PlonkwerkAudioProcessorEditor::updateTransportTexts()
{
    const bool hasVocal = processor.getVocal() != nullptr;
    const bool playing = processor.playing.load();

    bypassButton.setLit (bypassButton.getToggleState());
    loopButton.setLit (processor.loopEnabled.load());
    playButton.setLit (playing);
    playButton.setEnabled (hasVocal);
    stopButton.setEnabled (playing);

    if (processor.exportBusy.load())
    {
        const bool mp3 = processor.exportIsMp3.load();
        auto& running = mp3 ? exportMp3Button : exportWavButton;
        // While an export runs, its own button turns into the cancel button and must stay enabled;
        // the other format is blocked until the export ends.
        auto& other = mp3 ? exportWavButton : exportMp3Button;
        const float progress = processor.exportProgress.load();
        running.setButtonText (exportCancelText (progress));
        running.setProgress (progress);
        running.setEnabled (true);
        other.setEnabled (false);
    }
    else
    {
        // Puts back the texts that the cancel wording replaced. A progress of -1 lies outside the
        // 0..1 of a running export.
        for (auto role : { InkButtonRole::exportWav, InkButtonRole::exportMp3 })
        {
            auto& button = inkButton (role);
            button.setButtonText (juce::String::fromUTF8 (inkButtonSpec (role).text));
            button.setProgress (-1.0f);
        }
        exportWavButton.setEnabled (hasVocal && ! processor.noticeService.isVersionOutOfDate());
        exportMp3Button.setEnabled (hasVocal);
    }

    const auto& working = editController->getWorking();
    lengthButton.setButtonText (lengthButtonText (working.autoLength, working.lengthSeconds));
}

void PlonkwerkAudioProcessorEditor::updateMicButtons()
{
    const double now = nowMs();
    const int state = processor.recordState.load();
    const int shown = shownRecordState (state);
    juce::String status;
    double lastTake = 0.0;
    {
        // Status and take length are copied under one lock so that they belong together; the rest
        // of the method works on the copies.
        const juce::ScopedLock lock (processor.recordLock);
        status = processor.recordStatus;
        lastTake = processor.lastTakeSeconds;
    }

    // The outcome gets six seconds in the caption, counted from the tick where recording returns
    // to idle, or where the text changes while idle. A new recording sets the deadline to 0, which
    // hides the old outcome at once. The two last... fields must be updated after this test, or it
    // would never see a change.
    if (shown != 0)
        recordStatusUntilMs = 0.0;
    else if (status.isNotEmpty() && (lastShownRecordState != 0 || status != lastRecordStatus))
        recordStatusUntilMs = now + 6000.0;
    lastShownRecordState = shown;
    lastRecordStatus = status;

    // The state read at the top is used again here, so the seconds and the shown state can't
    // disagree. recordButtonText uses the seconds just for shown state 2.
    const double seconds = state == Plonkwerk::recordIdle ? lastTake
        : state == Plonkwerk::recordListening             ? 0.0
                                                          : processor.getRecordedSeconds();
    recordButton.setButtonText (recordButtonText (shown, seconds));
    recordButton.setEnabled (shown != 3);
    // While listening it blinks: lit in the odd quarter seconds.
    const bool oddQuarter = std::isfinite (now) && (((juce::int64) std::floor (now / 250.0)) & 1) != 0;
    // At 1300 ms the quarter is 5, which is odd, so the button is lit; at 1600 ms it is 6 and the
    // button is dark.
    recordButton.setLit (shown == 1 && oddQuarter);
    inputButton.setLit (processor.inputOn.load());

    if (processor.consumeTakeReadyToName())
        showNameTakeDialog ({});
}

void PlonkwerkAudioProcessorEditor::updateMicPanel()
{
    // The exchange reads the peak and resets it in one step, so a level stored between a separate
    // read and reset can't be lost.
    micMeter.pushLevel (processor.inputPeak.exchange (0.0f), nowMs());

    const float storedTrim = processor.inputTrimDb.load();
    // A NaN would differ from any trim, itself included, and make the test below call setTrimDb on
    // every tick.
    const float trim = std::isfinite (storedTrim) ? juce::jlimit (-MicMeter::trimLimitDb, MicMeter::trimLimitDb, storedTrim) : 0.0f;
    if (trim != micMeter.getTrimDb())
        micMeter.setTrimDb (trim);

    // The source may be asked of the host, so only every 15th tick (about twice a second).
    if (--micStatusCountdown > 0)
        return;
    // From 15, the next 14 ticks return early and the one after asks again. The level and trim
    // above are still handled on every tick.
    micStatusCountdown = 15;

    const auto source = processor.micSourceProvider ? processor.micSourceProvider() : Plonkwerk::MicSource {};
    micMeter.setSourceLabel (micSourceLabel (source));
    micMeter.setAlertText (Plonkwerk::deviceStatusText (source, processor.isAudioRunning(), isStandalone()));
}

// Picks one caption by rank, and the first match returns: a transient message, the card under the
// pointer, a recent recording outcome, the processor's notice, loading, the vocal, then the hint
// to drop one. Moving a block changes what can hide what.
void PlonkwerkAudioProcessorEditor::updateCaption()
{
    const double now = nowMs();

    if (transientTitle.isNotEmpty())
    {
        if (transientUntilMs > now)
        {
            splashPanel.setCaption (transientTitle, transientDetail, true);
            return;
        }
        // The title alone marks a message as active, so clearing it is enough; the old detail is
        // never shown without it.
        transientTitle.clear();
    }

    for (auto* card : presetCards)
        if (card->isOver() || card->isDown())
        {
            const auto& row = pk::drop::PresetTable[(size_t) juce::jlimit (0, pk::drop::numPresets - 1, card->getPresetIndex())];
            splashPanel.setCaption (juce::String::fromUTF8 (row.name).toUpperCase(), juce::String::fromUTF8 (row.description), false);
            return;
        }

    // The state is read again because it may have changed since updateMicButtons ran, and a
    // recording under way must not show the last one's outcome.
    if (shownRecordState (processor.recordState.load()) == 0 && recordStatusUntilMs > now)
    {
        juce::String status;
        {
            const juce::ScopedLock lock (processor.recordLock);
            status = processor.recordStatus;
        }
        if (status.isNotEmpty())
        {
            const auto caption = recordStatusCaption (status);
            splashPanel.setCaption (caption.title, caption.detail, caption.alert);
            return;
        }
    }

    const auto vocal = processor.getVocal();
    const auto notice = processor.getStatusNotice();
    // A notice outranks the vocal's own caption, so the vocal's name and facts move to the line
    // below it.
    if (notice.text.isNotEmpty())
    {
        const auto detail = vocal != nullptr ? vocalDisplayName (*vocal) + ", " + vocalFacts (*vocal) : juce::String();
        splashPanel.setCaption (notice.text, detail, notice.alert);
        return;
    }

    if (processor.loadsInFlight.load() > 0)
    {
        splashPanel.setCaption ("LOADING THE VOCAL" + juce::String::fromUTF8 ("\xe2\x80\xa6"), {}, false);
        return;
    }

    if (vocal != nullptr)
    {
        splashPanel.setCaption (vocalDisplayName (*vocal), vocalFacts (*vocal), false);
        return;
    }

    splashPanel.setCaption ({}, "drop a dry vocal anywhere on the page", false);
}

// The componentUnderPointer hook, when set, replaces the desktop lookup. Otherwise the first real
// mouse decides, even when it is over nothing; source 0 serves where there is no mouse, as with
// touch alone.
juce::Component* PlonkwerkAudioProcessorEditor::pointerComponent() const
{
    if (componentUnderPointer)
        return componentUnderPointer();

    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumMouseSources(); ++i)
        if (auto* source = desktop.getMouseSource (i); source != nullptr && source->isMouse())
            return source->getComponentUnderMouse();

    auto* first = desktop.getMouseSource (0);
    return first != nullptr ? first->getComponentUnderMouse() : nullptr;
}

void PlonkwerkAudioProcessorEditor::updateSpeechBubbles()
{
    auto* under = pointerComponent();
    // Counts children too, since the pointer may be over a component nested inside the button,
    // card or tab.
    const auto over = [under] (const juce::Component& c) {
        return under != nullptr && (under == &c || c.isParentOf (under));
    };

    const bool showVocal = openChapter == vocalChapter
        && (over (loadButton) || over (recordButton) || over (inputButton) || over (*chapterTabs[0]));
    bool showPreset = openChapter == presetsChapter && over (*chapterTabs[1]);
    for (auto* card : presetCards)
        showPreset = showPreset || (openChapter == presetsChapter && over (*card));

    // Visibility is set just when it changes, so a steady pointer causes no work. The false given
    // to toFront below keeps the keyboard focus where it is.
    if (vocalBubble.isVisible() != showVocal)
        vocalBubble.setVisible (showVocal);
    if (presetBubble.isVisible() != showPreset)
    {
        presetBubble.setVisible (showPreset);
        presetBubble.toFront (false);
    }
}
