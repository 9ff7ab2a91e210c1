/*
 * Builds from constants alone a Treatment and the stereo sample that one of its sound blocks asks
 * for, tied together by one path string. The Treatment's sounds are added before its effects,
 * because two effects name their Blort by its index in that list. A caller makes the sample at its
 * own render rate and hands it over through the render input's sampleProvider; no audio file is
 * read here.
 */
#pragma once

// The busiest drop a Treatment can hold: 8 Zorps of every edit class (block effects, time edits,
// a reverse swell and tails, on the vocal, on all Blorts and on single Blorts) and 8 Blorts of
// every kind, one of them a user sample, using every placement feature.

#include "document/DropRecords.h"
#include "render/OfflineRenderer.h"

#include <cmath>
#include <numbers>
#include <string>

namespace pk::drop::testing
{

inline const std::string fullDropSamplePath = "Samples/full-drop.wav";

/** A 1.5 s user sample at the rate: a decaying two-tone chord, slightly different per channel. */
inline StereoBuffer makeFullDropSample (double sampleRate)
{
    const auto n = static_cast<std::size_t> (std::llround (1.5 * sampleRate));
    StereoBuffer b;
    b.left.resize (n);
    b.right.resize (n);
    for (std::size_t i = 0; i < n; ++i)
    {
        const double t = static_cast<double> (i) / sampleRate;
        // Falls to exp(-3), about 0.05, by the end at 1.5 s, so the sample is cut off while still
        // faintly sounding. The two tones together stay within 0.5 * (1 + 0.5) = 0.75.
        const double env = std::exp (-2.0 * t);
        b.left[i] = static_cast<float> (0.5 * env * (std::sin (2.0 * std::numbers::pi * 220.0 * t) + 0.5 * std::sin (2.0 * std::numbers::pi * 330.0 * t)));
        b.right[i] = static_cast<float> (0.5 * env * (std::sin (2.0 * std::numbers::pi * 221.0 * t) + 0.5 * std::sin (2.0 * std::numbers::pi * 331.5 * t)));
    }
    return b;
}

inline Treatment makeFullDropTreatment()
{
    Treatment t;
    t.recipe = -1;
    t.autoLength = true;
    t.macros = { 0.2f, 0.1f, 0.0f, 0.3f, 0.1f };

    // Finish with the returned reference before the next call: adding a block may move the ones
    // already stored.
    auto blort = [&] (BlortKind kind, double start, double end, float levelDb) -> SoundBlock& {
        t.sounds.push_back (makeSoundBlock (kind, start, end, levelDb));
        return t.sounds.back();
    };

    auto& whoosh = blort (BlortKind::whoosh, -0.5, 1.0, -6.0f);
    whoosh.reverbSend = 0.3f;
    whoosh.fadeInSeconds = 0.2f;
    auto& reese = blort (BlortKind::reese, 0.0, 2.0, -9.0f);
    reese.filterHz = 800.0f;
    reese.width = 0.5f;
    auto& laser = blort (BlortKind::laser_shot, 1.0, 1.4, -8.0f);
    laser.pan = -0.6f;
    laser.panEnd = 0.6f;
    laser.pitchSemitones = 3.0f;
    auto& explosion = blort (BlortKind::explosion, 3.5, 5.5, -6.0f);
    explosion.echoSend = 0.3f;
    explosion.fadeOutSeconds = 0.5f;
    blort (BlortKind::impact, 0.0, 1.5, -4.0f);
    // Lies wholly before time 0, and its start at -1.5 s is the earliest of all the blocks. Its
    // natural 3.0 s is twice its 1.5 s slot.
    auto& riser = blort (BlortKind::riser_sweep, -1.5, 0.0, -10.0f);
    riser.stretch = StretchMode::tape;
    riser.naturalSeconds = 3.0;
    auto& down = blort (BlortKind::downlifter, 3.8, 6.0, -10.0f);
    down.width = 2.0f;
    auto& sample = blort (BlortKind::sample, 2.0, 3.5, -3.0f);
    sample.samplePath = fullDropSamplePath;
    sample.stretch = StretchMode::keep_pitch;
    sample.naturalSeconds = 1.2;
    sample.echoSend = 0.2f;
    sample.width = 2.0f;

    auto zorp = [&] (ZorpKind kind, std::initializer_list<float> values) -> EffectBlock& {
        t.effects.push_back (makeEffectBlock (kind, values));
        return t.effects.back();
    };
    auto span = [] (EffectBlock& z, double start, double end) {
        z.spansVocal = false;
        z.start = start;
        z.end = end;
    };

    zorp (ZorpKind::polish, {});
    span (zorp (ZorpKind::stutter, { 1.0f, 0.25f, 0.5f, 0.0f, 7.0f }), 1.0, 2.0);
    span (zorp (ZorpKind::tape_stop, { 1.0f, 0.3f, 0.8f }), 3.0, 4.0);
    zorp (ZorpKind::reverse_swell, { 0.6f, 1500.0f, 0.7f, 0.35f });
    span (zorp (ZorpKind::echo_throw, { 0.5f, 0.25f, 0.0f, 0.35f, 1.0f, 0.0f }), 2.5, 4.0);
    auto& busVerb = zorp (ZorpKind::reverb, { 0.4f, 1.5f, 0.45f, 12.0f, 0.0f });
    busVerb.target = ZorpTarget::blorts;
    auto& scratch = zorp (ZorpKind::scratch, { 0.8f, 2.0f, 0.15f, 0.5f });
    scratch.target = ZorpTarget::blort;
    // Index 7 is the user sample, the last sound added above, and index 0 below is the whoosh;
    // reordering the sounds would quietly move both effects to other Blorts.
    scratch.sound = 7;
    auto& whooshVerb = zorp (ZorpKind::ghost, {});
    whooshVerb.target = ZorpTarget::blort;
    whooshVerb.sound = 0;
    return t;
}

} // namespace pk::drop::testing
