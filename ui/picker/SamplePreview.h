#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace Plonkwerk::UI
{

/** The preview pane of the sample picker: a click on a sound file in the chooser plays it, with
    PLAY AGAIN and STOP buttons and a status line ("PLAYING  kick" in teal while it sounds). The
    three hooks are empty until the editor points them at the processor's sample preview player;
    every use checks them first. Message thread only; the pane only polls `isPlaying`. */
class SamplePreview : public juce::FilePreviewComponent,
                      private juce::Timer
{
public:
    SamplePreview();
    /** Stops the timer and the sound: closing the chooser ends the audition. */
    ~SamplePreview() override;

    /** Starts playing a file; false when it cannot be played. */
    std::function<bool (const juce::File&)> playFile;
    /** Stops the playing file. */
    std::function<void()> stopPlaying;
    /** Whether a file is playing now. */
    std::function<bool()> isPlaying;

    /** The chooser's click: a new file plays, a folder or nothing stops the sound, the same file
        again does nothing. */
    void selectedFileChanged (const juce::File& newSelectedFile) override;

    /** Plays the shown file again (PLAY AGAIN) and watches it every 100 ms until it stops. */
    void startPreview();

    /** "Click a sound to hear it"; "Can't play " and the file name; otherwise the name without its
        extension, after "PLAYING  " while it sounds. */
    juce::String statusText() const;

    const juce::File& getCurrentFile() const noexcept { return currentFile; }
    bool couldNotPlay() const noexcept { return cantPlay; }
    bool isWatching() const noexcept { return isTimerRunning(); }
    juce::TextButton& getPlayAgainButton() noexcept { return playAgainButton; }
    juce::TextButton& getStopButton() noexcept { return stopButton; }

    /** One step of the 100 ms watch: repaints, and stops watching once nothing plays. */
    void timerCallback() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    bool playingNow() const { return isPlaying && isPlaying(); }

    juce::File currentFile;
    bool cantPlay = false;
    juce::TextButton playAgainButton { "PLAY AGAIN" };
    juce::TextButton stopButton { "STOP" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SamplePreview)
};

/** The file name shown for a sample: the text after the path's last separator, cut before its last
    "." when that dot comes after the first character (".hidden" and "take 3" stay whole). */
juce::String samplePreviewName (const juce::File& file);

} // namespace Plonkwerk::UI
