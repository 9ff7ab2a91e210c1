#include "ui/widgets/SplashPanel.h"

#include "ui/look/ComicPalette.h"
#include "ui/widgets/PictureDecoding.h"

namespace Plonkwerk::UI
{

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
        band = banner.getClippedImage (source).rescaled (pixelWidth, pixelHeight, juce::Graphics::mediumResamplingQuality);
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
