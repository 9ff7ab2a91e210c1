// The close-up row's header texts and its drawing: the tilted ink header panel with the block's
// name and place, and a tilted white panel under each knob with its title and value.

#include "ui/closeup/CloseUpRow.h"

#include "processor/PlatformPaths.h"
#include "processor/PluginProcessor.h"
#include "ui/look/ComicDrawing.h"
#include "ui/timeline/PlacementText.h"

#include <cmath>

namespace Plonkwerk::UI
{

namespace
{
juce::String fromUtf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}

// Block paths are plain std::string bytes, so they are read as UTF-8 to keep accented file names
// whole.
juce::String pathText (const std::string& path)
{
    return juce::String::fromUTF8 (path.c_str());
}

// NaN and both infinities become 0, so the vocal times always format as real numbers.
double finiteOr0 (double v)
{
    return std::isfinite (v) ? v : 0.0;
}

/** The longest subtitle of the vocal, as a formatted text of at most 95 characters. */
constexpr int maxVocalSubtitleLength = 95;
} // namespace

// Rebuilds the four texts that paintHeader draws. It doesn't ask for a repaint itself: refreshOnce
// and setPage do so after calling it.
void CloseUpRow::updateHeader()
{
    const double p = controller.phraseLength();
    const auto& working = controller.getWorking();
    // The Blort branch alone refills these two, so without the clearing a Blort's length and lane
    // would stay on screen after a Zorp or the vocal is selected.
    infoText.clear();
    laneText.clear();

    // These defaults also remain when the selected index no longer fits the working lists, because
    // shownZorp and shownBlort then return null.
    title = "THE DROP";
    subtitle = "click a block to tweak it";

    if (const auto* zorp = shownZorp())
    {
        title = juce::String::fromUTF8 (pk::drop::catalogueEntry (zorp->kind).label).toUpperCase();
        subtitle = zorpTargetText (*zorp, working, p);

        // The index is checked at both ends before it is used. With three sounds, index 2 names
        // its Blort, while -1 or 3 keeps the general target text set above.
        if (zorp->target == pk::drop::ZorpTarget::blort && zorp->sound >= 0 && zorp->sound < (int) working.sounds.size())
        {
            const auto& blort = working.sounds[(size_t) zorp->sound];
            const auto name = blort.kind == pk::drop::BlortKind::sample && ! blort.samplePath.empty()
                ? fileNameWithoutExtension (Plonkwerk::fileNameOf (pathText (blort.samplePath))).toUpperCase()
                : blortKindTitle ((int) blort.kind);
            subtitle = "on the " + name + " Blort, moves with it";
        }
    }
    else if (const auto* blort = shownBlort())
    {
        title = blortKindTitle ((int) blort->kind);
        const auto placement = placementText ({ blort->start, blort->end }, false, p);
        subtitle = placement;
        infoText = blortLengthText (*blort);
        // The arrows are raw UTF-8 bytes, which juce::String's plain const char* constructor
        // doesn't accept, hence the helper.
        laneText = blort->lane == pk::drop::BlortLane::over ? fromUtf8 ("\xe2\x86\x91 BLORTS lane") : fromUtf8 ("\xe2\x86\x93 UNDER lane");

        if (blort->kind == pk::drop::BlortKind::sample && ! blort->samplePath.empty())
        {
            const auto file = Plonkwerk::fileNameOf (pathText (blort->samplePath));
            // For a missing sample the warning takes the place of the placement, which is
            // otherwise appended to the file name.
            subtitle = isShownSampleMissing() ? "missing: " + file : file + ", " + placement;
        }
    }
    else if (shownSelection.kind == selectionVocal)
    {
        const auto vocal = processor.getVocal();
        const double length = vocal != nullptr ? finiteOr0 (vocal->lengthSeconds) : 0.0;
        const auto trims = controller.getWorkingTrims();
        const double start = finiteOr0 (trims.start);
        // An end that isn't after the start counts as no end trim, and the full length is used.
        // Start 0, end 0 and a length of 12.5 give "trimmed to 0.0–12.5 s of 12.5 s".
        const double end = start < finiteOr0 (trims.end) ? finiteOr0 (trims.end) : length;

        title = "VOCAL";
        subtitle = ("trimmed to " + fixedDecimals (start, 1) + fromUtf8 ("\xe2\x80\x93") + fixedDecimals (end, 1) + " s of "
                    + fixedDecimals (length, 1) + " s")
                       .substring (0, maxVocalSubtitleLength);
    }

    // Runs for every kind of selection. None of the texts depends on the page, so for setPage this
    // call is the part of updateHeader that matters.
    applyControlRules();
}

//==============================================================================
void drawTiltedPanel (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour fill, float angleDegrees, bool halftone)
{
    // Finiteness is tested on its own because a NaN width would slip through the size test below:
    // a comparison with NaN is false.
    const bool finite = std::isfinite (area.getX()) && std::isfinite (area.getY()) && std::isfinite (area.getWidth())
        && std::isfinite (area.getHeight()) && std::isfinite (angleDegrees);
    if (! finite || area.getWidth() <= 0.0f || area.getHeight() <= 0.0f)
        return;

    const auto centre = area.getCentre();
    // The rotation must come before the fills, since it affects later drawing only. One degree
    // becomes about 0.01745 radians, and positive angles turn clockwise.
    g.addTransform (juce::AffineTransform::rotation (angleDegrees * juce::MathConstants<float>::pi / 180.0f, centre.x, centre.y));

    // Painted from back to front: the soft shadow, the ink slab, then the fill. The fill hides
    // most of both, leaving their edges showing at the right and the bottom.
    g.setColour (ComicPalette::black.withAlpha (0.25f));
    g.fillRect (area.translated (12.0f, 12.0f));
    g.setColour (ComicPalette::ink);
    g.fillRect (area.translated (8.0f, 10.0f));
    g.setColour (fill);
    g.fillRect (area);

    if (halftone)
        fillHalftone (g, area, ComicPalette::teal.withAlpha (0.45f), 7.0f, 1.5f);

    // The border comes last so that the halftone doesn't cover it. It lies inside the area, so the
    // 6 pixels don't enlarge the panel.
    g.setColour (ComicPalette::ink);
    g.drawRect (area, 6.0f);
}

