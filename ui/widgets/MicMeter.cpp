/*
 * Shows a microphone's level and lets the user set its trim. pushLevel turns a peak into decibels
 * and advances the bar, the held peak and the too-loud warning, all timed by the caller's clock,
 * so they move on with further pushes and not by themselves. Mouse input ends in changeTrimDb,
 * which stores and reports the trim, while setTrimDb stores it silently. Painting and hit testing
 * both take their geometry from layout, which keeps the drawn track and the clickable one aligned.
 */
#include "ui/widgets/MicMeter.h"

#include "ui/look/ComicDrawing.h"

#include <cmath>

namespace Plonkwerk::UI
{

namespace
{
constexpr float peakHoldMs = 1500.0f;
constexpr float tooLoudHoldMs = 2000.0f;
constexpr float fallDbPerSecond = 30.0f;
constexpr float tooLoudAboveDb = -1.0f;
// The track begins after the 14 pixel margin and the 78 pixels kept for the "TRIM" label.
constexpr float trackLeft = 92.0f;

float atLeast0 (float v)
{
    return v > 0.0f ? v : 0.0f;
}

// Cuts negative sizes to 0, so a panel too small for its parts yields empty boxes.
juce::Rectangle<float> boxOf (float x, float y, float w, float h)
{
    return { x, y, atLeast0 (w), atLeast0 (h) };
}
} // namespace

MicMeter::MicMeter() = default;

//==============================================================================
void MicMeter::pushLevel (float peak, double nowMs)
{
    if (! std::isfinite (nowMs))
        return;

    // Full scale is 0 dB: a peak of 0.5 reads about -6 dB. Zero and negative peaks, whose
    // logarithm is unusable, read as the minimum.
    const float reading = peak > 0.0f ? juce::jlimit (minDb, maxDb, 20.0f * std::log10 (peak)) : minDb; // NaN is not > 0
    // A lastPushMs of 0 means that nothing was pushed yet. The first push and a clock that stands
    // still or runs backwards count as no time passed, so the bar cannot rise through a negative
    // fall.
    const double elapsed = lastPushMs > 0.0 && nowMs - lastPushMs > 0.0 ? nowMs - lastPushMs : 0.0;
    lastPushMs = nowMs;

    const float oldLevel = levelDb, oldPeak = peakDb;
    const bool wasTooLoud = tooLoud;

    // The fall depends on elapsed time, not on the number of pushes. From -10 dB, 100 ms later the
    // bar may fall 3 dB to -13; a reading of -20 leaves it there, one of -5 lifts it to -5.
    const float fallen = std::max (levelDb - fallDbPerSecond * (float) (elapsed / 1000.0), minDb);
    levelDb = std::max (fallen, reading);

    // An equal reading renews the hold too. A peak set at 1000 ms stays until 2500 ms; after that
    // the marker drops to the bar's level, not to the raw reading, and follows it down until a
    // reading reaches it again.
    if (reading >= peakDb)
    {
        peakDb = reading;
        peakHoldUntilMs = nowMs + peakHoldMs;
    }
    else if (nowMs >= peakHoldUntilMs)
    {
        peakDb = levelDb;
    }

    // The comparison is strict, so exactly -1 dB does not warn. Further loud readings extend the
    // time.
    if (reading > tooLoudAboveDb)
        tooLoudUntilMs = nowMs + tooLoudHoldMs;
    // The flag is refreshed here alone, so the warning goes out with the first push at or after
    // its end time.
    tooLoud = nowMs < tooLoudUntilMs;

    // Compared with the values before this push; movements of 0.05 dB or less are stored without a
    // repaint.
    if (std::abs (levelDb - oldLevel) > 0.05f || std::abs (peakDb - oldPeak) > 0.05f || tooLoud != wasTooLoud)
        repaint();
}

void MicMeter::setTrimDb (float dB)
{
    if (! std::isfinite (dB))
        return;

    const float limited = juce::jlimit (-trimLimitDb, trimLimitDb, dB);
    if (limited != trimDb)
    {
        trimDb = limited;
        repaint();
    }
}

// Dragging, double click and wheel all come through here. At a limit, such as a wheel step up at
// +24 dB, the limited value equals the stored one and nothing is reported.
void MicMeter::changeTrimDb (float dB)
{
    if (! std::isfinite (dB))
        return;

    const float limited = juce::jlimit (-trimLimitDb, trimLimitDb, dB);
    if (limited == trimDb)
        return;

    trimDb = limited;
    repaint();
    // Called after the value is stored, so a callback that reads getTrimDb sees the new trim.
    if (onTrimChanged != nullptr)
        onTrimChanged (limited);
}

void MicMeter::setSourceLabel (const juce::String& text)
{
    if (text != sourceLabel)
    {
        sourceLabel = text;
        repaint();
    }
}

void MicMeter::setAlertText (const juce::String& text)
{
    if (text != alertText)
    {
        alertText = text;
        repaint();
    }
}

// The order sets the priority: an alert hides the too-loud warning, which in turn hides the label.
juce::String MicMeter::sourceLineText() const
{
    if (alertText.isNotEmpty())
        return alertText;
    if (tooLoud)
        return "TOO LOUD: turn TRIM or your gain down";
    return sourceLabel.isNotEmpty() ? sourceLabel : juce::String ("this track's input");
}

// Negative numbers bring their own sign, so just the plus is added. Negative zero equals 0 and
// also reads "0 dB"; 1.5 keeps one decimal, -24 has none.
juce::String MicMeter::trimText (float dB)
{
    if (! std::isfinite (dB) || dB == 0.0f)
        return "0 dB";

    const bool whole = dB == std::round (dB);
    return (dB > 0.0f ? "+" : "") + juce::String ((double) dB, whole ? 0 : 1) + " dB";
}

//==============================================================================
MicMeter::Layout MicMeter::layout() const noexcept
{
    // At 400 x 180 the inner area is 367 x 154, the header 28 high, the bar 34 high from y 42, the
    // scale 16 high from y 76, and the trim row 30 high from y 134.
    const float W = (float) getWidth(), H = (float) getHeight();
    Layout l;
    l.panel = boxOf (2.0f, 2.0f, W - 9.0f, H - 10.0f);
    l.innerWidth = atLeast0 (W - 33.0f);
    l.innerHeight = atLeast0 (H - 26.0f);
    l.headerHeight = std::min (l.innerHeight, 28.0f);

    const float ih = l.innerHeight, hh = l.headerHeight;
    // The rows take their height in turn from the top, so when space runs short the scale shrinks
    // first, then the bar, then the header.
    const float by = 10.0f + hh + std::min (ih - hh, 4.0f);
    const float bh = atLeast0 (std::min (ih - hh - 4.0f, 34.0f));
    l.bar = boxOf (14.0f, by, l.innerWidth, bh);
    l.scaleY = by + bh;
    l.scaleHeight = atLeast0 (std::min (ih - hh - 4.0f - bh, 16.0f));

    l.trimHeight = std::min (ih, 30.0f);
    // The trim row is anchored to the bottom of the inner area, not to the scale above it.
    l.trimY = ih + 10.0f - l.trimHeight;
    // Leaves 88 pixels at the right for the value text. At width 400 the track is 201 wide, and 14
    // pixels off each end give a usable span of 173.
    l.track = boxOf (trackLeft, l.trimY, l.innerWidth + 14.0f - trackLeft - 88.0f, l.trimHeight);
    l.usableSpan = atLeast0 (l.track.getWidth() - 28.0f);
    return l;
}

// Inverse of trimAtX before its rounding: with a span of 173, 0 dB lies at 106 + 86.5 = 192.5.
float MicMeter::trimToX (float dB) const noexcept
{
    return trackLeft + 14.0f + layout().usableSpan * (dB + trimLimitDb) / (2.0f * trimLimitDb);
}

float MicMeter::trimAtX (float x) const noexcept
{
    const float u = layout().usableSpan;
    // The divisor is at least 1, which avoids a division by zero when the panel is too narrow for
    // a track.
    const float value = ((x - (trackLeft + 14.0f)) / std::max (u, 1.0f)) * (2.0f * trimLimitDb) - trimLimitDb;
    // Works in half decibels: with a span of 173, x = 200 gives about 2.08 dB, doubled and rounded
    // to 4, so 2 dB.
    const float halfSteps = std::round (juce::jlimit (-1000.0f, 1000.0f, 2.0f * value)); // halves away from zero
    const float rounded = juce::jlimit (-trimLimitDb, trimLimitDb, halfSteps / 2.0f);
    // Steps of +0.5 and -0.5 fall inside the snap, so the smallest non-zero trim a press can set
    // is 1 dB either way.
    return std::abs (rounded) < 0.75f ? 0.0f : rounded;
}

// Reaches 6 pixels above and below the track, which makes it easier to hit.
bool MicMeter::isInTrimHitArea (juce::Point<float> p) const noexcept
{
    const auto l = layout();
    return p.x >= trackLeft && p.x <= trackLeft + l.track.getWidth() && p.y >= l.trimY - 6.0f && p.y <= l.trimY + l.trimHeight + 6.0f;
}

void MicMeter::trimFromX (float x)
{
    if (std::isfinite (x))
        changeTrimDb (trimAtX (x));
}

void MicMeter::mouseDown (const juce::MouseEvent& e)
{
    // Remembered for the whole drag: one begun on the track keeps control when the pointer leaves
    // it, and one begun elsewhere does not touch the trim.
    pressStartedOnTrack = isInTrimHitArea (e.position);
    if (pressStartedOnTrack)
        trimFromX (e.position.x);
}

void MicMeter::mouseDrag (const juce::MouseEvent& e)
{
    if (pressStartedOnTrack)
        trimFromX (e.position.x);
}

// The presses of the double click have already moved the trim through mouseDown, so this reset has
// to come after them.
void MicMeter::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (isInTrimHitArea (e.position))
        changeTrimDb (0.0f);
}

