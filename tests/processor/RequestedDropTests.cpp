// One render of a frozen request: the kept span of the vocal, the refusals of a request, and the
// user samples read once per render through the sample cache.

#include "PlaybackFixture.h"

#include "processor/export/RequestedDrop.h"
#include "processor/files/AudioFormats.h"

#include "document/PresetTable.h"

#include <gtest/gtest.h>

namespace
{
using namespace pk::test;

// Wraps a vocal and a treatment in a request and leaves its other fields, such as the trim, at
// their defaults.
Plonkwerk::RenderRequest requestFor (std::shared_ptr<Plonkwerk::VocalData> vocal, pk::drop::Treatment t = pk::drop::treatmentFromRecipe (0))
{
    Plonkwerk::RenderRequest r;
    r.vocal = std::move (vocal);
    // The macros have to be copied before the treatment is moved on the next line, because t must
    // not be relied on afterwards.
    r.macros = t.macros;
    r.treatment = std::move (t);
    return r;
}

// Makes a 0.3 s sample blort at the given start. The path is stored unchecked, so tests can pass
// relative or missing files and leave the refusal to the render.
pk::drop::SoundBlock sampleBlort (const juce::String& path, double start)
{
    auto b = pk::drop::makeSoundBlock (pk::drop::BlortKind::sample, start, start + 0.3, 0.0f);
    b.samplePath = path.toStdString();
    return b;
}

// The channel is ignored, so a two-channel file made from this has equal sides.
float voice (int, int i)
{
    return 0.3f * (float) std::sin (0.05 * i);
}
}

