/*
 * Turns a title string into one vector path and paints it as layered comic lettering. Glyphs are
 * collected into a path centred at the origin, squeezed to the allowed width, then turned and
 * moved to their final place; painting works on that finished path alone. The layers go from back
 * to front: shadow, ink silhouette of the depth, its fill, glint, two-tone face and a last thin
 * ink line. Each layer covers part of the one before, so their order makes the look.
 */
#include "tools/pictures/Lettering.h"

#include "ui/look/ComicFonts.h"

#include <cmath>

namespace Plonkwerk::Pictures
{
namespace
{
constexpr float degree = juce::MathConstants<float>::pi / 180.0f;

/** Moves the path so that its bounds are centred at (0, 0). */
void centre (Path& path)
{
    const auto b = path.getBounds();
    path.applyTransform (juce::AffineTransform::translation (-b.getCentreX(), -b.getCentreY()));
}
} // namespace

juce::StringArray titleLines (const juce::String& text)
{
    const int length = text.length();
    // The middle is an index, so it may fall between characters: "AB CD EF" has length 8 and
    // middle 3.5. Its spaces at 2 and 5 are both 1.5 away, and the strict comparison keeps 2,
    // giving "AB" and "CD EF".
    const float middle = 0.5f * (float) (length - 1);
    int best = -1;

    for (int i = 1; i < length - 1; ++i)
        if (text[i] == ' ' && (best < 0 || std::abs ((float) i - middle) < std::abs ((float) best - middle)))
            best = i;

    if (best < 0)
        return { text };

    return { text.substring (0, best), text.substring (best + 1) };
}

Path letterPaths (const juce::String& text, float height, const TitleStyle& style)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (UI::comicFont (height), text, 0.0f, 0.0f);
    Path letters;
    int visible = 0;

    for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
    {
        const auto& glyph = glyphs.getGlyph (i);

        if (glyph.isWhitespace())
            continue;

        Path shape;
        glyph.createPath (shape);
        const auto b = shape.getBounds();
        // Only visible glyphs are counted, so a space does not disturb the alternation. The first
        // letter goes up and turns anticlockwise, the second down and clockwise.
        const float sign = visible % 2 == 0 ? -1.0f : 1.0f;
        shape.applyTransform (juce::AffineTransform::rotation (sign * style.tilt * degree, b.getCentreX(), b.getCentreY())
                                  .translated (0.0f, sign * style.bounce * height));
        letters.addPath (shape);
        ++visible;
    }

    centre (letters);
    return letters;
}

Path titlePath (const juce::String& text, Point centrePoint, float height, float maxWidth, float rotation, const TitleStyle& style)
{
    auto letters = letterPaths (text, height, style);
    // Measured while the letters are still level; after the rotation the bounds would no longer
    // give the line's length.
    const float width = letters.getBounds().getWidth() + style.depth.x;

    if (width > maxWidth && width > 0.0f)
    {
        // Narrower letters first, as a letterer would squeeze them, then smaller ones.
        const float squeeze = std::max (0.7f, maxWidth / width);
        // With width 200 and maxWidth 100, squeeze stops at 0.7 and shrink becomes 100 / 140,
        // about 0.71, so x scales by 0.5 and y by 0.71. With maxWidth 160, squeeze is 0.8 and the
        // height stays.
        const float shrink = std::min (1.0f, maxWidth / (width * squeeze));
        letters.applyTransform (juce::AffineTransform::scale (squeeze * shrink, shrink));
    }

    // The rotation turns about the origin, where letterPaths left the centre, so it has to come
    // before the translation.
    letters.applyTransform (juce::AffineTransform::rotation (rotation * degree).translated (centrePoint));
    return letters;
}

void drawTitle (Graphics& g, const juce::String& text, Point centrePoint, float height, float maxWidth, float rotation,
                const TitleStyle& style)
{
    const auto face = titlePath (text, centrePoint, height, maxWidth, rotation, style);

    if (face.isEmpty())
        return;

    // A stroke lies half on each side of the path, so double the width leaves style.outline pixels
    // outside the letters.
    const juce::PathStrokeType outline (2.0f * style.outline, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    const float depthLength = style.depth.getDistanceFromOrigin();
    // Steps are at most a pixel long, which leaves no gaps: depth (4, 5) is 6.4 long and gives 7.
    // The minimum of 1 keeps the division by steps valid when there is no depth.
    const int steps = std::max (1, (int) std::ceil (depthLength));
    const auto shifted = [&] (float t) { return juce::AffineTransform::translation (style.depth * t); };

    Graphics::ScopedSaveState state (g);

    // The whole title's shadow, then the depth: an ink silhouette of every step, filled inside.
    if (style.shadow != Point())
    {
        g.setColour (colours::ink);
        const auto beyond = juce::AffineTransform::translation (style.depth + style.shadow);
        g.fillPath (face, beyond);
        g.strokePath (face, outline, beyond);
    }

    g.setColour (colours::ink);

    for (int i = steps; i >= 0; --i)
        g.strokePath (face, outline, shifted ((float) i / (float) steps));

    // All ink strokes are down before the first fill, so ink remains only around the joined
    // silhouette and not between steps.
    g.setColour (style.extrusion);

    for (int i = steps; i >= 1; --i)
        g.fillPath (face, shifted ((float) i / (float) steps));

    // The face: glint colour under the face moved down-right, so a sliver shows at the upper-left.
    const auto bounds = face.getBounds();
    // The glint shows beside the final ink line, which covers a quarter of the outline inside the face.
    const float glintShown = style.glintWidth >= 0.0f ? style.glintWidth : std::max (1.2f, 0.028f * height);
    const float glintWidth = glintShown + 0.25f * style.outline;

    if (! style.glint.isTransparent())
    {
        g.setColour (style.glint);
        g.fillPath (face);
    }

    {
        Graphics::ScopedSaveState faceState (g);
        Path inner (face);
        inner.applyTransform (juce::AffineTransform::translation (style.glint.isTransparent() ? 0.0f : glintWidth,
                                                                  style.glint.isTransparent() ? 0.0f : glintWidth));
        // The two clips intersect, leaving the face minus a strip at its upper-left, where the
        // glint colour stays visible.
        g.reduceClipRegion (face);
        g.reduceClipRegion (inner);
        g.setColour (style.face);
        g.fillRect (bounds);

        // The split is taken from the whole title's bounds, so it is one level line across all
        // letters, even in a turned title.
        const float splitY = bounds.getY() + style.split * bounds.getHeight();
        const Rect lower (bounds.getX() - 2.0f, splitY, bounds.getWidth() + 4.0f, bounds.getBottom() - splitY + 2.0f);
        g.setColour (style.lowerFace);
        g.fillRect (lower);

        if (! style.lowerDots.isTransparent())
            UI::fillHalftoneRamp (g, lower, style.lowerDots, std::max (3.0f, 0.075f * height), std::max (1.0f, 0.03f * height), { 0.0f, 1.0f });
    }

    g.setColour (colours::ink);
    g.strokePath (face, juce::PathStrokeType (0.5f * style.outline, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

} // namespace Plonkwerk::Pictures
