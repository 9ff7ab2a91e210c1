/*
 * Draws an update notice as a coloured strip and turns mouse releases on it into callbacks.
 * setNotice stores the notice and runs layout, which works out the button and cross rectangles;
 * paint draws into them and releaseAt tests against them, so the drawn and the clickable areas
 * agree. An empty rectangle means that the part is absent. The rectangles depend on both notice
 * and size, so resized runs layout too.
 */
#include "NoticeBanner.h"

#include "ui/look/ComicFonts.h"
#include "ui/look/ComicPalette.h"

namespace Plonkwerk::UI
{

namespace
{
constexpr int actionWidth = 130, crossGap = 8;
constexpr float textHeight = 15.0f, actionTextHeight = 14.0f, crossWidth = 3.0f, crossInset = 0.28f;

juce::Colour fillFor (int kind)
{
    switch (kind)
    {
        case pk::notice::updateAvailableBanner: return ComicPalette::teal;
        case pk::notice::outOfDateBanner: return ComicPalette::red;
        default: return ComicPalette::yellow;
    }
}
}

NoticeBanner::NoticeBanner()
{
    setComponentID ("noticeBanner");
    setVisible (false);
}

void NoticeBanner::setNotice (const pk::notice::NoticeBannerState& state)
{
    if (state.kind == shown.kind && state.text == shown.text && state.url == shown.url && state.dismissable == shown.dismissable)
        return;

    shown = state;
    setVisible (shown.kind != pk::notice::noBanner);
    // A new url or dismissable flag changes the rectangles without any resize, so layout has to
    // run here as well.
    layout();
    repaint();
}

void NoticeBanner::resized()
{
    layout();
}

// Works from the right edge inwards, f being the width still free. At 400 by 40 with both parts, e
// is 30 and f 388: the cross takes x 364 to 394, f drops to 350, and the button takes x 226 to
// 356, 8 short of the cross.
void NoticeBanner::layout()
{
    const int e = juce::jmax (0, getHeight() - 10);
    int f = juce::jmax (0, getWidth() - 12);

    dismissRect = {};
    if (shown.dismissable)
    {
        const int s = juce::jmin (f, e);
        dismissRect = { f - s + 6, 5, s, e };
        f -= s;
        f -= juce::jmin (f, crossGap);
    }

    actionRect = {};
    if (shown.url.isNotEmpty())
    {
        // The cross has already taken its share, so in a narrow banner the button shrinks first;
        // at f 0 it is empty, neither drawn nor clickable.
        const int a = juce::jmin (f, actionWidth);
        actionRect = { f - a + 6, 5, a, e };
    }
}

void NoticeBanner::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    const bool outOfDate = shown.kind == pk::notice::outOfDateBanner;

    g.setColour (ComicPalette::ink);
    g.fillRect (0, 0, w, h);
    g.setColour (fillFor (shown.kind));
    g.fillRect (2, 2, w - 4, h - 4);

    const int right = (! actionRect.isEmpty() ? actionRect.getX() : ! dismissRect.isEmpty() ? dismissRect.getX()
                                                                                            : w - 14)
        - 10;
    // Keeps the text width from going negative when the banner is too narrow for the 14 pixel
    // margin.
    const int left = juce::jmin (right, 14);
    g.setColour (outOfDate ? ComicPalette::white : ComicPalette::ink);
    g.setFont (smallPrintFont (textHeight));
    g.drawFittedText (shown.text, left, 0, right - left, h, juce::Justification::centredLeft, 2, 0.85f);

    if (! actionRect.isEmpty())
    {
        g.setColour (ComicPalette::ink);
        g.fillRect (actionRect);
        g.setColour (outOfDate ? ComicPalette::yellow : ComicPalette::white);
        g.setFont (smallPrintFont (actionTextHeight));
        g.drawText (outOfDate ? "UPDATE" : "DOWNLOAD", actionRect, juce::Justification::centred, false);
    }

    if (! dismissRect.isEmpty())
    {
        const auto cross = dismissRect.toFloat().reduced (crossInset * (float) dismissRect.getHeight());
        g.setColour (outOfDate ? ComicPalette::white : ComicPalette::ink);
        g.drawLine (cross.getX(), cross.getY(), cross.getRight(), cross.getBottom(), crossWidth);
        g.drawLine (cross.getRight(), cross.getY(), cross.getX(), cross.getBottom(), crossWidth);
    }
}

void NoticeBanner::mouseUp (const juce::MouseEvent& event)
{
    releaseAt (event.getPosition(), event.mouseWasDraggedSinceMouseDown());
}

void NoticeBanner::releaseAt (juce::Point<int> point, bool wasDragged)
{
    if (wasDragged)
        return;

    if (! actionRect.isEmpty() && actionRect.contains (point))
    {
        if (onAction)
            onAction (shown.url);
    }
    else if (dismissRect.contains (point))
    {
        if (onDismiss)
            onDismiss();
    }
}

} // namespace Plonkwerk::UI
