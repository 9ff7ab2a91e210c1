#pragma once

// Helpers for tests that paint widgets and drawing routines into images and probe their pixels.
// When the environment variable PK_UI_IMAGE_DIR names a folder, every image passed to
// keepForReview is also saved there as a PNG named after the test, so a person can look.

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <functional>

namespace pktest
{

/** A transparent (or filled) ARGB software image of the size, painted by the function. */
inline juce::Image paintImage (int width, int height, const std::function<void (juce::Graphics&)>& paint,
                               juce::Colour background = juce::Colours::transparentBlack)
{
    juce::Image image (juce::Image::ARGB, std::max (1, width), std::max (1, height), true, juce::SoftwareImageType());
    juce::Graphics g (image);

    if (! background.isTransparent())
        g.fillAll (background);

    paint (g);
    return image;
}

/** The component's own paint (not its children) at its current size. */
inline juce::Image paintComponent (juce::Component& component, juce::Colour background = juce::Colours::transparentBlack)
{
    return paintImage (
        component.getWidth(), component.getHeight(), [&] (juce::Graphics& g) { component.paint (g); }, background);
}

/** The folder named by PK_UI_IMAGE_DIR, or an invalid file when it is not set. */
inline juce::File reviewFolder()
{
    const char* dir = std::getenv ("PK_UI_IMAGE_DIR");

    if (dir == nullptr || juce::String (dir).trim().isEmpty())
        return {};

    return juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (dir).trim());
}

/** Saves the image as <Suite>_<Test>_<label>.png in the review folder, when one is set. */
inline void keepForReview (const juce::Image& image, const juce::String& label)
{
    const auto folder = reviewFolder();

    if (folder == juce::File())
        return;

    juce::String name = "image";

    if (const auto* info = ::testing::UnitTest::GetInstance()->current_test_info())
        name = juce::String (info->test_suite_name()) + "_" + info->name();

    name = juce::File::createLegalFileName ((name + "_" + label).replaceCharacters ("/ ", "__"));
    folder.createDirectory();
    const auto file = folder.getChildFile (name + ".png");
    file.deleteFile();

    if (auto stream = file.createOutputStream())
        juce::PNGImageFormat().writeImageToStream (image, *stream);
}

/** Whether each channel (alpha included) is within the tolerance. */
inline bool coloursNear (juce::Colour a, juce::Colour b, int tolerance)
{
    return std::abs ((int) a.getAlpha() - (int) b.getAlpha()) <= tolerance
        && std::abs ((int) a.getRed() - (int) b.getRed()) <= tolerance
        && std::abs ((int) a.getGreen() - (int) b.getGreen()) <= tolerance
        && std::abs ((int) a.getBlue() - (int) b.getBlue()) <= tolerance;
}

inline juce::String argbText (juce::Colour c)
{
    return "0x" + juce::String::toHexString ((juce::int64) c.getARGB()).paddedLeft ('0', 8);
}

/** The pixel at (x, y) is the expected colour within the tolerance (per channel). */
inline ::testing::AssertionResult pixelIs (const juce::Image& image, int x, int y, juce::Colour expected, int tolerance = 6)
{
    if (! image.getBounds().contains (x, y))
        return ::testing::AssertionFailure() << "(" << x << ", " << y << ") lies outside the " << image.getWidth() << " x " << image.getHeight() << " image";

    const auto actual = image.getPixelAt (x, y);

    if (coloursNear (actual, expected, tolerance))
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << argbText (actual)
                                         << ", expected " << argbText (expected) << " within " << tolerance;
}

/** The pixel is not the colour (by more than the tolerance in some channel). */
inline ::testing::AssertionResult pixelIsNot (const juce::Image& image, int x, int y, juce::Colour unwanted, int tolerance = 6)
{
    const auto actual = image.getPixelAt (x, y);

    if (! coloursNear (actual, unwanted, tolerance))
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << argbText (actual) << ", which it should not be";
}

/** How many pixels of the area are the colour within the tolerance. */
inline int countPixels (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance = 6)
{
    int count = 0;
    const auto clipped = area.getIntersection (image.getBounds());
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);

    for (int y = clipped.getY(); y < clipped.getBottom(); ++y)
        for (int x = clipped.getX(); x < clipped.getRight(); ++x)
            if (coloursNear (data.getPixelColour (x, y), colour, tolerance))
                ++count;

    return count;
}

/** The bounds of the pixels that are not fully transparent (empty for a blank image). */
inline juce::Rectangle<int> paintedBounds (const juce::Image& image)
{
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    int left = image.getWidth(), top = image.getHeight(), right = -1, bottom = -1;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (data.getPixelColour (x, y).getAlpha() != 0)
            {
                left = std::min (left, x);
                right = std::max (right, x);
                top = std::min (top, y);
                bottom = std::max (bottom, y);
            }

    if (right < 0)
        return {};

    return { left, top, right - left + 1, bottom - top + 1 };
}

/** Whether two images have identical pixels. */
inline bool sameImage (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;

    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (da.getPixelColour (x, y) != db.getPixelColour (x, y))
                return false;

    return true;
}

/** Counts the repaint requests that reach a component: installed as its cached image, it is told
    of every repaint of the visible component. */
class RepaintCounter : public juce::CachedComponentImage
{
public:
    explicit RepaintCounter (juce::Component& c) : component (c)
    {
        component.setVisible (true);
        component.setCachedComponentImage (this); // the component owns it from here
        count = 0;                                // attaching repaints once
    }

    int count = 0;

    void paint (juce::Graphics& g) override { component.paint (g); }
    bool invalidateAll() override { return ++count, false; }
    bool invalidate (const juce::Rectangle<int>&) override { return ++count, false; }
    void releaseResources() override {}

private:
    juce::Component& component;
};

/** Attaches a counter to the component and returns it (owned by the component). */
inline RepaintCounter& countRepaints (juce::Component& component)
{
    return *new RepaintCounter (component);
}

} // namespace pktest