void MicMeter::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // Takes the axis that moved more, so sideways scrolling works too. Just the sign counts: each
    // event with movement steps the trim by 1 dB, wherever the pointer is on the panel.
    const float delta = std::abs (wheel.deltaY) > std::abs (wheel.deltaX) ? wheel.deltaY : wheel.deltaX;
    if (delta > 0.0f)
        changeTrimDb (trimDb + 1.0f);
    else if (delta < 0.0f)
        changeTrimDb (trimDb - 1.0f);
}

//==============================================================================
juce::Colour MicMeter::segmentColour (int segmentDb)
{
    // The segments stand for odd values from -59 to -1, which gives 21 teal, 6 yellow (-17 to -7),
    // 2 orange (-5 and -3) and one red (-1).
    if (segmentDb < -18)
        return ComicPalette::teal;
    if (segmentDb < -6)
        return ComicPalette::yellow;
    if (segmentDb < -1)
        return ComicPalette::orange;
    return ComicPalette::red;
}

void MicMeter::paint (juce::Graphics& g)
{
    const float W = (float) getWidth(), H = (float) getHeight();
    const auto l = layout();
    const float iw = l.innerWidth, hh = l.headerHeight, th = l.trimHeight, ty = l.trimY;

    // Panel: shadow, white face with a dot ramp, ink outline.
    g.setColour (ComicPalette::ink);
    g.fillRect (boxOf (5.0f, 6.0f, W - 5.0f, H - 6.0f));
    g.setColour (ComicPalette::white);
    g.fillRect (l.panel);
    fillHalftoneRamp (g, l.panel, ComicPalette::paper.darker (0.08f), 9.0f, 1.6f, { 1.0f, 1.0f });
    g.setColour (ComicPalette::ink);
    if (W > 5.0f && H > 6.0f)
        g.drawRect (boxOf (0.0f, 0.0f, W - 5.0f, H - 6.0f), 4.0f);

    // Badge and source line.
    const float badgeWidth = std::min (iw, 62.0f);
    g.fillRect (boxOf (14.0f, 10.0f, badgeWidth, hh));
    g.setColour (ComicPalette::yellow);
    g.setFont (comicFont (22.0f));
    g.drawText ("MIC", boxOf (14.0f, 10.0f, badgeWidth, hh), juce::Justification::centred, false);

    // The text starts 10 pixels after the badge; the gap gives way first when the panel is narrow.
    const float lx = 14.0f + badgeWidth + std::min (iw - 62.0f, 10.0f);
    const float lw = atLeast0 (iw - 62.0f - 10.0f);
    // Alert and too-loud warning share the red box; sourceLineText picks the wording.
    if (alertText.isNotEmpty() || tooLoud)
    {
        g.setColour (ComicPalette::red);
        g.fillRect (boxOf (lx, 10.0f, lw, hh));
        g.setColour (ComicPalette::white);
        g.setFont (smallPrintFont (19.0f));
        g.drawFittedText (sourceLineText(), boxOf (lx + 8.0f, 10.0f, lw - 16.0f, hh).toNearestInt(), juce::Justification::centredLeft, 1, 0.7f);
    }
    else
    {
        g.setColour (ComicPalette::ink);
        g.setFont (smallPrintFont (20.0f));
        g.drawFittedText (sourceLineText(), boxOf (lx, 10.0f, lw, hh).toNearestInt(), juce::Justification::centredLeft, 1, 0.7f);
    }

    // Meter: thirty segments of 2 dB from −59 dB, lit up to the level, and the peak marker.
    const auto& bar = l.bar;
    g.setColour (ComicPalette::ink);
    g.fillRect (bar);
    const float mw = atLeast0 (iw - 8.0f);
    const float pitch = mw / (float) segments;
    const bool anyLevel = levelDb > -59.5f;
    for (int i = 0; i < segments; ++i)
    {
        // A reading of exactly d dB lights segment d, whatever the float rounding of its logarithm.
        const int d = 2 * i - 59;
        const auto colour = segmentColour (d);
        // Unlit segments keep a faint tint of their colour, so the ranges can be seen in silence.
        g.setColour (anyLevel && levelDb + 1.0e-4f >= (float) d ? colour : colour.withAlpha (0.16f));
        g.fillRect (boxOf (19.0f + (float) i * pitch, bar.getY() + 4.0f, pitch - 2.0f, bar.getHeight() - 8.0f));
    }

    if (peakDb > -59.5f)
    {
        // The bar ends at 0 dB although readings go up to 6, so louder peaks stay at its right
        // end. At -6 dB the marker stands at 0.9 of the width.
        const float t = juce::jlimit (0.0f, 1.0f, (peakDb + 60.0f) / 60.0f);
        g.setColour (ComicPalette::white);
        g.fillRect (boxOf (16.0f + mw * t, bar.getY() + 2.0f, 4.0f, bar.getHeight() - 4.0f));
    }

    // Scale.
    g.setFont (smallPrintFont (13.0f));
    g.setColour (ComicPalette::ink);
    for (int v : { -48, -36, -24, -6, 0 })
        g.drawText (juce::String (v), boxOf (18.0f + mw * (float) (v + 60) / 60.0f - 20.0f, l.scaleY, 40.0f, l.scaleHeight),
                    juce::Justification::centred, false);
    g.setColour (ComicPalette::purple);
    // Covers 0.7 to 0.9 of the bar, which is -18 to -6 dB, the stretch of the yellow segments.
    g.drawText ("speak here", boxOf (18.0f + 0.7f * mw, l.scaleY, 0.2f * mw, l.scaleHeight), juce::Justification::centred, false);

    // TRIM: label, value, track with its 0 dB tick, and the hexagonal thumb.
    g.setColour (ComicPalette::ink);
    g.setFont (comicFont (22.0f));
    g.drawText ("TRIM", boxOf (14.0f, ty, std::min (iw, 78.0f), th), juce::Justification::centredLeft, false);

    const float valueWidth = std::min (iw - 78.0f, 88.0f);
    g.setFont (smallPrintFont (20.0f));
    g.drawText (trimText (trimDb), boxOf (92.0f + (iw - 78.0f) - valueWidth, ty, valueWidth, th), juce::Justification::centredRight, false);

    const auto& track = l.track;
    const auto trackBar = boxOf (track.getX() + 10.0f, ty + (th - 6.0f) / 2.0f, track.getWidth() - 20.0f, 6.0f);
    if (! trackBar.isEmpty())
        g.fillRoundedRectangle (trackBar, 3.0f);
    // The 0 dB tick is drawn before the thumb, which covers it when the trim is 0.
    g.fillRect (boxOf (trimToX (0.0f) - 1.5f, ty + 4.0f, 3.0f, th - 8.0f));

    // The thumb is centred on the position trimAtX reads back, so a press at its middle keeps a
    // half-decibel trim outside the snap zone.
    const float x = trimToX (trimDb), cy = ty + th / 2.0f;
    juce::Path thumb;
    thumb.startNewSubPath (x - 16.0f, cy);
    thumb.lineTo (x - 5.0f, cy - 12.0f);
    thumb.lineTo (x + 5.0f, cy - 12.0f);
    thumb.lineTo (x + 16.0f, cy);
    thumb.lineTo (x + 5.0f, cy + 12.0f);
    thumb.lineTo (x - 5.0f, cy + 12.0f);
    thumb.closeSubPath();
    g.setColour (ComicPalette::yellow);
    g.fillPath (thumb);
    g.setColour (ComicPalette::ink);
    g.strokePath (thumb, juce::PathStrokeType (3.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

} // namespace Plonkwerk::UI