// Bad samples do not fail the render: the drop still has audio and the paths are reported in the
// order of first use. Each of the four is used by two blorts, so eight uses must give four
// entries. A missing, an unreadable and an overlong file each count as one try.
TEST (RequestedDrop, EverySampleThatGivesNoSoundIsListedOnceAndTriedOnce)
{
    ScratchFolder scratch;
    const auto unreadable = scratch.file ("unreadable.wav");
    unreadable.replaceWithText ("no audio here");
    // 301000 samples at 1000 Hz last 301 s. The file holds valid audio, so its length is what gets
    // it refused.
    const auto tooLong = writeBytes (scratch.file ("long.wav"), wavBytes (1000, 1, 1000 * 301, false, voice));
    const juce::String paths[] = { "relative/sample.wav", scratch.file ("missing.wav").getFullPathName(),
                                   unreadable.getFullPathName(), tooLong.getFullPathName() };

    auto t = pk::drop::treatmentFromRecipe (0);
    for (int use = 0; use < 2; ++use)
        for (int i = 0; i < 4; ++i)
            t.addBlort (sampleBlort (paths[i], 0.1 * i + 0.05 * use));

    Plonkwerk::RequestedDropStats stats;
    const auto rendered = Plonkwerk::renderRequestedDrop (requestFor (toneVocal (48000.0, 1.0), t), nullptr, nullptr, &stats);
    ASSERT_FALSE (rendered.cancelled);
    EXPECT_GT (rendered.left.size(), 0u);
    ASSERT_EQ (rendered.missingSamples.size(), 4u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (rendered.missingSamples[(size_t) i], paths[i].toStdString());
    EXPECT_EQ (stats.sampleFilesTried, 3) << "a relative path is never looked up";
}

// Reading once is shown by the counter, being heard by comparison with the same drop without its
// sounds. The hit is 0.5 s long at 8 kHz, with 400 loud samples, or 0.05 s, at its start.
TEST (RequestedDrop, ASampleUsedByTwoBlortsIsReadOnceAndHeard)
{
    ScratchFolder scratch;
    const auto hit = writeBytes (scratch.file ("hit.wav"), wavBytes (8000, 1, 4000, false, [] (int, int i) { return i < 400 ? 0.8f : 0.0f; }));

    auto t = pk::drop::treatmentFromRecipe (0);
    t.addBlort (sampleBlort (hit.getFullPathName(), 0.2));
    t.addBlort (sampleBlort (hit.getFullPathName(), 0.6));
    const auto vocal = toneVocal (48000.0, 1.0);

    Plonkwerk::RequestedDropStats stats;
    const auto with = Plonkwerk::renderRequestedDrop (requestFor (vocal, t), nullptr, nullptr, &stats);
    EXPECT_EQ (stats.sampleFilesTried, 1);
    EXPECT_TRUE (with.missingSamples.empty());

    auto without = t;
    without.sounds.clear();
    const auto plain = Plonkwerk::renderRequestedDrop (requestFor (vocal, without), nullptr, nullptr);
    // The sizes must match before the loop, which indexes both renders by the length of one.
    ASSERT_EQ (plain.left.size(), with.left.size());
    double difference = 0.0;
    for (size_t i = 0; i < plain.left.size(); ++i)
        difference += std::abs (plain.left[i] - with.left[i]);
    EXPECT_GT (difference, 1.0) << "the sample is in the drop";
}

// Both kinds of refusal return empty audio, and the cancelled flag tells them apart: true when the
// caller stopped the render, false when the vocal is null, lacks a second channel or has no usable
// rate.
TEST (RequestedDrop, RequestsThatCannotRender)
{
    std::atomic<bool> cancelled { true };
    const auto stopped = Plonkwerk::renderRequestedDrop (requestFor (toneVocal (48000.0, 1.0)), &cancelled, nullptr);
    EXPECT_TRUE (stopped.cancelled);
    EXPECT_TRUE (stopped.left.empty());
    EXPECT_TRUE (stopped.missingSamples.empty());

    auto oneChannel = toneVocal (48000.0, 1.0);
    oneChannel->samples.setSize (1, oneChannel->samples.getNumSamples(), true);
    auto noRate = toneVocal (48000.0, 1.0);
    noRate->sampleRate = 0.0;
    auto nanRate = toneVocal (48000.0, 1.0);
    // NaN needs its own case because comparisons such as rate <= 0 are false for it.
    nanRate->sampleRate = std::numeric_limits<double>::quiet_NaN();

    for (const auto& vocal : { std::shared_ptr<Plonkwerk::VocalData> {}, oneChannel, noRate, nanRate })
    {
        const auto rendered = Plonkwerk::renderRequestedDrop (requestFor (vocal), nullptr, nullptr);
        EXPECT_FALSE (rendered.cancelled);
        EXPECT_TRUE (rendered.left.empty());
    }
}

// Trimming must equal rendering a shorter vocal. Seconds 1 to 3 at 48 kHz are samples 48000 to
// 144000, so the direct render starts 48000 samples in and takes 96000. The results are compared
// for exact equality.
TEST (RequestedDrop, TheRenderTakesTheKeptSpanOfTheVocal)
{
    const auto vocal = toneVocal (48000.0, 4.0);
    auto request = requestFor (vocal);
    request.trimStart = 1.0;
    request.trimEnd = 3.0;
    const auto viaRequest = Plonkwerk::renderRequestedDrop (request, nullptr, nullptr);

    pk::drop::RenderInput input;
    input.left = vocal->samples.getReadPointer (0) + 48000;
    input.right = vocal->samples.getReadPointer (1) + 48000;
    input.numSamples = 96000;
    input.sampleRate = 48000.0;
    input.treatment = &request.treatment;
    input.macros = request.macros;
    // Flushing denormals can change the tiniest values, which an exact comparison would notice, so
    // the direct render sets the mode itself.
    juce::ScopedNoDenormals noDenormals;
    const auto direct = pk::drop::renderDrop (input);

    EXPECT_EQ (viaRequest.left, direct.left);
    EXPECT_EQ (viaRequest.right, direct.right);

    // The end is exclusive. In the last case 1.00001 s is 48000.48 samples and becomes 48000, and
    // 9 s would be 432000 and is held to the 192000 there are.
    const Plonkwerk::SampleSpan spans[] = {
        Plonkwerk::keptSampleSpan (1.0, 3.0, 192000, 48000.0),
        Plonkwerk::keptSampleSpan (0.0, 0.0, 192000, 48000.0), // no trim: the whole vocal
        Plonkwerk::keptSampleSpan (1.00001, 9.0, 192000, 48000.0),
    };
    EXPECT_EQ (spans[0].first, 48000);
    EXPECT_EQ (spans[0].end, 144000);
    EXPECT_EQ (spans[1].first, 0);
    EXPECT_EQ (spans[1].end, 192000);
    EXPECT_EQ (spans[2].first, 48000);
    EXPECT_EQ (spans[2].end, 192000);
}

// Finding a path again returns the same object without another try. One second at 8 kHz, 8000
// samples, becomes 48000 at the render rate.
TEST (RequestedDrop, TheCacheConvertsSamplesToTheRenderRateAndIsLeftAloneWhenCancelled)
{
    ScratchFolder scratch;
    const auto file = writeBytes (scratch.file ("s.wav"), wavBytes (8000, 2, 8000, true, voice));
    juce::AudioFormatManager formats;
    Plonkwerk::registerAudioFormats (formats);

    std::atomic<bool> cancel { false };
    Plonkwerk::SampleCache cache (48000.0, formats, &cancel);
    const auto path = file.getFullPathName().toStdString();
    const auto* sound = cache.find (path);
    ASSERT_NE (sound, nullptr);
    EXPECT_EQ (sound->left.size(), 48000u);
    EXPECT_EQ (sound->right.size(), 48000u);
    EXPECT_EQ (cache.find (path), sound);
    EXPECT_EQ (cache.filesTried(), 1);

    // A cancelled lookup must not be remembered as a failure. It returns null and leaves the count
    // at 1; after the flag is cleared the same path is really tried, giving 2, and is null because
    // other.wav does not exist.
    cancel = true;
    EXPECT_EQ (cache.find (scratch.file ("other.wav").getFullPathName().toStdString()), nullptr);
    EXPECT_EQ (cache.filesTried(), 1);
    cancel = false;
    EXPECT_EQ (cache.find (scratch.file ("other.wav").getFullPathName().toStdString()), nullptr);
    EXPECT_EQ (cache.filesTried(), 2);
}
