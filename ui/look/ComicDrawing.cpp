// Boxes, lettering, the knob, icons and panel shadows of the comic look.

#include "ui/look/ComicDrawing.h"
#include "ui/look/ComicGeometry.h"

#include <cmath>

namespace Plonkwerk::UI
{
namespace
{
constexpr float fontHeightLimit = 10000.0f; // JUCE's own limit of font heights
constexpr float smallestFittedHeight = 10.0f;

// Lays the text on a baseline at y = 0 starting at x = 0, so most of the outline has negative y;
// callers recentre it. Text without visible glyphs, such as a single space, gives an empty path,
// which they test for.
juce::Path outlineOf (const juce::String& text, const juce::Font& font)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    juce::Path path;
    glyphs.createPath (path);
    return path;
}
} // namespace

void drawInkBox (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour fill, float rotation,
                 float thickness, juce::Point<float> shadowOffset)
{
    if (! geometry::usableArea (area))
        return;

    rotation = geometry::degreesOrZero (rotation);
    // Half the shorter side is the most an inward outline can use: a 20 × 8 box asked for 6 gets
    // 4. A thickness that is not a number fails the comparison and becomes 0.
    thickness = thickness > 0.0f ? std::min (thickness, 0.5f * std::min (area.getWidth(), area.getHeight())) : 0.0f;

    if (! geometry::usable (shadowOffset))
        shadowOffset = {};

    juce::Graphics::ScopedSaveState state (g);

    // The transform covers the shadow too, so its offset turns with the box: (0, 10) at 90 degrees
    // falls 10 to the left.
    if (rotation != 0.0f)
        g.addTransform (juce::AffineTransform::rotation (geometry::radians (rotation), area.getCentreX(), area.getCentreY()));

    g.setColour (ComicPalette::ink);
    g.fillRect (area + shadowOffset);
    g.setColour (fill);
    g.fillRect (area);

    if (thickness > 0.0f)
    {
        g.setColour (ComicPalette::ink);
        g.drawRect (area, thickness);
    }
}

float fittedTextHeight (const juce::String& text, float startHeight, float maxWidth)
{
    if (! (startHeight > 0.0f))
        return 0.0f;

    // The cap also keeps the loop below finite, because an infinite height would stay infinite
    // however often 1 is taken off.
    float h = std::min (startHeight, fontHeightLimit);

    // The negated test treats a maxWidth that is not a number as too narrow. Text that never fits
    // goes 12, 11, 10 and stops there, still wider than maxWidth.
    while (h > smallestFittedHeight && ! (comicFont (h).getStringWidthFloat (text) <= maxWidth))
        h -= 1.0f;

    return h;
}

