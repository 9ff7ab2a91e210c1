#pragma once

// A real processor with an edit controller on it, driven the way the editor drives it: edits on
// the controller, the gesture handover by calling its timerCallback, loads by the processor's
// tick (bounded waits), and a count of the controller's change notifications.

#include "AudioFixtures.h"

#include "ui/edit/DropEditController.h"

#include "document/PresetTable.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace pk::test
{

constexpr double infinity = std::numeric_limits<double>::infinity();
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr float infinityF = std::numeric_limits<float>::infinity();
constexpr float notANumberF = std::numeric_limits<float>::quiet_NaN();

inline pk::drop::DropDocument documentOf (PlonkwerkAudioProcessor& p)
{
    const juce::ScopedLock sl (p.documentLock);
    return p.document;
}

/** A Zorp of the kind on the vocal between the times (or spanning it). */
inline pk::drop::EffectBlock zorpAt (pk::drop::ZorpKind kind, double start, double end, bool spans = false)
{
    auto z = pk::drop::makeEffectBlock (kind);
    z.start = start;
    z.end = end;
    z.spansVocal = spans;
    return z;
}

/** A Zorp on Blort `blort`. */
inline pk::drop::EffectBlock zorpOnBlort (pk::drop::ZorpKind kind, int blort)
{
    auto z = pk::drop::makeEffectBlock (kind);
    z.spansVocal = false;
    z.target = pk::drop::ZorpTarget::blort;
    z.sound = blort;
    return z;
}

inline pk::drop::SoundBlock blortAt (pk::drop::BlortKind kind, double start, double end)
{
    auto b = pk::drop::makeSoundBlock (kind, start, end, 0.0f);
    b.stretch = pk::drop::StretchMode::tape;
    return b;
}

/** A Treatment without a recipe and without blocks. */
inline pk::drop::Treatment emptyTreatment()
{
    pk::drop::Treatment t;
    t.recipe = -1;
    return t;
}

struct EditFixture : ::testing::Test
{
    EditFixture() { processor.setTreatment (emptyTreatment(), false); }

    /** The controller, made on first use so a test can set the document up first. */
    Plonkwerk::UI::DropEditController& edit()
    {
        if (controller == nullptr)
        {
            controller = std::make_unique<Plonkwerk::UI::DropEditController> (processor);
            controller->onChanged = [this] { ++changes; };
        }
        return *controller;
    }

    /** Puts the Treatment into the document and makes a fresh controller on it. */
    Plonkwerk::UI::DropEditController& editOn (const pk::drop::Treatment& t)
    {
        controller.reset();
        processor.setTreatment (t, false);
        auto& c = edit();
        changes = 0;
        return c;
    }

    /** Loads a vocal of the length (8 kHz, mono) and waits for it, within 10 s. */
    void loadVocalOf (double seconds, const juce::String& name = "voice.wav")
    {
        const auto file = writeVoice (scratch.file (name), seconds);
        ASSERT_TRUE (loadVocal (processor, file));
        ASSERT_NE (processor.getVocal(), nullptr);
    }

    /** Lets the pool finish the renders in flight and takes their results, within 10 s. */
    void settleRenders()
    {
        ASSERT_TRUE (tickUntil (processor, [this] { return ! processor.isRenderPending(); }));
    }

    pk::drop::Treatment document() { return documentOf (processor).treatment; }

    ScratchFolder scratch;
    PlonkwerkAudioProcessor processor;
    std::unique_ptr<Plonkwerk::UI::DropEditController> controller;
    int changes = 0;
};

} // namespace pk::test
