#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace Plonkwerk::UI
{

/** The dark strip along the bottom of the page with the OPEN PROJECT, SAVE PROJECT, SOUND PACKS
    and help ("?") buttons. It draws its own buttons and reports clicks through the hooks. */
class FooterStrip : public juce::Component
{
public:
    FooterStrip();

    std::function<void()> onOpen, onSave, onPacks, onHelp;

    /** OPEN PROJECT and SAVE PROJECT work and are drawn at full strength; repaints on a change. */
    void setProjectEnabled (bool enabled);
    /** Whether SOUND PACKS shows and whether it works; repaints when either changed. */
    void setPacks (bool visible, bool enabled);

    bool isProjectEnabled() const noexcept { return projectEnabled; }
    bool arePacksVisible() const noexcept { return packsVisible; }
    bool arePacksEnabled() const noexcept { return packsEnabled; }

    /** A button's rectangle at the strip's current size, by its id "help", "save", "open" or
        "packs" (empty while SOUND PACKS is hidden, and for any other id). */
    juce::Rectangle<int> buttonBounds (const juce::String& id) const;

    void paint (juce::Graphics& g) override;
    void mouseUp (const juce::MouseEvent& event) override;

    /** What a mouse release at the point does (mouseUp passes its position and whether the press
        turned into a drag; a drag clicks nothing). */
    void releaseAt (juce::Point<int> point, bool wasDragged);

private:
    struct Button
    {
        const char* id;
        const char* text;
        juce::Rectangle<int> bounds;
        bool enabled;
        std::function<void()> FooterStrip::*hook;
    };

    /** The four buttons, recomputed from the current size, in the order help, save, open, packs. */
    std::array<Button, 4> buttons() const;

    bool projectEnabled = true;
    bool packsVisible = false;
    bool packsEnabled = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FooterStrip)
};

} // namespace Plonkwerk::UI
