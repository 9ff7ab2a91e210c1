/*
 * Drives the plug-in processor the way a host would, and checks its parameters, its fixed answers,
 * its bus layouts, the lengths derived in prepareToPlay and the samples that processBlock leaves
 * behind. Each test builds its own processors, so no state passes from one test to the next. The
 * audio tests fill a buffer in place, hand it to processBlock and then scan the same buffer,
 * because output overwrites input. The last test compares heap use before and after repeated
 * construction, so whatever a processor allocates once for the whole program has to exist before
 * its first reading.
 */
#include "processor/PluginProcessor.h"

#include "document/PresetTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <malloc.h>
#include <thread>

namespace
{
// JUCE answers an unknown id with null. The callers put the result through dynamic_cast, which
// keeps null as null, so their one ASSERT_NE catches both a missing parameter and one of the wrong
// type.
juce::RangedAudioParameter* param (PlonkwerkAudioProcessor& p, const char* id)
{
    return p.parameters.getParameter (id);
}

// Stops at the first NaN or infinity. A buffer without samples counts as finite, which the block
// of size 0 in HostCallsInAnyOrder relies on.
bool allFinite (const juce::AudioBuffer<float>& b)
{
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
        for (int i = 0; i < b.getNumSamples(); ++i)
            if (! std::isfinite (b.getSample (ch, i)))
                return false;
    return true;
}

void fillSine (juce::AudioBuffer<float>& b, float amplitude)
{
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
        for (int i = 0; i < b.getNumSamples(); ++i)
            b.setSample (ch, i, amplitude * std::sin (0.05f * (float) i));
}
}

TEST (ProcessorFrame, ParametersInOrderWithTheirRangesAndDefaults)
{
    PlonkwerkAudioProcessor p;
    const auto& all = p.getParameters();
    // An assertion rather than an expectation, because the loop below walks seven fixed entries
    // and would meet null pointers if there were fewer parameters.
    ASSERT_EQ (all.size(), 7);

    const char* ids[] = { "preset", "riser", "laser", "crush", "space", "throw", "bypass" };
    const char* names[] = { "Preset", "Riser", "Laser", "Crush", "Space", "Throw", "Bypass" };
    for (int i = 0; i < 7; ++i)
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (all[i]);
        ASSERT_NE (ranged, nullptr);
        EXPECT_EQ (ranged->getParameterID(), ids[i]);
        EXPECT_EQ (ranged->getName (64), names[i]);
        EXPECT_EQ (ranged->getVersionHint(), 1);
    }

    auto* preset = dynamic_cast<juce::AudioParameterChoice*> (param (p, "preset"));
    ASSERT_NE (preset, nullptr);
    const juce::StringArray expectedNames { "Name Drop Classic", "Hype Booster", "Riser Drop", "Laser Alien",
                                            "Tape Stop Brake", "Reverse Swell", "Stutter Chopper", "Impact Boom",
                                            "Telephone Lo-Fi", "Radio Announcer" };
    EXPECT_EQ (preset->choices, expectedNames);
    EXPECT_EQ (preset->getIndex(), 0);

    const float defaults[] = { 0.0f, 0.0f, 0.0f, 0.3f, 0.08f };
    // Entry m of the defaults belongs to ids[m + 1], since index 0 is the preset choice: m = 3 is
    // "space" with 0.3 and m = 4 is "throw" with 0.08. The loop ends before "bypass", which is a
    // bool and is checked on its own.
    for (int m = 0; m < 5; ++m)
    {
        auto* f = dynamic_cast<juce::AudioParameterFloat*> (param (p, ids[m + 1]));
        ASSERT_NE (f, nullptr) << ids[m + 1];
        EXPECT_FLOAT_EQ (f->get(), defaults[m]) << ids[m + 1];
        EXPECT_FLOAT_EQ (f->range.start, 0.0f);
        EXPECT_FLOAT_EQ (f->range.end, 1.0f);
        EXPECT_FLOAT_EQ (f->range.skew, 1.0f);
        EXPECT_FLOAT_EQ (f->range.interval, 0.0f);
        // The preset choice starts at index 0, so row 0 of the table has to hold the same macro
        // values as the parameter defaults. Otherwise a fresh processor would show a preset whose
        // knobs stand elsewhere.
        EXPECT_FLOAT_EQ (pk::drop::PresetTable[0].macros[(size_t) m], defaults[m]);
    }

    auto* bypass = dynamic_cast<juce::AudioParameterBool*> (param (p, "bypass"));
    ASSERT_NE (bypass, nullptr);
    EXPECT_FALSE (bypass->get());
    // The host's own bypass control works on the parameter returned here, so it must be the very
    // object registered as "bypass" and not a second one.
    EXPECT_EQ (p.getBypassParameter(), bypass);
    EXPECT_EQ (p.parameters.state.getType().toString(), "PlonkwerkParams");
}

