#pragma once

// The close-up row on a real processor and edit controller, wired as the editor wires it (the
// controller's change notices refresh the row), at its page size, with the 300 ms gesture on a
// clock the test sets, and the knob gestures made with real mouse events on the sliders.

#include "EditFixture.h"
#include "MouseEvents.h"
#include "PaintedImages.h"

#include "ui/closeup/CloseUpRow.h"
#include "ui/look/ComicPalette.h"

#include <memory>

namespace pk::test
{

inline juce::String utf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}

struct CloseUpFixture : EditFixture
{
    ~CloseUpFixture() override { row.reset(); }

    /** A fresh controller on the Treatment with a row on it, nothing selected. */
    Plonkwerk::UI::CloseUpRow& rowOn (const pk::drop::Treatment& t)
    {
        row.reset();
        auto& c = editOn (t);
        makeRow();
        c.onChanged = [this] {
            ++changes;
            if (row != nullptr)
                row->refresh();
        };
        return *row;
    }

    /** A row on the controller as it stands (made by `edit()` or `editOn`). */
    Plonkwerk::UI::CloseUpRow& makeRow()
    {
        row = std::make_unique<Plonkwerk::UI::CloseUpRow> (edit(), processor);
        row->setClock ([this] { return nowMs; });
        row->setSize (1640, 170);
        return *row;
    }

    /** Selects on the controller; its change notice refreshes the row. */
    void select (Plonkwerk::UI::Selection s) { edit().select (s); }

    /** The block knob with the id ("level_db", "amount" ...), or null. */
    Plonkwerk::UI::CloseUpKnob* knob (const juce::String& id) const
    {
        for (const auto& k : row->getKnobs())
            if (juce::String (k.spec.id) == id)
                return k.slider.get();
        return nullptr;
    }

    /** One wheel notch on the slider at the test clock's time. */
    void wheel (juce::Slider& slider, float notch)
    {
        const auto centre = slider.getLocalBounds().getCentre().toFloat();
        slider.mouseWheelMove (pktest::mouseAt (slider, centre, {}, (juce::int64) nowMs), pktest::wheelBy (notch));
    }

    /** A press, a drag upwards in steps of `stepPixels` and the release. */
    void drag (juce::Slider& slider, int steps, float stepPixels, const std::function<void (int)>& duringStep = {})
    {
        const juce::Point<float> start (43.0f, 60.0f);
        auto t = (juce::int64) nowMs;
        slider.mouseDown (pktest::mouseAt (slider, start, pktest::leftButton(), t));
        auto at = start;
        for (int i = 0; i < steps; ++i)
        {
            at = at.translated (0.0f, -stepPixels);
            slider.mouseDrag (pktest::mouseAt (slider, at, pktest::leftButton(), t += 16, 1, start));
            if (duringStep)
                duringStep (i);
        }
        slider.mouseUp (pktest::mouseAt (slider, at, {}, t += 16, 1, start));
    }

    /** Lets the row's quiet time pass and fires its timer. */
    void letGestureEnd()
    {
        nowMs += Plonkwerk::UI::CloseUpRow::valueGestureMs + 1.0;
        row->timerCallback();
    }

    double nowMs = 1000.0;
    std::unique_ptr<Plonkwerk::UI::CloseUpRow> row;
};

/** A Treatment with a Blort of each kind given (whoosh from 0.5 to 1.5 s etc.). */
inline pk::drop::Treatment treatmentWithBlorts (std::initializer_list<pk::drop::BlortKind> kinds)
{
    auto t = emptyTreatment();
    double start = 0.5;
    for (auto kind : kinds)
    {
        t.sounds.push_back (blortAt (kind, start, start + 1.0));
        start += 0.25;
    }
    return t;
}

} // namespace pk::test
