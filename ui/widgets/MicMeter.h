#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace Plonkwerk::UI
{

/** The input panel of the vocal chapter: a comic panel with a "MIC" badge and a line naming the
    input (or a red warning), a 30-segment level meter with a peak marker and a dB scale, and the
    TRIM fader (−24..+24 dB). The editor feeds it on every tick and connects `onTrimChanged` to
    the processor's input trim. Message thread only; it touches no shared state. */
class MicMeter : public juce::Component,
                 public juce::SettableTooltipClient
{
public:
    MicMeter();

    /** Called with the new trim after a change by the user (never for `setTrimDb`). */
    std::function<void (float)> onTrimChanged;

    /** One tick's input peak (a linear sample magnitude) at the millisecond clock `nowMs`: the bar
        jumps up at once and falls at 30 dB per second, the peak holds 1500 ms, a reading above
        −1 dB shows the too-loud warning for 2000 ms. A time that is not finite is ignored. */
    void pushLevel (float peak, double nowMs);
    /** Shows a trim set elsewhere, limited to ±24 dB, without calling `onTrimChanged`. */
    void setTrimDb (float dB);
    /** The user's change of the trim: limited, stored, and reported when it changed. */
    void changeTrimDb (float dB);
    void setSourceLabel (const juce::String& text);
    void setAlertText (const juce::String& text);

    float getLevelDb() const noexcept { return levelDb; }
    float getPeakDb() const noexcept { return peakDb; }
    float getTrimDb() const noexcept { return trimDb; }
    bool isTooLoud() const noexcept { return tooLoud; }
    const juce::String& getSourceLabel() const noexcept { return sourceLabel; }
    const juce::String& getAlertText() const noexcept { return alertText; }

    /** The text of the source line as it is drawn: the alert, the too-loud warning, the label or
        "this track's input". */
    juce::String sourceLineText() const;
    /** The trim as its value is drawn: "+1.5 dB", "0 dB", "-24 dB". */
    static juce::String trimText (float dB);
    /** The trim a press at x sets: the track's position in 0.5 dB steps, within 0.75 of 0 snapped
        to 0. */
    float trimAtX (float x) const noexcept;
    /** The x of a trim on the track. */
    float trimToX (float dB) const noexcept;

    /** The geometry, from the current size. */
    struct Layout
    {
        juce::Rectangle<float> panel;
        float innerWidth = 0.0f, innerHeight = 0.0f, headerHeight = 0.0f;
        juce::Rectangle<float> bar;
        float scaleY = 0.0f, scaleHeight = 0.0f;
        float trimY = 0.0f, trimHeight = 0.0f;
        juce::Rectangle<float> track;
        float usableSpan = 0.0f;
    };
    Layout layout() const noexcept;

    /** The segment colour for the dB it stands for. */
    static juce::Colour segmentColour (int segmentDb);

    static constexpr float minDb = -60.0f, maxDb = 6.0f, trimLimitDb = 24.0f;
    static constexpr int segments = 30;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

private:
    bool isInTrimHitArea (juce::Point<float> p) const noexcept;
    void trimFromX (float x);

    float levelDb = minDb;
    float peakDb = minDb;
    float trimDb = 0.0f;
    double lastPushMs = 0.0;
    double peakHoldUntilMs = 0.0;
    double tooLoudUntilMs = 0.0;
    bool tooLoud = false;
    bool pressStartedOnTrack = false;
    juce::String sourceLabel;
    juce::String alertText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MicMeter)
};

} // namespace Plonkwerk::UI