TEST (ProcessorFrame, FixedAnswersOfTheFrame)
{
    PlonkwerkAudioProcessor p;
    EXPECT_EQ (p.getName(), "Plonkwerk");
    EXPECT_DOUBLE_EQ (p.getTailLengthSeconds(), 12.0);
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_FALSE (p.isMidiEffect());
    EXPECT_TRUE (p.hasEditor());
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (0), "Default");
    EXPECT_FALSE (p.isPlaying());
    EXPECT_FLOAT_EQ (p.editorScale, 0.5f);
    EXPECT_DOUBLE_EQ (p.phraseSeconds.load(), 3.0);
    EXPECT_TRUE (p.inputOn.load());

    // The basic formats, with Debian's FLAC and Vorbis libraries beneath them.
    for (auto* extension : { ".wav", ".aiff", ".flac", ".ogg", ".mp3" })
        EXPECT_NE (p.formatManager.findFormatForFileExtension (extension), nullptr) << extension;

    // The document is read under its lock, as other threads may use it too. The lock object is
    // declared after the processor and is therefore released before the processor and its lock are
    // destroyed.
    const juce::ScopedLock sl (p.documentLock);
    EXPECT_TRUE (p.document.vocalPath.empty());
    // Recipe 0 goes with the default preset index 0, so the treatment and the preset parameter
    // agree before anything is loaded.
    EXPECT_EQ (p.document.treatment, pk::drop::treatmentFromRecipe (0));
}

TEST (ProcessorFrame, BusesAndAcceptedLayouts)
{
    PlonkwerkAudioProcessor p;
    ASSERT_EQ (p.getBusCount (true), 1);
    ASSERT_EQ (p.getBusCount (false), 1);
    EXPECT_EQ (p.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (p.getBus (true, 0)->getDefaultLayout(), juce::AudioChannelSet::stereo());
    EXPECT_TRUE (p.getBus (false, 0)->isEnabledByDefault());

    using Set = juce::AudioChannelSet;
    struct Case
    {
        Set in, out;
        bool accepted;
    };
    // Accepted are mono to mono and stereo to stereo. Equal sets on both sides are not enough, as
    // the quadraphonic and disabled rows show, and neither is a supported output with a different
    // input.
    const Case cases[] = {
        { Set::mono(), Set::mono(), true },
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::stereo(), false },
        { Set::stereo(), Set::mono(), false },
        { Set::quadraphonic(), Set::quadraphonic(), false },
        { Set::disabled(), Set::disabled(), false },
        { Set::createLCR(), Set::stereo(), false },
    };
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        // The call only asks and does not apply the layout, so one processor can answer all the
        // cases in turn.
        EXPECT_EQ (p.checkBusesLayoutSupported (layout), c.accepted)
            << c.in.getDescription() << " -> " << c.out.getDescription();
    }
}

TEST (ProcessorFrame, LengthsAfterPrepare)
{
    struct Case
    {
        double rate;
        int block;
        int fade;
        float rampInverse;
        int liveFade;
        int fifo;
        int latency;
    };
    // The lengths follow from the rate: 5 ms of fade, 8 ms of live fade, half a second plus one
    // sample of FIFO and 1.5 ms of latency. At 44100 Hz the fractions are cut: 220.5 becomes 220,
    // 352.8 becomes 352 and 66.15 becomes 66. The last row equals the first except for its block
    // size, so none of these lengths may depend on the block.
    const Case cases[] = {
        { 48000.0, 512, 240, 240.0f, 384, 24001, 72 },
        { 44100.0, 512, 220, 220.5f, 352, 22051, 66 },
        { 48000.0, 16, 240, 240.0f, 384, 24001, 72 }, // the block size is raised to 64
    };
    for (const auto& c : cases)
    {
        PlonkwerkAudioProcessor p;
        p.prepareToPlay (c.rate, c.block);
        EXPECT_EQ (p.getPreparedBlockSize(), juce::jmax (64, c.block));
        EXPECT_EQ (p.getFadeLength(), c.fade) << c.rate;
        // The ramp step keeps the fraction that the integer fade length loses: at 44100 Hz its
        // inverse is 220.5 while the fade is 220. Comparing the inverse makes that half sample
        // visible.
        EXPECT_FLOAT_EQ (1.0f / p.getRampStep(), c.rampInverse) << c.rate;
        EXPECT_EQ (p.getLiveChainFadeLength(), c.liveFade) << c.rate;
        EXPECT_EQ (p.getLiveInputFifoSize(), c.fifo) << c.rate;
        EXPECT_EQ (p.getLatencySamples(), c.latency) << c.rate;
        EXPECT_DOUBLE_EQ (p.deviceRate.load(), c.rate);
        EXPECT_DOUBLE_EQ (p.previewPlayer.getDeviceRate(), c.rate);
        p.releaseResources();
    }
}

