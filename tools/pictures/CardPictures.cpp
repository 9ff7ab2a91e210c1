// The preset cards: a comic panel per preset with its name in title lettering on the left and a
// motif for what it does on the right, over a ground of rays and dots in the card's colour. A
// 316 × 86 card shows only the picture's top rows (cardShownRows), so the name and the motif lie
// there; the rows below continue the ground and the motif.

#include "tools/pictures/CardMotifs.h"
#include "tools/pictures/Lettering.h"
#include "tools/pictures/PictureSet.h"

#include "document/PresetTable.h"

namespace Plonkwerk::Pictures
{
namespace
{
using namespace colours;

struct CardDesign
{
    Colour ground;
    Colour rays; // alternate rays of the ground (transparent: none)
    Colour dots; // the ground's dot ramp
    Colour face, lowerFace, extrusion;
    motifs::Motif motif;
    float raysFromX; // the rays' centre, as a fraction of the width (its height: the shown middle)
};

const CardDesign designs[] = {
    { teal, teal.brighter (0.25f), red.withAlpha (0.45f), yellow, orange, red, motifs::studioMicrophone, 0.78f },
    { purple, purple.brighter (0.25f), pink.withAlpha (0.5f), yellow, orange, red, motifs::twinRockets, 0.8f },
    { pink, pink.brighter (0.2f), purple.withAlpha (0.45f), white, yellow, purple, motifs::risingSweep, 0.9f },
    { night, {}, purple.brighter (0.4f).withAlpha (0.7f), teal, sky, pink, motifs::saucerLaser, 0.85f },
    { yellow, yellow.brighter (0.3f), orange.withAlpha (0.6f), white, orange, red, motifs::brakingReels, 0.75f },
    { sky, sky.brighter (0.25f), purple.withAlpha (0.4f), yellow, orange, purple, motifs::reversedSwell, 0.78f },
    { red, red.darker (0.15f), ink.withAlpha (0.4f), yellow, orange, night, motifs::choppedWord, 0.78f },
    { orange, yellow, red.withAlpha (0.55f), white, yellow, red, motifs::impactStar, 0.77f },
    { white, paper, purple.withAlpha (0.35f), teal, sky, purple, motifs::telephone, 0.78f },
    { paper, yellow, red.withAlpha (0.35f), orange, red, purple, motifs::radioMast, 0.77f },
};

void paintGround (Graphics& g, const CardDesign& design, Rect all, Rect card)
{
    g.setColour (design.ground);
    g.fillRect (all);

    if (! design.rays.isTransparent())
        sunburst (g, all, { design.raysFromX * card.getWidth(), card.getCentreY() }, 28, design.ground, design.rays, 3.0f);

    UI::fillHalftoneRamp (g, all, design.dots, 5.0f, 2.1f, { 1.0f, 0.8f });
}

void paintName (Graphics& g, const CardDesign& design, const juce::String& name, Rect card)
{
    TitleStyle style;
    style.face = design.face;
    style.lowerFace = design.lowerFace;
    style.lowerDots = {};
    style.extrusion = design.extrusion;
    style.depth = { 2.5f, 3.0f };
    style.outline = 2.2f;
    style.bounce = 0.025f;
    style.tilt = 2.5f;
    style.glintWidth = 0.8f;

    const auto lines = titleLines (name.toUpperCase());
    const float zoneWidth = 0.58f * card.getWidth();
    const float x = 0.5f * zoneWidth + 2.0f;
    const float h = card.getHeight();

    if (lines.size() == 1)
    {
        drawTitle (g, lines[0], { x, 0.5f * h }, 0.5f * h, zoneWidth - 8.0f, -4.0f, style);
        return;
    }

    drawTitle (g, lines[0], { x, 0.29f * h }, 0.4f * h, zoneWidth - 8.0f, -4.0f, style);
    drawTitle (g, lines[1], { x + 3.0f, 0.7f * h }, 0.4f * h, zoneWidth - 8.0f, -4.0f, style);
}
} // namespace

void paintCard (Graphics& g, int presetIndex, int width, int height)
{
    const int index = juce::jlimit (0, pk::drop::numPresets - 1, presetIndex);
    const auto& design = designs[index];
    const Rect all (0.0f, 0.0f, (float) width, (float) height);
    const Rect card (0.0f, 0.0f, (float) width, (float) cardShownRows (width));
    const Rect stage = card.withTrimmedLeft (0.56f * card.getWidth()).reduced (2.0f, 1.0f);
    juce::Random random (1000 + index);

    paintGround (g, design, all, card);
    design.motif (g, card, stage, random);
    paintName (g, design, juce::String::fromUTF8 (pk::drop::presetRow (index).name), card);
}

} // namespace Plonkwerk::Pictures
