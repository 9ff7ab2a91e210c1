// The editor page: one tick of its 33 ms timer when nothing has changed, and a full paint of the
// whole page into an image at the window scales 0.5 and 1.0 (a repaint of every region, the
// background's buffered image already made; and a first paint of a page just made). The page
// holds a 3 s vocal and the first preset, chapter 2 (the preset cards with their pictures); one
// tick also keeps a full palette in step.
// Times are per tick and per paint, on one core.

#include "ui/editor/PluginEditor.h"

#include "processor/PluginProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <memory>

namespace
{
/** A processor prepared at 48 kHz with a 3 s stereo vocal, its clock set by the benchmark. */
struct BenchPage
{
    explicit BenchPage (float scale)
    {
        processor.clockHook = [this] { return nowMs; };
        processor.prepareToPlay (48000.0, 512);
        processor.editorScale = scale;

        auto vocal = std::make_shared<Plonkwerk::VocalData>();
        const int frames = 3 * 48000;
        vocal->samples.setSize (2, frames);
        for (int i = 0; i < frames; ++i)
        {
            const float s = 0.3f * (float) std::sin (0.05 * i) * (float) (0.5 + 0.5 * std::sin (0.0004 * i));
            vocal->samples.setSample (0, i, s);
            vocal->samples.setSample (1, i, s);
        }
        vocal->sampleRate = 48000.0;
        vocal->numChannels = 2;
        vocal->lengthSeconds = 3.0;
        vocal->takeId = "bench";
        vocal->takeName = "Bench take";
        processor.startTakeLoad ([vocal] { return Plonkwerk::LoadResult { vocal, {} }; });
        const auto end = juce::Time::getMillisecondCounter() + 10000;
        while (processor.loadsInFlight.load() > 0 && juce::Time::getMillisecondCounter() < end)
        {
            processor.tick();
            juce::Thread::yield();
        }
        processor.consumeTakeReadyToName(); // no name dialog on the page
        editor = std::make_unique<PlonkwerkAudioProcessorEditor> (processor);
        for (int i = 0; i < 30; ++i)
            tick();
    }

    void tick()
    {
        nowMs += 33.0;
        editor->timerCallback();
    }

    juce::Image paint()
    {
        juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true, juce::SoftwareImageType());
        juce::Graphics g (image);
        editor->paintEntireComponent (g, false);
        return image;
    }

    double nowMs = 1.0e6;
    PlonkwerkAudioProcessor processor;
    std::unique_ptr<PlonkwerkAudioProcessorEditor> editor;
};

void BM_EditorTickNothingChanged (benchmark::State& state)
{
    BenchPage page (0.5f);
    for (auto _ : state)
        page.tick();
}
BENCHMARK (BM_EditorTickNothingChanged)->Unit (benchmark::kMicrosecond);

// The same tick with a full palette to keep in step: eight Zorps (three on the selected Blort),
// eight Blorts, the Zorps chapter open, so every tile and burst is looked at and some are lit.
void BM_EditorTickFullPalette (benchmark::State& state)
{
    BenchPage page (0.5f);
    auto& controller = page.editor->getController();
    controller.clearAll();
    for (int k = 0; k < 7; ++k)
        controller.addBlort ((pk::drop::BlortKind) k, {});
    controller.addBlort (pk::drop::BlortKind::whoosh, {});
    controller.select (Plonkwerk::UI::Selection::none());
    for (int z = 0; z < 5; ++z)
        controller.addEffect ((pk::drop::ZorpKind) z);
    controller.select (Plonkwerk::UI::Selection::blort (2));
    for (int z = 5; z < 8; ++z)
        controller.addEffect ((pk::drop::ZorpKind) z);
    page.editor->showChapter (Plonkwerk::UI::zorpsChapter);
    for (int i = 0; i < 30; ++i)
        page.tick();
    for (auto _ : state)
        page.tick();
}
BENCHMARK (BM_EditorTickFullPalette)->Unit (benchmark::kMicrosecond);

void BM_EditorFullPaint (benchmark::State& state)
{
    BenchPage page ((float) state.range (0) / 100.0f);
    page.paint(); // the background's buffered image
    for (auto _ : state)
        benchmark::DoNotOptimize (page.paint());
    state.SetLabel ("scale " + std::to_string ((double) state.range (0) / 100.0).substr (0, 3));
}
BENCHMARK (BM_EditorFullPaint)->Arg (50)->Arg (100)->Unit (benchmark::kMillisecond);

void BM_EditorFirstPaint (benchmark::State& state)
{
    BenchPage page ((float) state.range (0) / 100.0f);
    for (auto _ : state)
    {
        state.PauseTiming();
        page.editor.reset();
        page.editor = std::make_unique<PlonkwerkAudioProcessorEditor> (page.processor);
        state.ResumeTiming();
        benchmark::DoNotOptimize (page.paint());
    }
}
BENCHMARK (BM_EditorFirstPaint)->Arg (50)->Arg (100)->Unit (benchmark::kMillisecond);
} // namespace
