// The drop strip's paint at its page size (1640 × 372) with a full drop (8 Zorps, 8 Blorts) over
// a 300-second stereo vocal at 48 kHz, and that vocal's overview, computed once per vocal. Times
// are per paint and per overview, on one core.

#include "ui/edit/DropEditController.h"
#include "ui/strip/DropStrip.h"
#include "ui/strip/VocalOverview.h"

#include "processor/PluginProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <memory>

using namespace Plonkwerk::UI;

namespace
{
constexpr double vocalRate = 48000.0;
constexpr double vocalSeconds = 300.0;

/** 300 s of a stereo voice-like signal: a tone under a syllable envelope, the right channel a
    little different. */
std::shared_ptr<Plonkwerk::VocalData> longStereoVocal()
{
    auto vocal = std::make_shared<Plonkwerk::VocalData>();
    const int frames = (int) (vocalRate * vocalSeconds);
    vocal->samples.setSize (2, frames);
    vocal->sampleRate = vocalRate;
    vocal->numChannels = 2;
    vocal->lengthSeconds = vocalSeconds;
    vocal->takeId = "bench";

    auto* left = vocal->samples.getWritePointer (0);
    auto* right = vocal->samples.getWritePointer (1);
    for (int i = 0; i < frames; ++i)
    {
        const double t = (double) i / vocalRate;
        const float envelope = (float) (0.5 + 0.5 * std::sin (2.0 * 3.14159265358979 * 3.1 * t));
        const float tone = (float) std::sin (2.0 * 3.14159265358979 * 180.0 * t);
        left[i] = 0.6f * envelope * tone;
        right[i] = 0.5f * envelope * tone;
    }
    return vocal;
}

std::shared_ptr<const Plonkwerk::VocalData> sharedVocal()
{
    static const auto vocal = longStereoVocal();
    return vocal;
}

/** A full drop: 8 Zorps of several stages and targets (one disabled), 8 Blorts over and under
    (a sample among them, one disabled, short one-shots with burst words, fades). */
pk::drop::Treatment fullDrop()
{
    using pk::drop::BlortKind;
    using pk::drop::BlortLane;
    using pk::drop::ZorpKind;
    using pk::drop::ZorpTarget;

    pk::drop::Treatment t;
    t.recipe = -1;

    const BlortKind kinds[] = { BlortKind::whoosh, BlortKind::reese, BlortKind::laser_shot, BlortKind::explosion,
                                BlortKind::impact, BlortKind::riser_sweep, BlortKind::downlifter, BlortKind::sample };
    for (int i = 0; i < 8; ++i)
    {
        auto b = pk::drop::makeSoundBlock (kinds[i], 2.0 + 7.0 * i, 2.0 + 7.0 * i + (i % 2 == 0 ? 1.5 : 6.0), 0.0f);
        b.lane = i % 3 == 0 ? BlortLane::under : BlortLane::over;
        b.fadeInSeconds = 0.3f;
        b.fadeOutSeconds = 0.5f;
        b.enabled = i != 5;
        if (kinds[i] == BlortKind::sample)
            b.samplePath = "samples/missing clap.wav";
        t.addBlort (b);
    }

    const ZorpKind zorps[] = { ZorpKind::polish, ZorpKind::pitch, ZorpKind::crush, ZorpKind::laser,
                               ZorpKind::stutter, ZorpKind::echo_throw, ZorpKind::reverb, ZorpKind::pump };
    for (int i = 0; i < 8; ++i)
    {
        auto z = pk::drop::makeEffectBlock (zorps[i]);
        z.spansVocal = i == 0;
        z.start = 1.0 + 6.0 * i;
        z.end = z.start + 9.0;
        z.enabled = i != 3;
        if (i == 6)
            z.target = ZorpTarget::blorts;
        if (i == 7)
        {
            z.target = ZorpTarget::blort;
            z.sound = 2;
        }
        t.addZorp (z);
    }
    t.syncBlortZorps();
    return t;
}

/** A processor holding the long vocal and the full drop, a controller and the strip at its page
    size, with a Blort selected so that its handles are drawn. */
struct StripScene
{
    StripScene()
    {
        // The device runs at the vocal's rate, so the copy the processor makes ahead of PLAY is
        // a plain copy and no resampling of 300 s shares the core with the paints.
        processor.deviceRate = vocalRate;
        processor.startTakeLoad ([] { return Plonkwerk::LoadResult { std::const_pointer_cast<Plonkwerk::VocalData> (sharedVocal()), {} }; });
        const auto end = juce::Time::getMillisecondCounter() + 30000;
        while (processor.loadsInFlight.load() > 0 && juce::Time::getMillisecondCounter() < end)
        {
            processor.tick();
            juce::Thread::yield();
        }
        processor.setTreatment (fullDrop(), false);

        // Only the painting is measured: nothing else of the processor runs meanwhile.
        processor.stopPlayback();
        while (processor.getWorkerPool().getNumJobs() > 0 && juce::Time::getMillisecondCounter() < end)
        {
            processor.tick();
            juce::Thread::yield();
        }

        controller = std::make_unique<DropEditController> (processor);
        strip = std::make_unique<DropStrip> (*controller, processor);
        strip->setSize (1640, 372);
        controller->select (Selection::blort (1));
        strip->refreshStrip();
        processor.playing = true;
        processor.playheadSeconds = 12.0f;
    }

    ~StripScene()
    {
        processor.playing = false;
        strip.reset();
        controller.reset();
    }

    PlonkwerkAudioProcessor processor;
    std::unique_ptr<DropEditController> controller;
    std::unique_ptr<DropStrip> strip;
};

void BM_DropStripPaint (benchmark::State& state)
{
    StripScene scene;
    if (scene.processor.getVocal() == nullptr)
    {
        state.SkipWithError ("the vocal did not load");
        return;
    }
    if (scene.processor.getWorkerPool().getNumJobs() > 0)
    {
        state.SkipWithError ("the processor's jobs did not finish");
        return;
    }

    juce::Image image (juce::Image::ARGB, 1640, 372, true, juce::SoftwareImageType());
    for (auto _ : state)
    {
        juce::Graphics g (image);
        scene.strip->paint (g);
        benchmark::DoNotOptimize (image.getPixelData());
    }
    state.counters["px/s"] = scene.strip->getPixelsPerSecond();
}
BENCHMARK (BM_DropStripPaint)->Unit (benchmark::kMillisecond);

void BM_DropStripOverview (benchmark::State& state)
{
    const auto vocal = sharedVocal();
    for (auto _ : state)
    {
        auto overview = makeVocalOverview (vocal->samples);
        benchmark::DoNotOptimize (overview.columns.data());
    }
}
BENCHMARK (BM_DropStripOverview)->Unit (benchmark::kMillisecond);
} // namespace