void drawFittedText (juce::Graphics& g, const juce::String& text, juce::Point<float> centre, float startHeight,
                     float maxWidth, juce::Colour fill, float rotation)
{
    if (text.isEmpty() || ! (startHeight > 0.0f) || ! geometry::usable (centre))
        return;

    const float h = fittedTextHeight (text, startHeight, maxWidth);
    auto path = outlineOf (text, comicFont (h));

    if (path.isEmpty())
        return;

    // Centres the visible shape, not the font's line box. The move to (0, 0) must come before the
    // rotation, or the word would swing around a distant point.
    const auto bounds = path.getBounds();
    path.applyTransform (juce::AffineTransform::translation (-bounds.getCentreX(), -bounds.getCentreY())
                             .rotated (geometry::radians (rotation))
                             .translated (centre));

    // At height 50 the stroke is 6 wide and the shadow lies at (5.4, 6.6). The stroke straddles
    // the letter edges and the fill drawn last hides its inner half, leaving 3 visible outside.
    const float s = std::max (0.12f * h, 2.0f);

    juce::Graphics::ScopedSaveState state (g);
    g.setColour (ComicPalette::ink);
    g.fillPath (path, juce::AffineTransform::translation (0.9f * s, 1.1f * s));
    g.strokePath (path, juce::PathStrokeType (s, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setColour (fill);
    g.fillPath (path);
}

void drawShearedText (juce::Graphics& g, const juce::String& text, juce::Point<float> origin, float height,
                      juce::Colour fill, float rotation, float shear)
{
    if (text.isEmpty() || ! geometry::usable (origin) || ! (height > 0.0f) || ! std::isfinite (height))
        return;

    height = std::min (height, fontHeightLimit);
    auto path = outlineOf (text, comicFont (height));

    if (path.isEmpty())
        return;

    const float slant = std::tan (geometry::radians (juce::jlimit (-89.0f, 89.0f, geometry::degreesOrZero (shear))));
    // Only y is centred, so the text still starts at the origin. Shearing about y = 0 leaves the
    // middle line in place, and doing it before the rotation keeps the slant relative to the
    // text's own baseline.
    path.applyTransform (juce::AffineTransform::translation (0.0f, -path.getBounds().getCentreY())
                             .sheared (slant, 0.0f)
                             .rotated (geometry::radians (rotation))
                             .translated (origin));

    // Doubled because half of the stroke ends up under the fill: height 50 gives a stroke of 9, of
    // which 4.5 shows, and a shadow offset of 6. Below a height of about 16.7 both minimums take
    // over.
    const float o = 2.0f * std::max (0.09f * height, 1.5f);
    const float m = std::max (0.12f * height, 2.0f);
    const juce::PathStrokeType outline (o, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
    const auto shadow = juce::AffineTransform::translation (m, m);

    juce::Graphics::ScopedSaveState state (g);
    g.setColour (ComicPalette::ink);
    g.fillPath (path, shadow);
    g.strokePath (path, outline, shadow);
    g.strokePath (path, outline);
    // Filled after all the ink, so one letter's shadow or outline cannot cover its neighbour's
    // face.
    g.setColour (fill);
    g.fillPath (path);
}

void drawComicKnob (juce::Graphics& g, juce::Rectangle<float> area, float position)
{
    if (! geometry::usable (area.getX()) || ! geometry::usable (area.getY())
        || ! geometry::usable (area.getWidth()) || ! geometry::usable (area.getHeight()))
        return;

    position = std::isfinite (position) ? juce::jlimit (0.0f, 1.0f, position) : 0.0f;
    // The smaller ratio fits both sides: a 160 × 84 area gives 1, not 2, and the design is then
    // moved 40 right to centre it. An empty or negative size gives no positive scale and ends at
    // the next check.
    const float s = std::min (area.getHeight() / 84.0f, area.getWidth() / 80.0f);

    if (! (s > 0.0f))
        return;

    using juce::PathStrokeType;
    constexpr float degree = juce::MathConstants<float>::pi / 180.0f;

    juce::Graphics::ScopedSaveState state (g);
    g.addTransform (juce::AffineTransform::scale (s).translated (area.getX() + area.getWidth() / 2.0f - 40.0f * s,
                                                                 area.getY() + area.getHeight() / 2.0f - 42.0f * s));

    // Arcs are measured clockwise from 12 o'clock; the pointer's angle from the positive x axis.
    juce::Path track;
    // 495 is 135 plus a full turn. The end has to be greater than the start for the arc to run
    // clockwise over the top; 225 to 135 would cross the bottom instead.
    track.addCentredArc (40.0f, 40.0f, 34.0f, 34.0f, 0.0f, 225.0f * degree, 495.0f * degree, true);
    g.setColour (ComicPalette::ink);
    g.strokePath (track, PathStrokeType (9.0f, PathStrokeType::curved, PathStrokeType::butt));

    // Halfway gives 270 degrees, which is straight up because y grows downwards. Adding 90
    // converts it to the arc's measure: 360, or 12 o'clock. At position 1 the sum is 495, the end
    // of the track.
    const float pointerAngle = (135.0f + 270.0f * position) * degree;

    if (position > 0.0f)
    {
        juce::Path value;
        value.addCentredArc (40.0f, 40.0f, 34.0f, 34.0f, 0.0f, 225.0f * degree, pointerAngle + 90.0f * degree, true);
        g.setColour (ComicPalette::red);
        g.strokePath (value, PathStrokeType (5.0f, PathStrokeType::curved, PathStrokeType::butt));
    }

    g.setColour (ComicPalette::ink);
    g.fillEllipse (22.0f, 24.0f, 44.0f, 44.0f);
    g.setColour (juce::Colour (0xff2a1240));
    g.fillEllipse (18.0f, 21.0f, 44.0f, 44.0f);
    g.setColour (ComicPalette::ink);
    g.drawEllipse (18.0f, 21.0f, 44.0f, 44.0f, 3.0f);

    const juce::Rectangle<float> face (21.0f, 20.0f, 38.0f, 38.0f);
    {
        // The clip trims the dot grid to the round face. It has to end with this block, since the
        // outline drawn next straddles the edge and would lose its outer half.
        juce::Graphics::ScopedSaveState faceState (g);
        juce::Path faceShape;
        faceShape.addEllipse (face);
        g.reduceClipRegion (faceShape);
        g.setColour (ComicPalette::yellow);
        g.fillRect (face);

        juce::Path dots;

        for (float x = 22.5f; x < 60.0f; x += 5.0f)
            for (float y = 22.5f; y < 60.0f; y += 5.0f)
                dots.addEllipse (x - 1.3f, y - 1.3f, 2.6f, 2.6f);

        g.setColour (ComicPalette::red);
        g.fillPath (dots);
    }
    g.setColour (ComicPalette::ink);
    g.drawEllipse (face, 3.0f);

    juce::Path highlight;
    highlight.startNewSubPath (30.0f, 30.0f);
    highlight.quadraticTo (34.0f, 25.0f, 40.0f, 24.0f);
    g.setColour (ComicPalette::white);
    g.strokePath (highlight, PathStrokeType (3.0f, PathStrokeType::curved, PathStrokeType::rounded));

    juce::Path pointer;
    pointer.startNewSubPath (40.0f, 39.0f);
    // A length of 16 plus the round cap's 2.5 stays within the face's radius of 19.
    pointer.lineTo (40.0f + 16.0f * std::cos (pointerAngle), 39.0f + 16.0f * std::sin (pointerAngle));
    g.setColour (ComicPalette::ink);
    g.strokePath (pointer, PathStrokeType (5.0f, PathStrokeType::curved, PathStrokeType::rounded));
}

void drawIcon (juce::Graphics& g, IconType type, juce::Rectangle<float> area)
{
    if (! geometry::usableArea (area))
        return;

    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    juce::Path icon;

    switch (type)
    {
        case IconType::play:
            icon.addTriangle (x, y, x, y + h, x + w, y + h / 2.0f);
            break;
        case IconType::stop:
            // The inset is taken from the width on all four sides to keep the margins equal. A
            // very flat area, such as 100 × 10, would give a negative height, hence the lower
            // bound of 0.
            icon.addRectangle (x + 0.06f * w, y + 0.06f * w, std::max (0.0f, w - 0.12f * w), std::max (0.0f, h - 0.12f * w));
            break;
        case IconType::download:
            // The shaft ends at 0.42 of the height and the head begins at 0.4, so the overlap
            // leaves no seam.
            icon.addRectangle (x + w / 2.0f - 0.17f * w, y, 0.34f * w, 0.42f * h);
            icon.addTriangle (x, y + 0.4f * h, x + w, y + 0.4f * h, x + w / 2.0f, y + 0.8f * h);
            icon.addRectangle (x, y + 0.88f * h, w, 0.12f * h);
            break;
        case IconType::record:
            icon.addEllipse (area);
            break;
        case IconType::none:
        default:
            return;
    }

    g.fillPath (icon);
}

void dropShadow (juce::Graphics& g, juce::Rectangle<float> area)
{
    if (! geometry::usableArea (area))
        return;

    juce::Graphics::ScopedSaveState state (g);
    // The soft shadow goes first, so it shows only where it extends past the ink one, 6 to the
    // right and 8 below. Both cover part of the area itself, so the panel has to be painted
    // afterwards.
    g.setColour (ComicPalette::black.withAlpha ((juce::uint8) 0x40));
    g.fillRect (area.translated (14.0f, 18.0f));
    g.setColour (ComicPalette::ink);
    g.fillRect (area.translated (8.0f, 10.0f));
}

} // namespace Plonkwerk::UI