TEST (ProcessorFrame, NoticeServiceStartsOnceAndOnlyOnTheMessageThread)
{
    PlonkwerkAudioProcessor p;
    // Some hosts prepare from a thread of their own. Such a call must leave the notice service
    // unstarted, and the join makes sure it has ended before the flag is read.
    std::thread other ([&p] { p.prepareToPlay (48000.0, 512); });
    other.join();
    EXPECT_FALSE (p.haveNoticesStarted());

    // Creating the editor on the message thread makes up for the start that the other thread's
    // prepareToPlay left out.
    std::unique_ptr<juce::AudioProcessorEditor> editor (p.createEditor());
    ASSERT_NE (editor, nullptr);
    EXPECT_TRUE (p.haveNoticesStarted());
    // JUCE requires an editor to be gone before its processor, so it is deleted here and the
    // processor is then prepared again without one.
    editor.reset();

    p.prepareToPlay (48000.0, 512);
    EXPECT_TRUE (p.haveNoticesStarted());

    // A second processor that never gets an editor shows that prepareToPlay on the message thread
    // is enough by itself.
    PlonkwerkAudioProcessor q;
    q.prepareToPlay (44100.0, 256);
    EXPECT_TRUE (q.haveNoticesStarted());
}

TEST (ProcessorFrame, ReleaseResourcesKeepsThePendingBuffer)
{
    PlonkwerkAudioProcessor p;
    p.prepareToPlay (48000.0, 512);
    PlonkwerkAudioProcessor::PlayBuffer pending;
    p.pendingPlayBuffer.store (&pending);
    p.releaseResources();
    EXPECT_EQ (p.pendingPlayBuffer.load(), &pending);
    EXPECT_EQ (p.currentPlayBuffer.load(), nullptr);
    EXPECT_EQ (p.fadingPlayBuffer.load(), nullptr);
    EXPECT_FALSE (p.isPlaying());
    // The buffer is a local declared after the processor and so is destroyed first. Without this
    // line the processor would go through its destructor holding the address of a dead object.
    p.pendingPlayBuffer.store (nullptr);
}

TEST (ProcessorFrame, PresetIndexIsTruncatedAndClamped)
{
    PlonkwerkAudioProcessor p;
    struct Case
    {
        float raw;
        int index;
    };
    for (const auto& c : { Case { 0.0f, 0 }, Case { 3.9f, 3 }, Case { 9.0f, 9 }, Case { 12.0f, 9 }, Case { -2.0f, 0 } })
    {
        // Writing to the raw atomic goes round the parameter's range, which is how 12 and -2 get
        // as far as getPresetIndex. The fraction is cut, not rounded (3.9 gives 3), and the result
        // is held within 0 to 9.
        p.presetValue->store (c.raw);
        EXPECT_EQ (p.getPresetIndex(), c.index) << c.raw;
    }
}

