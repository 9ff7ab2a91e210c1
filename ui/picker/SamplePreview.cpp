/*
 * Plays the sound file selected in the chooser and shows its state. Selection and PLAY AGAIN both
 * lead to startPreview, which calls the playFile hook and starts a timer; the timer repaints until
 * isPlaying reports false. paint takes its words from statusText, which reads currentFile,
 * cantPlay and the hook afresh, so a change of state needs just a repaint.
 */
#include "ui/picker/SamplePreview.h"

#include "processor/PlatformPaths.h"
#include "ui/look/ComicDrawing.h"
#include "ui/look/ComicFonts.h"
#include "ui/look/ComicPalette.h"

namespace Plonkwerk::UI
{

namespace
{
constexpr int watchIntervalMs = 100;
constexpr int rowHeight = 34;
constexpr int rowGap = 8;
}

juce::String samplePreviewName (const juce::File& file)
{
    const auto name = Plonkwerk::fileNameOf (file.getFullPathName());
    const int dot = name.lastIndexOfChar ('.');
    return dot > 0 ? name.substring (0, dot) : name;
}

SamplePreview::SamplePreview()
{
    for (auto* button : { &playAgainButton, &stopButton })
    {
        // Colours set on the buttons themselves win over the yellow of the picker's look.
        button->setColour (juce::TextButton::buttonColourId, ComicPalette::paper);
        button->setColour (juce::TextButton::textColourOffId, ComicPalette::ink);
        button->setColour (juce::TextButton::textColourOnId, ComicPalette::ink);
        addAndMakeVisible (*button);
    }

    playAgainButton.onClick = [this] { startPreview(); };
    stopButton.onClick = [this] {
        if (stopPlaying)
            stopPlaying();
        repaint();
    };

    setSize (250, 200);
}

SamplePreview::~SamplePreview()
{
    // The stop hook is called during destruction, so whatever it refers to must still exist when
    // the pane goes.
    stopTimer();
    if (stopPlaying)
        stopPlaying();
}

void SamplePreview::selectedFileChanged (const juce::File& newSelectedFile)
{
    if (newSelectedFile == currentFile)
        return;

    // Folders and missing files become an empty File, which the rest of the class reads as no
    // selection.
    currentFile = newSelectedFile.existsAsFile() ? newSelectedFile : juce::File();

    if (currentFile != juce::File())
    {
        startPreview();
        return;
    }

    // A running timer is left alone here; its next tick finds nothing playing and ends it.
    if (stopPlaying)
        stopPlaying();
    cantPlay = false;
    repaint();
}

void SamplePreview::startPreview()
{
    // Without a file or a hook this is false, so a missing player is not reported as a failure. A
    // failed start still starts the timer, which stops at its first tick if nothing plays.
    cantPlay = currentFile != juce::File() && playFile && ! playFile (currentFile);
    startTimer (watchIntervalMs);
    repaint();
}

void SamplePreview::timerCallback()
{
    // Repainting before the test lets the last tick remove the PLAYING text.
    repaint();
    if (! playingNow())
        stopTimer();
}

juce::String SamplePreview::statusText() const
{
    if (currentFile == juce::File())
        return "Click a sound to hear it";

    if (cantPlay)
        return "Can't play " + Plonkwerk::fileNameOf (currentFile.getFullPathName());

    const auto shown = samplePreviewName (currentFile);
    return playingNow() ? "PLAYING  " + shown : shown;
}

void SamplePreview::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();

    drawInkBox (g, { 8.0f, 8.0f, (float) juce::jmax (0, w - 16), (float) juce::jmax (0, h - 16) }, ComicPalette::purple,
                0.0f, 3.0f, { 3.0f, 3.0f });

    const int innerWidth = juce::jmax (0, w - 40), innerHeight = juce::jmax (0, h - 40);
    if (innerWidth == 0 || innerHeight == 0)
        return;

    const int titleHeight = juce::jmin (innerHeight, 26);
    g.setColour (ComicPalette::yellow);
    g.setFont (comicFont (20.0f));
    g.drawText ("PREVIEW", juce::Rectangle<int> (20, 20, innerWidth, titleHeight), juce::Justification::centredLeft, true);

    const int statusHeight = juce::jmin (innerHeight - titleHeight, 60);
    if (statusHeight <= 0)
        return;

    g.setColour (playingNow() ? ComicPalette::teal : ComicPalette::white);
    g.setFont (smallPrintFont (15.0f));
    g.drawFittedText (statusText(), juce::Rectangle<int> (20, 20 + titleHeight, innerWidth, statusHeight),
                      juce::Justification::topLeft, 3);
}

void SamplePreview::resized()
{
    auto area = juce::Rectangle<int> (22, 22, juce::jmax (0, getWidth() - 44), juce::jmax (0, getHeight() - 44));
    // Cut from the bottom, so in a low pane STOP gets its height first and PLAY AGAIN shrinks. At
    // 250 × 200, STOP spans y 144 to 178 and PLAY AGAIN 102 to 136.
    stopButton.setBounds (area.removeFromBottom (juce::jmin (rowHeight, area.getHeight())));
    area.removeFromBottom (juce::jmin (rowGap, area.getHeight()));
    playAgainButton.setBounds (area.removeFromBottom (juce::jmin (rowHeight, area.getHeight())));
}

} // namespace Plonkwerk::UI
