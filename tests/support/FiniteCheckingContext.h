/*
 * Sits between juce::Graphics and a software renderer to catch NaN and infinite values on their
 * way into the painting. Apart from isVectorDevice, the overrides hand their call to the inner
 * renderer, which keeps the clip, the saved states and the font. Floating-point arguments first
 * pass through the check overloads, which break points, rectangles, transforms and paths down to
 * single floats. A bad float puts the name of the call into `problems`, which a test reads after
 * painting, along with `drawCalls`.
 */
#pragma once

// A graphics context for tests that paints into an image like JUCE's software renderer and
// records every call that reaches it with a coordinate, size, transform or path that is not
// finite. Paint code under test draws through a juce::Graphics made on it.

#include <juce_graphics/juce_graphics.h>

#include <cmath>

namespace pktest
{

class FiniteCheckingContext : public juce::LowLevelGraphicsContext
{
public:
    // A juce::Image shares its pixels between copies, so the painting lands in the caller's image.
    explicit FiniteCheckingContext (const juce::Image& image) : inner (image) {}

    /** The calls that carried non-finite values, e.g. "fillPath". */
    juce::StringArray problems;
    /** How many drawing calls reached the context. */
    int drawCalls = 0;

    bool isVectorDevice() const override { return false; }
    void setOrigin (juce::Point<int> o) override { inner.setOrigin (o); }
    // The comma makes the check run first. The call is forwarded whatever the check finds, so a
    // bad value is recorded but does not stop the painting.
    void addTransform (const juce::AffineTransform& t) override { check (t, "addTransform"), inner.addTransform (t); }
    float getPhysicalPixelScaleFactor() override { return inner.getPhysicalPixelScaleFactor(); }
    // Integer rectangles cannot hold NaN or infinity, so these calls are passed on unchecked.
    bool clipToRectangle (const juce::Rectangle<int>& r) override { return inner.clipToRectangle (r); }
    bool clipToRectangleList (const juce::RectangleList<int>& r) override { return inner.clipToRectangleList (r); }
    void excludeClipRectangle (const juce::Rectangle<int>& r) override { inner.excludeClipRectangle (r); }

    void clipToPath (const juce::Path& p, const juce::AffineTransform& t) override
    {
        check (p, "clipToPath");
        check (t, "clipToPath");
        inner.clipToPath (p, t);
    }

    void clipToImageAlpha (const juce::Image& i, const juce::AffineTransform& t) override
    {
        check (t, "clipToImageAlpha");
        inner.clipToImageAlpha (i, t);
    }

    bool clipRegionIntersects (const juce::Rectangle<int>& r) override { return inner.clipRegionIntersects (r); }
    juce::Rectangle<int> getClipBounds() const override { return inner.getClipBounds(); }
    bool isClipEmpty() const override { return inner.isClipEmpty(); }
    void saveState() override { inner.saveState(); }
    void restoreState() override { inner.restoreState(); }
    void beginTransparencyLayer (float opacity) override { check (opacity, "beginTransparencyLayer"), inner.beginTransparencyLayer (opacity); }
    void endTransparencyLayer() override { inner.endTransparencyLayer(); }

    void setFill (const juce::FillType& f) override
    {
        check (f.transform, "setFill");

        // Only a gradient fill has a gradient object, so its end points may be read only inside
        // this test.
        if (f.isGradient())
        {
            check (f.gradient->point1, "setFill");
            check (f.gradient->point2, "setFill");
        }

        inner.setFill (f);
    }

    void setOpacity (float o) override { check (o, "setOpacity"), inner.setOpacity (o); }
    void setInterpolationQuality (juce::Graphics::ResamplingQuality q) override { inner.setInterpolationQuality (q); }

    // Counted as drawing but not checked, since its coordinates are integers; the float overload
    // below does both.
    void fillRect (const juce::Rectangle<int>& r, bool replace) override { ++drawCalls, inner.fillRect (r, replace); }

    void fillRect (const juce::Rectangle<float>& r) override
    {
        ++drawCalls;
        check (r, "fillRect");
        inner.fillRect (r);
    }

    void fillRectList (const juce::RectangleList<float>& list) override
    {
        // A list counts as one call however many rectangles it holds, even none.
        ++drawCalls;

        for (const auto& r : list)
            check (r, "fillRectList");

        inner.fillRectList (list);
    }

    void fillPath (const juce::Path& p, const juce::AffineTransform& t) override
    {
        ++drawCalls;
        // Path and transform are checked as given, before the renderer combines them. Both report
        // under the same name, so a call with both bad still leaves one entry.
        check (p, "fillPath");
        check (t, "fillPath");
        inner.fillPath (p, t);
    }

    void drawImage (const juce::Image& i, const juce::AffineTransform& t) override
    {
        ++drawCalls;
        // Only the transform can be non-finite here, as an image's own size is in whole pixels.
        check (t, "drawImage");
        inner.drawImage (i, t);
    }

    void drawLine (const juce::Line<float>& l) override
    {
        ++drawCalls;
        check (l.getStart(), "drawLine");
        check (l.getEnd(), "drawLine");
        inner.drawLine (l);
    }

    // Setting a font is not counted as drawing; of the font, only the height is checked.
    void setFont (const juce::Font& f) override { check (f.getHeight(), "setFont"), inner.setFont (f); }
    const juce::Font& getFont() override { return inner.getFont(); }

    void drawGlyph (int glyph, const juce::AffineTransform& t) override
    {
        ++drawCalls;
        check (t, "drawGlyph");
        inner.drawGlyph (glyph, t);
    }

private:
    juce::LowLevelGraphicsSoftwareRenderer inner;

    // The other overloads end here. Each name is kept once, so fifty bad fillPath calls leave a
    // single "fillPath": `problems` tells which calls were affected, not how often.
    void check (float v, const char* what)
    {
        if (! std::isfinite (v))
            problems.addIfNotAlreadyThere (what);
    }

    void check (juce::Point<float> p, const char* what) { check (p.x, what), check (p.y, what); }

    void check (const juce::Rectangle<float>& r, const char* what)
    {
        // Position and size are checked separately, because an infinite width can go with a
        // perfectly finite x.
        check (r.getX(), what), check (r.getY(), what), check (r.getWidth(), what), check (r.getHeight(), what);
    }

    void check (const juce::AffineTransform& t, const char* what)
    {
        // All six coefficients matter: a NaN in a plain translation shows up only in mat02 or
        // mat12, while the scale and shear parts stay finite.
        for (float v : { t.mat00, t.mat01, t.mat02, t.mat10, t.mat11, t.mat12 })
            check (v, what);
    }

    void check (const juce::Path& p, const char* what)
    {
        // Walks the stored elements instead of the path's bounds, so each bad point is met itself.
        for (juce::Path::Iterator i (p); i.next();)
        {
            check (juce::Point<float> (i.x1, i.y1), what);

            // How many points are valid depends on the element: a line has one, a quadratic curve
            // two (control and end), a cubic three. The later fields are read only for elements
            // that set them, so leftover values are not taken for part of the path.
            if (i.elementType == juce::Path::Iterator::quadraticTo || i.elementType == juce::Path::Iterator::cubicTo)
                check (juce::Point<float> (i.x2, i.y2), what);

            if (i.elementType == juce::Path::Iterator::cubicTo)
                check (juce::Point<float> (i.x3, i.y3), what);
        }
    }
};

} // namespace pktest