// A host may call anything in any order; none of it may crash or produce non-finite output.
TEST (ProcessorFrame, HostCallsInAnyOrder)
{
    struct Step
    {
        enum Kind
        {
            prepare,
            process,
            release
        } kind;
        double rate = 0.0;
        int size = 0;
    };
    using S = Step;
    const std::vector<std::vector<Step>> sequences = {
        { { S::process, 0, 512 } },                                                         // process before prepare
        { { S::prepare, 44100, 512 }, { S::prepare, 96000, 128 }, { S::process, 0, 128 } }, // prepare twice
        { { S::prepare, 48000, 64 }, { S::process, 0, 4096 } },                             // larger than announced
        { { S::prepare, 48000, 512 }, { S::release }, { S::release }, { S::process, 0, 512 } },
        { { S::release }, { S::prepare, 22050, 1 }, { S::process, 0, 777 } },
        { { S::prepare, 192000, 2048 }, { S::process, 0, 0 }, { S::process, 0, 1 }, { S::process, 0, 3000 } },
        { { S::prepare, 0, 512 }, { S::process, 0, 512 } },    // a rate of 0
        { { S::prepare, -48000, 0 }, { S::process, 0, 300 } }, // negative rate, no block size
        { { S::prepare, std::numeric_limits<double>::quiet_NaN(), 256 }, { S::process, 0, 256 } },
    };

    for (size_t s = 0; s < sequences.size(); ++s)
    {
        // A new processor for each sequence, so that a "process before prepare" case really meets
        // one that was never prepared.
        PlonkwerkAudioProcessor p;
        for (const auto& step : sequences[s])
        {
            if (step.kind == S::prepare)
                p.prepareToPlay (step.rate, step.size);
            else if (step.kind == S::release)
                p.releaseResources();
            else
            {
                juce::AudioBuffer<float> buffer (2, step.size);
                fillSine (buffer, 0.5f);
                // The bad samples go to indices 1 and 2, so blocks of 0 and 1 samples are left
                // without them.
                if (step.size > 2)
                {
                    buffer.setSample (0, 1, std::numeric_limits<float>::quiet_NaN());
                    buffer.setSample (1, 2, std::numeric_limits<float>::infinity());
                }
                juce::MidiBuffer midi;
                // processBlock works in place, so each pass takes the previous output as its
                // input. Running four passes before the check also catches a NaN that stayed in a
                // filter or delay and comes out later.
                for (int repeat = 0; repeat < 4; ++repeat)
                    p.processBlock (buffer, midi);
                EXPECT_TRUE (allFinite (buffer)) << "sequence " << s;
            }
        }
    }
}

TEST (ProcessorFrame, ProcessingAfterPrepareGivesFiniteBoundedOutput)
{
    for (const bool mono : { false, true })
    {
        PlonkwerkAudioProcessor p;
        if (mono)
        {
            juce::AudioProcessor::BusesLayout layout;
            layout.inputBuses.add (juce::AudioChannelSet::mono());
            layout.outputBuses.add (juce::AudioChannelSet::mono());
            // The layout has to be chosen before prepareToPlay, which sizes the processor for the
            // channels it finds.
            ASSERT_TRUE (p.setBusesLayout (layout));
        }
        p.prepareToPlay (48000.0, 256);
        juce::AudioBuffer<float> buffer (mono ? 1 : 2, 256);
        juce::MidiBuffer midi;
        for (int block = 0; block < 200; ++block)
        {
            // An amplitude of 4 is four times full scale, so the bound of 1.0 below holds only if
            // the processor limits its output. The block is refilled each time because the last
            // call overwrote it.
            fillSine (buffer, 4.0f);
            p.processBlock (buffer, midi);
            ASSERT_TRUE (allFinite (buffer));
            EXPECT_LE (buffer.getMagnitude (0, buffer.getNumSamples()), 1.0f);
        }
    }
}

TEST (ProcessorFrame, CreatingAndDestroyingManyTimesLeaksNothing)
{
    auto cycle = [] (bool busyPool) {
        PlonkwerkAudioProcessor p;
        p.prepareToPlay (48000.0, 512);
        // The four jobs may still be waiting or asleep when the lambda returns and the processor
        // is destroyed, so these cycles also cover destruction with a busy worker pool.
        if (busyPool)
            for (int j = 0; j < 4; ++j)
                p.getWorkerPool().addJob ([] { juce::Thread::sleep (5); });
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        buffer.clear();
        p.processBlock (buffer, midi);
        p.releaseResources();
    };

    // The passes 0 and 2 have a busy pool and pass 1 has an idle one, so both paths have made
    // their one-time allocations before the first reading.
    for (int i = 0; i < 3; ++i)
        cycle (i % 2 == 0); // warm up one-time allocations (singletons, fonts, formats)

    const auto before = mallinfo2().uordblks;
    for (int i = 0; i < 30; ++i)
        cycle (i % 2 == 0);
    // Both readings are unsigned and the second can be the smaller one, which is why the
    // comparison below converts them to signed first. The allowance of 262144 bytes over 30 cycles
    // leaves about 8700 bytes for each.
    const auto after = mallinfo2().uordblks;

    // A leak of even one processor's buffers would exceed this by far.
    EXPECT_LT ((long long) after - (long long) before, 256 * 1024);
}
