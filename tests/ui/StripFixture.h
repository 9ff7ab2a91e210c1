#pragma once

// A drop strip on a real processor and edit controller, driven by synthetic mouse and wheel
// events the way JUCE delivers them, with the controller's change callback wired to the strip as
// the editor wires it.

#include "EditFixture.h"
#include "PaintedImages.h"

#include "ui/strip/DropStrip.h"

#include <memory>
#include <vector>

namespace pk::test
{

using Plonkwerk::UI::DropStrip;
using Plonkwerk::UI::PlacedBlock;
using Plonkwerk::UI::Selection;
using Plonkwerk::UI::StripLane;

inline const juce::ModifierKeys leftButton { juce::ModifierKeys::leftButtonModifier };
inline const juce::ModifierKeys rightButton { juce::ModifierKeys::rightButtonModifier };
inline const juce::ModifierKeys leftWithAlt { juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier };
inline const juce::ModifierKeys ctrlKey { juce::ModifierKeys::ctrlModifier };
inline const juce::ModifierKeys shiftKey { juce::ModifierKeys::shiftModifier };
inline const juce::ModifierKeys noKeys {};

/** One wheel notch as JUCE reports it on this platform. */
inline constexpr float notch = Plonkwerk::UI::wheelStepDelta;

/** Records the areas a component asks to repaint while it is visible. */
class RepaintRecorder : public juce::CachedComponentImage
{
public:
    explicit RepaintRecorder (juce::Component& c) : component (c)
    {
        component.setVisible (true);
        component.setCachedComponentImage (this); // the component owns it from here
        areas.clear();
        whole = 0;
    }

    std::vector<juce::Rectangle<int>> areas;
    int whole = 0;

    void clear()
    {
        areas.clear();
        whole = 0;
    }

    void paint (juce::Graphics& g) override { component.paint (g); }
    bool invalidateAll() override { return ++whole, false; }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        if (area == component.getLocalBounds())
            ++whole;
        else
            areas.push_back (area);
        return false;
    }
    void releaseResources() override {}

private:
    juce::Component& component;
};

struct StripFixture : EditFixture
{
    /** A strip of the size on a controller made afresh on the Treatment. 658 px gives a lane 550
        px wide, so that a drop within -1 .. 4 s fits at exactly 100 px/s from -1.25 s. */
    DropStrip& stripOn (const pk::drop::Treatment& t, int width = 658, int height = 372)
    {
        strip.reset();
        auto& c = editOn (t);
        strip = std::make_unique<DropStrip> (c, processor);
        c.onChanged = [this] {
            ++changes;
            if (strip != nullptr)
                strip->refreshStrip();
        };
        strip->setSize (width, height);
        return *strip;
    }

    ~StripFixture() override
    {
        strip.reset(); // before the controller, as in the editor
    }

    juce::MouseEvent event (juce::Point<float> p, juce::ModifierKeys mods) const
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p, mods,
                                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                 juce::MouseInputSource::defaultTiltY, strip.get(), strip.get(), now, pressedAt, now, 1, false);
    }

    void press (juce::Point<float> p, juce::ModifierKeys mods = leftButton)
    {
        pressedAt = p;
        strip->mouseDown (event (p, mods));
    }
    void dragTo (juce::Point<float> p, juce::ModifierKeys mods = leftButton) { strip->mouseDrag (event (p, mods)); }
    void release (juce::Point<float> p, juce::ModifierKeys mods = leftButton) { strip->mouseUp (event (p, mods.withoutMouseButtons())); }
    void moveTo (juce::Point<float> p) { strip->mouseMove (event (p, noKeys)); }

    /** Press, drag by the offset (in steps of at most 1 px horizontally), release. */
    void dragBy (juce::Point<float> from, juce::Point<float> offset, juce::ModifierKeys mods = leftButton)
    {
        press (from, mods);
        dragTo (from + offset, mods);
        release (from + offset, mods);
    }

    void wheel (juce::Point<float> p, float dx, float dy, juce::ModifierKeys mods = noKeys)
    {
        juce::MouseWheelDetails details {};
        details.deltaX = dx;
        details.deltaY = dy;
        strip->mouseWheelMove (event (p, mods), details);
    }

    const PlacedBlock& placedOf (Selection s)
    {
        const auto* block = strip->findPlaced (s);
        EXPECT_NE (block, nullptr);
        static const PlacedBlock none {};
        return block != nullptr ? *block : none;
    }

    juce::Rectangle<float> boundsOf (Selection s) { return placedOf (s).bounds; }

    juce::Image paintStrip() { return pktest::paintComponent (*strip); }

    std::unique_ptr<DropStrip> strip;
    juce::Point<float> pressedAt;
};

} // namespace pk::test
