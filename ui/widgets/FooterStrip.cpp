/*
 * Draws a row of outlined buttons and runs the matching hook when one is clicked. buttons() works
 * the row out afresh from the size and the stored flags, and paint, buttonBounds and releaseAt
 * each read it, so what is drawn and what can be clicked agree. The setters only store flags and
 * repaint on a change.
 */
#include "FooterStrip.h"

#include "ui/look/ComicFonts.h"

namespace Plonkwerk::UI
{

namespace
{
const juce::Colour stripColour { 0xff0d0d0d };
constexpr juce::uint8 enabledAlpha = 0xcc, disabledAlpha = 0x4c;
constexpr int buttonHeight = 34;
constexpr float cornerSize = 4.0f, outlineWidth = 2.0f, textHeight = 18.0f;

// Indexes into FooterStrip::buttons(), which lists them in the order clicks are tested.
enum
{
    helpIndex,
    openIndex,
    saveIndex,
    packsIndex
};
// Has to name each index once: a button left out would not be drawn yet would still take clicks.
constexpr std::array<int, 4> paintOrder { packsIndex, openIndex, saveIndex, helpIndex };
}

FooterStrip::FooterStrip()
{
    // Holds because paint first fills the whole strip with an opaque colour.
    setOpaque (true);
}

void FooterStrip::setProjectEnabled (bool enabled)
{
    if (projectEnabled == enabled)
        return;
    projectEnabled = enabled;
    repaint();
}

void FooterStrip::setPacks (bool visible, bool enabled)
{
    if (packsVisible == visible && packsEnabled == enabled)
        return;
    packsVisible = visible;
    packsEnabled = enabled;
    repaint();
}

std::array<FooterStrip::Button, 4> FooterStrip::buttons() const
{
    const int w = getWidth();
    const int y = (getHeight() - buttonHeight) / 2;
    // Positions count from the right edge: at 1000 px wide, packs starts at 134, open at 336, save
    // at 538 and help at 938. Hidden packs gets an empty rectangle, which paint skips and which
    // contains no point.
    return { {
        { "help", "?", { w - 62, y, 50, buttonHeight }, true, &FooterStrip::onHelp },
        { "open", "OPEN PROJECT", { w - 664, y, 190, buttonHeight }, projectEnabled, &FooterStrip::onOpen },
        { "save", "SAVE PROJECT", { w - 462, y, 190, buttonHeight }, projectEnabled, &FooterStrip::onSave },
        { "packs", "SOUND PACKS", packsVisible ? juce::Rectangle<int> (w - 866, y, 190, buttonHeight) : juce::Rectangle<int>(), packsEnabled, &FooterStrip::onPacks },
    } };
}

juce::Rectangle<int> FooterStrip::buttonBounds (const juce::String& id) const
{
    for (const auto& button : buttons())
        if (id == button.id)
            return button.bounds;
    return {};
}

void FooterStrip::paint (juce::Graphics& g)
{
    g.fillAll (stripColour);
    const auto all = buttons();
    g.setFont (smallPrintFont (textHeight));
    for (const int index : paintOrder)
    {
        const auto& button = all[(size_t) index];
        if (button.bounds.isEmpty())
            continue;
        g.setColour (juce::Colours::white.withAlpha (button.enabled ? enabledAlpha : disabledAlpha));
        g.drawRoundedRectangle (button.bounds.toFloat(), cornerSize, outlineWidth);
        g.drawText (button.text, button.bounds, juce::Justification::centred, false);
    }
}

void FooterStrip::mouseUp (const juce::MouseEvent& event)
{
    releaseAt (event.getPosition(), event.mouseWasDraggedSinceMouseDown());
}

void FooterStrip::releaseAt (juce::Point<int> point, bool wasDragged)
{
    if (wasDragged)
        return;

    for (const auto& button : buttons())
    {
        if (! button.bounds.contains (point) || ! button.enabled)
            continue;
        // A hook may be unset, and then the click does nothing.
        if (const auto& hook = this->*button.hook)
            hook();
        return;
    }
}

} // namespace Plonkwerk::UI