void CloseUpRow::paint (juce::Graphics& g)
{
    {
        // The inner block ends this saved state before the loop, which keeps the header's tilt off
        // the knob panels.
        const juce::Graphics::ScopedSaveState state (g);
        paintHeader (g);
    }

    const int n = knobsOnPage();
    for (int i = 0; i < n; ++i)
    {
        juce::String knobName, valueText;
        if (shownSelection.kind == selectionNone)
        {
            // One index serves the table and the knobs because the constructor adds one macro knob
            // per table row, in table order.
            knobName = MacroTable[(size_t) i].title;
            valueText = knobValueText (macroKnobSpec, macroKnobs[(size_t) i]->getValue());
        }
        else
        {
            // Columns count from the page's first knob: if a page held four knobs, column 2 of
            // page 1 would be knob 6.
            const auto& knob = knobs[(size_t) (knobsPerPage * page + i)];
            knobName = knobTitle (knob.spec.label != nullptr ? juce::String::fromUTF8 (knob.spec.label) : juce::String());
            valueText = knobValueText (knob.spec, knob.slider->getValue());
        }

        const juce::Graphics::ScopedSaveState state (g);
        paintKnobPanel (g, i, knobName, valueText);
    }
}

void CloseUpRow::paintHeader (juce::Graphics& g)
{
    drawTiltedPanel (g, { 4.0f, 9.0f, 340.0f, 144.0f }, ComicPalette::ink, -1.0f, false);

    // With page buttons showing, the title's box ends at x 218, short of the previous button that
    // resized places at 224.
    const bool paged = prevPageButton->isVisible();
    g.setColour (ComicPalette::white);
    g.setFont (comicFont (40.0f));
    g.drawFittedText (title, { 20, 15, paged ? 198 : 308, 38 }, juce::Justification::centredLeft, 1, 0.6f);

    if (paged)
    {
        g.setColour (ComicPalette::teal);
        g.setFont (comicFont (20.0f));
        // The page is counted from 0 but shown from 1. The text fills the gap from 260 to 292
        // between the two page buttons.
        g.drawText (juce::String (page + 1) + "/" + juce::String (pageCount()), juce::Rectangle<int> (260, 19, 32, 30),
                    juce::Justification::centred, false);
    }

    // The target switch and the lane button both start at y 79. With either visible the subtitle
    // gets one line ending at 77; with neither it may use two lines down to 111.
    const bool roomy = ! targetSwitch->isVisible() && ! laneButton->isVisible();
    g.setColour (ComicPalette::yellow);
    g.setFont (comicFont (roomy ? 26.0f : 22.0f));
    g.drawFittedText (subtitle, { 20, 55, 308, roomy ? 56 : 22 }, juce::Justification::topLeft, roomy ? 2 : 1, 0.75f);

    if (laneText.isNotEmpty())
    {
        g.setColour (ComicPalette::teal);
        g.setFont (comicFont (21.0f));
        g.drawFittedText (laneText, { 20, 79, 156, 27 }, juce::Justification::centredLeft, 1, 0.75f);
    }

    // The length text shares its place with the replace button, so it gives way when that button
    // is visible.
    if (infoText.isNotEmpty() && ! replaceButton->isVisible())
    {
        g.setColour (ComicPalette::teal);
        g.setFont (comicFont (20.0f));
        g.drawFittedText (infoText, { 208, 113, 120, 29 }, juce::Justification::centredRight, 1, 0.7f);
    }
}

void CloseUpRow::paintKnobPanel (juce::Graphics& g, int column, const juce::String& knobName, const juce::String& valueText)
{
    const float d = columnWidth();
    // Written as a negated comparison so that NaN is rejected along with zero and negative widths,
    // which a narrow row can produce.
    if (! (d > 0.0f))
        return;

    // The same column formula as in layoutKnobs, which places the sliders; change both together or
    // the knobs leave their panels.
    const float x = (float) knobColumnsLeft + (d + (float) knobColumnGap) * (float) column;
    drawTiltedPanel (g, { x, 9.0f, d, 144.0f }, ComicPalette::white, column % 2 == 0 ? 1.0f : -1.0f, true);

    const int textX = juce::roundToInt (x + 8.0f);
    // A column narrower than 16 would otherwise give a negative text width.
    const int textW = std::max (0, juce::roundToInt (d - 16.0f));

    g.setColour (ComicPalette::ink);
    g.setFont (comicFont (25.0f));
    g.drawFittedText (knobName, { textX, 101, textW, 24 }, juce::Justification::centred, 1, 0.6f);

    g.setColour (ComicPalette::purple);
    g.setFont (comicFont (21.0f));
    g.drawFittedText (valueText, { textX, 125, textW, 22 }, juce::Justification::centred, 1, 0.7f);
}

} // namespace Plonkwerk::UI
