#include "ui/widgets/SplashPanel.h"

#include "ui/look/ComicPalette.h"
#include "ui/widgets/PictureDecoding.h"

#include <vector>

namespace Plonkwerk::UI
{
namespace
{
/** One output position of a bilinear resampling: the two source samples and the second's weight
    out of 256. */
struct Tap
{
    int first, second, weight;
};

/** Where each of `count` output pixels samples a source `length` pixels long: pixel centres are
    mapped onto pixel centres, the ends held at the edge. */
std::vector<Tap> bilinearTaps (int length, int count)
{
    std::vector<Tap> taps ((size_t) count);
    const double ratio = (double) length / (double) count;

    for (int i = 0; i < count; ++i)
    {
        const double at = juce::jlimit (0.0, (double) (length - 1), ((double) i + 0.5) * ratio - 0.5);
        const int first = (int) at;
        taps[(size_t) i] = { first, std::min (first + 1, length - 1), juce::roundToInt ((at - first) * 256.0) };
    }

    return taps;
}

/** The source area of the picture scaled to width × height by bilinear filtering (the look of
    JUCE's medium resampling quality), in the picture's pixel format. Each byte of a pixel is
    filtered on its own, which is exact for RGB and for premultiplied ARGB alike. It runs in two
    passes over whole rows (blend two source rows, then the columns), a fraction of the cost of a
    transformed image fill. */
juce::Image scaledBand (juce::Image picture, juce::Rectangle<int> source, int width, int height)
{
    source = source.getIntersection (picture.getBounds());

    if (source.isEmpty() || width <= 0 || height <= 0)
        return {};

    juce::Image band (picture.getFormat(), width, height, false, juce::SoftwareImageType());
    const juce::Image::BitmapData from (picture, source.getX(), source.getY(), source.getWidth(), source.getHeight(), juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData to (band, juce::Image::BitmapData::writeOnly);
    const int bytes = from.pixelStride;

    if (to.pixelStride != bytes)
        return picture.getClippedImage (source).rescaled (width, height, juce::Graphics::mediumResamplingQuality);

    const auto rows = bilinearTaps (source.getHeight(), height);
    const auto columns = bilinearTaps (source.getWidth(), width);
    std::vector<int> blended ((size_t) (source.getWidth() * bytes)); // two source rows, weighted out of 256

    for (int y = 0; y < height; ++y)
    {
        const auto& r = rows[(size_t) y];
        const auto* upper = from.getLinePointer (r.first);
        const auto* lower = from.getLinePointer (r.second);

        for (size_t i = 0; i < blended.size(); ++i)
            blended[i] = upper[i] * (256 - r.weight) + lower[i] * r.weight;

        auto* out = to.getLinePointer (y);

        for (int x = 0; x < width; ++x, out += bytes)
        {
            const auto& c = columns[(size_t) x];
            const int* left = blended.data() + c.first * bytes;
            const int* right = blended.data() + c.second * bytes;

            for (int k = 0; k < bytes; ++k)
                out[k] = (juce::uint8) ((left[k] * (256 - c.weight) + right[k] * c.weight + 32768) >> 16);
        }
    }

    return band;
}
} // namespace

SplashPanel::SplashPanel (const void* bannerData, size_t bannerSize)
    : banner (decodeEmbeddedPicture (bannerData, bannerSize))
{
    setInterceptsMouseClicks (false, false);
    setComponentID ("splash");
    caption.setComponentID ("captionTag");
    lastText = defaultCaption();
    caption.setText (lastText, {}, false);
}

juce::String SplashPanel::defaultCaption()
{
    return juce::String::fromUTF8 ("MEANWHILE, IN THE BOOTH\xe2\x80\xa6");
}

void SplashPanel::setCaption (const juce::String& text, const juce::String& secondLine, bool alert)
{
    const auto shown = text.isEmpty() ? defaultCaption() : text;

    if (shown == lastText && secondLine == lastSecondLine && alert == lastAlert)
        return;

    lastText = shown;
    lastSecondLine = secondLine;
    lastAlert = alert;
    caption.setText (shown, secondLine, alert);
}

void SplashPanel::setDragHint (bool shouldShowHint)
{
    if (dragHint == shouldShowHint)
        return;

    dragHint = shouldShowHint;
    repaint();
}

juce::Rectangle<int> SplashPanel::innerArea() const
{
    return { 3, 3, std::max (0, getWidth() - 6), std::max (0, getHeight() - 6) };
}

juce::Rectangle<int> SplashPanel::bannerSourceArea() const
{
    const auto inner = innerArea();

    if (! banner.isValid() || inner.isEmpty())
        return {};

    const int iw = banner.getWidth(), ih = banner.getHeight();
    const int sh = std::min (ih, juce::roundToInt ((double) inner.getHeight() * iw / inner.getWidth()));
    int sy = (216 - sh) / 2 + 28;

    if (sy < 0)
        sy = 0;

    sy = std::min (sy, ih - sh);
    return { 0, sy, iw, sh };
}

void SplashPanel::drawBanner (juce::Graphics& g, juce::Rectangle<int> inner, juce::Rectangle<int> source)
{
    // The band of the banner is scaled once to the device pixels it covers and then blitted, so a
    // repaint costs a copy instead of a resampling of the whole picture.
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const int pixelWidth = juce::roundToInt ((float) inner.getWidth() * scale);
    const int pixelHeight = juce::roundToInt ((float) inner.getHeight() * scale);

    if (! (scale > 0.0f) || pixelWidth <= 0 || pixelHeight <= 0 || pixelWidth > maxBandPixels || pixelHeight > maxBandPixels)
    {
        g.drawImage (banner, inner.getX(), inner.getY(), inner.getWidth(), inner.getHeight(),
                     source.getX(), source.getY(), source.getWidth(), source.getHeight());
        return;
    }

    if (band.getWidth() != pixelWidth || band.getHeight() != pixelHeight || bandSource != source)
    {
        band = scaledBand (banner, source, pixelWidth, pixelHeight);
        bandSource = source;
    }

    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality); // a blit, at most half a pixel off
    g.drawImageTransformed (band, juce::AffineTransform::scale ((float) inner.getWidth() / (float) pixelWidth, (float) inner.getHeight() / (float) pixelHeight).translated ((float) inner.getX(), (float) inner.getY()));
}

void SplashPanel::paint (juce::Graphics& g)
{
    const auto inner = innerArea();
    {
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (inner);
        g.setColour (ComicPalette::ink);
        g.fillRect (inner);

        if (const auto source = bannerSourceArea(); ! source.isEmpty())
            drawBanner (g, inner, source);

        if (dragHint)
        {
            g.setColour (ComicPalette::teal);
            g.drawRect (getLocalBounds().toFloat().reduced (6.0f), 6.0f);
        }
    }

    g.setColour (ComicPalette::ink);
    g.drawRect (getLocalBounds().toFloat(), 6.0f);
}

} // namespace Plonkwerk::UI
