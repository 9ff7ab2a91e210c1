/*
 * Runs a live stereo voice through a fixed series of effects whose settings are recomputed for
 * every chunk of at most 32 samples. Each chunk glides the macros, derives its parameters from
 * them and the preset row, measures the input peak to track silence and onsets, advances the
 * riser, and then passes the same two buffers through the kernels in place, ending at the limiter.
 * The setters only store values, which the next chunk picks up. `prepare` must come first; until
 * then `process` outputs zeros. An onset found in the input and an outside call to `retrigger`
 * start the same sequence.
 */
#include "live/LivePresetChain.h"

#include "live/LiveVoiceKernels.h"
#include "kernels/DspBasics.h"
#include "kernels/Filters.h"
#include "kernels/Dynamics.h"
#include "kernels/Character.h"
#include "kernels/EchoDelay.h"
#include "kernels/StereoReverb.h"
#include "kernels/LookaheadLimiter.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>

namespace pk::drop
{

namespace
{
// Linear peak levels, about −50 dB and −45 dB. A chunk between the two ends a silence but is too
// quiet to count as an onset.
constexpr float silenceThreshold = 0.0032f;
constexpr float onsetThreshold = 0.0056f;
constexpr float limiterCeiling = 0.9661f;

float tempoOr120 (float bpm) noexcept
{
    return std::isfinite (bpm) ? bpm : 120.0f;
}
}

//==============================================================================
ChainParameters deriveChainParameters (const PresetRow& row, const std::array<float, numMacros>& macros,
                                       float tempoBpm, float phraseSeconds, bool reduced) noexcept
{
    const float r = clampUnit (macros[0]);
    const float L = clampUnit (macros[1]);
    const float C = clampUnit (macros[2]);
    const float S = clampUnit (macros[3]);
    const float T = clampUnit (macros[4]);
    const float bpm = std::clamp (tempoOr120 (tempoBpm), 40.0f, 300.0f);

    ChainParameters p;

    p.riserSemitones = 10.0f * r;
    p.riserSeconds = 3.5f - 2.3f * r;
    // With r = 0, a 2 s phrase shortens the riser from 3.5 s to 1.84 s. The 0.25 s floor wins for
    // very short phrases, where the riser may outlast the phrase.
    if (phraseSeconds > 0.0f)
        p.riserSeconds = std::min (p.riserSeconds, std::max (0.92f * phraseSeconds, 0.25f));
    p.riserFilterMix = std::min (2.5f * r, 1.0f);
    p.cutoffStart = 70.0f;
    p.cutoffEnd = 70.0f + 3000.0f * r * r;
    p.riserQ = 0.9f + r;
    p.riserNoiseLevel = row.riserNoise * 0.16f * r * r;

    p.ringMix = std::min (1.4f * L, 1.0f);
    // Exponential, so equal macro steps are equal musical intervals: 200 Hz at 0, 800 Hz at 0.5,
    // 3200 Hz at 1.
    p.ringHz = 200.0f * std::pow (16.0f, L);
    p.shiftMix = std::min (1.6f * L, 1.0f);
    p.shiftHz = 880.0f * L * L;
    p.combMix = 0.45f * L;
    p.combHz = 140.0f * std::pow (2.0f, 2.5f * L);
    p.combFeedback = 0.55f + 0.35f * L;

    p.crushMix = std::min (3.5f * C, 1.0f);
    p.crushBits = 16.0f - 12.0f * C;
    p.crushRateHz = std::max (2000.0f, 44100.0f * std::pow (2.0f, -3.7f * C));
    p.crushDriveDb = 18.0f * C;

    p.reverbAmount = S * row.reverbAmount * (reduced ? 0.2f : 1.0f);
    // Depends on the space macro alone: `reduced` and the row's amount lower the reverb's level
    // but not its decay time.
    p.reverbDecay = 7.5f * S * S + 0.25f;
    p.reverbDamping = (1.0f - 0.3f * S) * row.reverbDamping;
    p.preDelayMs = row.preDelayMs;
    p.gateHoldSeconds = row.gatedReverb ? 1.2f * S + 0.15f : 0.0f;

    // A slap row takes its echo time from the row instead of the tempo and stays audible at T = 0
    // through `slapLevel`. For 100 ms and T = 0.5 the echo comes after (0.835 + 0.5) · 100 = 133.5
    // ms.
    if (row.slapEchoMs > 0.0f)
    {
        p.echoLevel = 0.3f * T + row.slapLevel;
        p.echoSeconds = (1.67f * T + 0.5f) * row.slapEchoMs * 0.001f;
    }
    else
    {
        static constexpr float beats[] = { 0.5f, 0.75f, 1.0f, 1.5f, 2.0f };
        p.echoLevel = 0.55f * T;
        // T = 0.5 picks index 2, one beat, which is 0.5 s at 120 BPM. T = 1 would give index 5, so
        // the index is capped at the last entry.
        p.echoSeconds = beats[std::min ((int) (5.0f * T), 4)] * 60.0f / bpm;
    }
    // The cap keeps the loop gain below 1 so that repeats die away: T = 1 with S = 1 would
    // otherwise ask for 0.97.
    p.echoFeedback = T > 0.0f ? std::min (0.62f * T + 0.1f + 0.25f * S, 0.88f) : 0.0f;
    p.tailSeconds = 5.4f * T + 0.6f;

    p.grainMix = reduced ? 0.0f : row.reverseGrainMix;
    p.grainMs = 800.0f * S + 250.0f;
    p.width = row.stereoWidth;
    p.outputGain = dbToGain (row.outputDb);
    return p;
}

//==============================================================================
struct LivePresetChain::Kernels
{
    ReverseGrains grains;
    TapeStopKernel tapeStop;
    StutterKernel stutter;
    PitchShifter pitch;
    EqChain eq;
    DeEsser deEsser;
    ResonantFilter resonant;
    RingModulator ring;
    FrequencyShifter shifter;
    MetalComb comb;
    Crusher crusher;
    Compressor compressor;
    MicroDelayWidener microDelay;
    EchoDelay echo;
    StereoReverb reverb;
    StereoWidener widener;
    LookaheadLimiter limiter;

    // Riser noise.
    NoiseGenerator noise;
    StateVariableFilter noiseFilterLeft, noiseFilterRight;
    float noiseLevel = 0.0f;
    float noiseCoefficient = 0.0f;

    // Impact boom and click.
    float boomEnvelope = 0.0f;
    double boomPhase = 0.0;
    float boomFrequency = 70.0f;
    int clickCount = 0;
    int clickLength = 8;

    float outputGain = 1.0f;
    float outputGainCoefficient = 0.0f;

    bool prepared = false;
};

// Starting on row 0 keeps `row` non-null from the outset, which `reset`, `retrigger` and
// `getPresetRow` rely on as they dereference it unchecked.
LivePresetChain::LivePresetChain()
    : kernels (std::make_unique<Kernels>()),
      row (&presetRow (0))
{
    kernels->noise.seed (0x1234567u);
}

// Defined here because `unique_ptr` needs the complete `Kernels` type to delete it, and the header
// only declares that type.
LivePresetChain::~LivePresetChain() = default;

void LivePresetChain::setPreset (int index) noexcept { row = &presetRow (index); }
void LivePresetChain::setMacroTargets (const std::array<float, numMacros>& targets) noexcept { macroTargets = targets; }
void LivePresetChain::setSmoothedMacros (const std::array<float, numMacros>& values) noexcept { smoothedMacros = values; }
void LivePresetChain::setTempo (float bpm) noexcept { tempoBpm = bpm; }
void LivePresetChain::setPhraseSeconds (float seconds) noexcept { phraseSeconds = seconds; }
void LivePresetChain::setReduced (bool shouldBeReduced) noexcept { reduced = shouldBeReduced; }
void LivePresetChain::setOnsetDetection (bool shouldDetect) noexcept { onsetDetection = shouldDetect; }

void LivePresetChain::prepare (double sr)
{
    sampleRate = sr;
    // One-pole coefficient per 32-sample chunk rather than per sample. At 48 kHz, 20 ms is 30
    // chunks, which gives 1 − exp(−1/30), about 0.033.
    macroCoefficient = (float) (1.0 - std::exp (-1.0 / (sr * 0.02 / 32.0)));

    auto& k = *kernels;
    k.grains.prepare (sr);
    k.tapeStop.prepare (sr);
    k.stutter.prepare (sr);
    k.pitch.prepare (sr);
    k.eq.prepare (sr);
    k.deEsser.prepare (sr);
    k.resonant.prepare (sr);
    k.ring.prepare (sr);
    k.shifter.prepare (sr);
    k.comb.prepare (sr);
    k.crusher.prepare (sr);
    k.compressor.prepare (sr);
    k.microDelay.prepare (sr);
    k.echo.prepare (sr);
    k.reverb.prepare (sr);
    k.widener.prepare (sr);
    k.limiter.prepare (sr);
    k.noiseFilterLeft.init (sr);
    k.noiseFilterRight.init (sr);
    k.noiseCoefficient = onePoleCoefficient (25.0f, sr);
    k.outputGainCoefficient = onePoleCoefficient (10.0f, sr);
    k.prepared = true;

    reset();
}

// Clears the audio and listening state only. The preset, macro targets, smoothed macros, tempo,
// phrase length, flags and retrigger count survive.
void LivePresetChain::reset() noexcept
{
    auto& k = *kernels;
    k.grains.reset();
    k.tapeStop.reset();
    k.stutter.reset();
    k.pitch.reset();
    k.eq.reset();
    k.deEsser.reset();
    k.resonant.reset();
    k.ring.reset();
    k.shifter.reset();
    k.comb.reset();
    k.crusher.reset();
    k.compressor.reset();
    k.microDelay.reset();
    k.echo.reset();
    k.reverb.reset();
    k.widener.reset();
    k.limiter.reset();

    k.noiseFilterLeft.reset();
    k.noiseFilterRight.reset();
    // The same seed each time makes the riser noise and click start from the same random sequence
    // after every reset.
    k.noise.seed (0x7e57ed01u);
    k.noiseLevel = 0.0f;
    // Jumps straight to the row's gain so that the first samples after a reset do not glide from
    // an old preset's level.
    k.outputGain = dbToGain (row->outputDb);
    // Null never equals `row`, so the next chunk is forced to load the EQ settings again.
    eqRow = nullptr;

    // Being armed with the counter at 0 means the first onset fires without 0.3 s of silence
    // before it.
    armed = true;
    riserRunning = false;
    silenceCounter = 0;
    riserElapsed = 0.0;
    climb = 0.0f;
    cutoff = 70.0f;
    tailGain = 1.0f;

    k.boomEnvelope = 0.0f;
    k.boomPhase = 0.0;
    k.boomFrequency = 70.0f;
    k.clickCount = 0;
}

// Disarms the chain so that a continuing voice cannot fire again; with onset detection on, only a
// new long silence re-arms it. Clearing the silence counter matters for calls from outside: a
// count already past the limit would stop the new riser in the very next silent chunk.
void LivePresetChain::retrigger() noexcept
{
    auto& k = *kernels;
    k.stutter.restart();

    armed = false;
    riserRunning = true;
    riserElapsed = 0.0;
    silenceCounter = 0;
    tailGain = 1.0f;
    ++retriggerCount;

    if (row->tapeStopEndSpeed < 0.999f)
        k.tapeStop.restart();

    if (row->boomLevel > 0.0f || row->clickLevel > 0.0f)
    {
        k.boomEnvelope = 1.0f;
        k.boomPhase = 0.0;
        k.boomFrequency = 72.0f;
        // 5 ms is 240 samples at 48 kHz. The floor of 8 also keeps the length non-zero, as the
        // click's shape divides by it.
        k.clickLength = std::max (8, (int) (0.005 * sampleRate));
        k.clickCount = k.clickLength;
    }
}

int LivePresetChain::getLatencySamples() const noexcept
{
    return kernels->limiter.getLookahead();
}

void LivePresetChain::process (float* left, float* right, int numSamples) noexcept
{
    if (! kernels->prepared)
    {
        // Nothing is sized yet: stay silent.
        std::fill (left, left + std::max (0, numSamples), 0.0f);
        std::fill (right, right + std::max (0, numSamples), 0.0f);
        return;
    }

    // A block of 100 samples runs as 32, 32, 32 and 4. Parameters hold still within a chunk, so
    // this bounds how coarse their steps can be.
    for (int start = 0; start < numSamples; start += chunkSize)
        processChunk (left + start, right + start, std::min (chunkSize, numSamples - start));
}

void LivePresetChain::processChunk (float* left, float* right, int n) noexcept
{
    auto& k = *kernels;
    const PresetRow& r = *row;
    const double sr = sampleRate;

    // 1. Macros glide towards their targets (20 ms per 32-sample chunk).
    const float step = (float) n * macroCoefficient / (float) chunkSize;
    // The step is scaled by the chunk's length, so short chunks do not speed up the glide: 4
    // samples move an eighth as far as 32.
    for (size_t m = 0; m < smoothedMacros.size(); ++m)
        smoothedMacros[m] += (macroTargets[m] - smoothedMacros[m]) * step;

    // 2. This chunk's working values.
    const ChainParameters p = deriveChainParameters (r, smoothedMacros, tempoBpm, phraseSeconds, reduced);

    // 3. The EQ follows the row.
    if (eqRow != row)
    {
        // Comparing row pointers limits the EQ setup to chunks where the preset has changed or a
        // reset has cleared `eqRow`.
        k.eq.set ({ r.lowCutHz, r.highCutHz, r.lowShelfHz, r.lowShelfDb, r.midHz, r.midDb,
                    r.presenceHz, r.presenceDb, r.airDb });
        eqRow = row;
    }

    // 4. Input.
    float peak = 0.0f;
    // The peak is taken after sanitising and over both channels, so sound on either side is enough
    // to end a silence.
    for (int i = 0; i < n; ++i)
    {
        left[i] = sanitiseSample (left[i]);
        right[i] = sanitiseSample (right[i]);
        peak = std::max (peak, std::max (std::abs (left[i]), std::abs (right[i])));
    }

    // 5. Silence and onsets. The counter saturates, so that hours of silence cannot wrap it
    // around to a small value and wake the voice.
    if (peak < silenceThreshold)
        silenceCounter = silenceCounter > INT_MAX - n ? INT_MAX : silenceCounter + n;
    else
        silenceCounter = 0;

    // The count must exceed the limit: at 48 kHz that is 14400 samples, so with full chunks the
    // 451st silent one is the first to pass.
    const int limit = (int) (sr * 0.3);
    if (onsetDetection)
    {
        if (silenceCounter > limit)
        {
            armed = true;
            riserRunning = false;
        }
        // Runs before the riser step below, so the chunk containing the onset is already the
        // riser's first, at progress 0.
        if (armed && peak >= onsetThreshold)
            retrigger();
    }

    // 6. Riser.
    const double riserLength = std::max (1.0, (double) p.riserSeconds * sr);
    float progress = 0.0f;
    bool within = false;
    if (riserRunning)
    {
        // Progress is read before the time advances and then holds at 1, so the pitch stays at its
        // top after the riser's end until the riser is stopped. `riserElapsed` keeps counting past
        // the end because the phrase test further down needs it.
        progress = (float) std::min (riserElapsed / riserLength, 1.0);
        within = riserElapsed < riserLength;
        riserElapsed += n;
        // Normalised exponential from 0 to 1 that rises late: halfway through, a 10-semitone riser
        // has climbed only about 1.8 semitones.
        climb = (std::exp (3.0f * progress) - 1.0f) / (std::exp (3.0f) - 1.0f) * p.riserSemitones;
    }
    else
    {
        climb = 0.0f;
    }
    // Geometric sweep, even in octaves: from 70 to 3070 Hz the midpoint is about 464 Hz. With no
    // riser running, progress is 0 and the cutoff rests at its start.
    cutoff = p.cutoffStart * std::pow (p.cutoffEnd / p.cutoffStart, progress);

    // 7. Echo tail fades out while the voice is silent.
    if (silenceCounter > limit)
        tailGain = std::max (0.0f, tailGain - (float) n / (float) (sr * p.tailSeconds));
    else
        tailGain = 1.0f;

    // 8. The stages.
    const bool silentLong = silenceCounter > limit;
    // With onset detection off and a phrase length set, a pause inside the phrase does not count
    // as its end: the tape stop is told so only once the phrase time has also elapsed. Otherwise
    // the long silence alone decides.
    const bool inputEnded = silentLong
        && (onsetDetection || phraseSeconds <= 0.0f || riserElapsed >= (double) phraseSeconds * sr);

    k.grains.process (left, right, n, p.grainMs, p.grainMix);
    k.tapeStop.process (left, right, n, r.tapeStopEndSpeed, r.tapeStopBrakeSeconds, inputEnded);
    k.stutter.process (left, right, n, r.stutterAmount, tempoBpm, r.stutterSliceBeats);
    k.pitch.process (left, right, n, climb);
    k.eq.process (left, right, n);
    k.deEsser.process (left, right, n, r.deEss);
    // Zero mix outside the riser takes the filter out of the sound, although its cutoff is still
    // passed on.
    k.resonant.process (left, right, n, cutoff, p.riserQ, riserRunning ? p.riserFilterMix : 0.0f);
    k.ring.process (left, right, n, p.ringHz, p.ringMix);
    k.shifter.process (left, right, n, p.shiftHz, p.shiftMix);
    k.comb.process (left, right, n, p.combHz, p.combFeedback, p.combMix);
    k.crusher.process (left, right, n, p.crushBits, p.crushRateHz, p.crushDriveDb, p.crushMix);
    k.compressor.process (left, right, n, r.compThresholdDb, r.compRatio, r.compAttackMs, r.compReleaseMs, r.compMakeupDb);
    k.microDelay.process (left, right, n, r.microDelayWidth);
    // The tail gain scales the feedback rather than the level, so in silence the repeats thin out
    // faster instead of being cut off.
    k.echo.process (left, right, n, p.echoSeconds, p.echoFeedback * tailGain, p.echoLevel);
    // The gate's hold starts only when the silence has passed 0.3 s. On a gated row with S = 0.5
    // the hold is 0.75 s, so the fade begins about 1.05 s after the voice stops.
    k.reverb.processGated (left, right, n, p.reverbAmount, p.reverbDecay, p.reverbDamping, p.preDelayMs,
                           p.gateHoldSeconds, ! silentLong);
    // Added after echo and reverb, so the noise and impact stay dry. −1 means no riser, since 0 is
    // a valid progress.
    addRiserNoiseAndBoom (left, right, n, within ? progress : -1.0f, p);
    k.widener.process (left, right, n, p.width);

    for (int i = 0; i < n; ++i)
    {
        k.outputGain += (p.outputGain - k.outputGain) * k.outputGainCoefficient;
        left[i] = sanitiseSample (k.outputGain * left[i]);
        right[i] = sanitiseSample (k.outputGain * right[i]);
    }

    // Must stay last: the impact, widener and output gain can all raise peaks, and this stage
    // holds the ceiling.
    k.limiter.process (left, right, n, limiterCeiling);
}

void LivePresetChain::addRiserNoiseAndBoom (float* left, float* right, int n, float progress,
                                            const ChainParameters& p) noexcept
{
    auto& k = *kernels;
    const float sr = (float) sampleRate;

    // Band-passed noise that climbs with the riser.
    const float noiseTarget = progress >= 0.0f ? progress * progress * p.riserNoiseLevel : 0.0f;
    // Keeps running after the target drops to 0 until the smoothed level has decayed, so the noise
    // fades rather than clicks off.
    if (noiseTarget > 0.0f || k.noiseLevel > 1.0e-5f)
    {
        float centre = std::max (0.0f, progress) * 7000.0f + 400.0f;
        // Bounded below half the sample rate, where the tangent in the next step would grow
        // without limit.
        centre = std::max (std::min (centre, 0.4f * sr), 10.0f);
        const float g = std::tan (std::numbers::pi_v<float> * std::min (0.45f * sr, centre) / sr);
        constexpr float kq = 0.8333333f;
        k.noiseFilterLeft.setCoefficients (g, kq);
        k.noiseFilterRight.setCoefficients (g, kq);

        for (int i = 0; i < n; ++i)
        {
            k.noiseLevel += (noiseTarget - k.noiseLevel) * k.noiseCoefficient;
            // Each channel draws its own random value, which makes the noise wide, whereas the
            // impact below is identical on both sides.
            left[i] += k.noiseFilterLeft.tickBand (k.noise.bipolar()) * k.noiseLevel;
            right[i] += k.noiseFilterRight.tickBand (k.noise.bipolar()) * k.noiseLevel;
        }
    }

    // The impact: a sub thump gliding from 72 Hz to 42 Hz with a 1 ms rise, and a noise click.
    if (k.boomEnvelope > 1.0e-4f || k.clickCount > 0)
    {
        // Per-sample factors for time constants of 0.42 s and 0.09 s. The envelope drops below the
        // 1e-4 cut-off after about 3.9 s, which ends the boom.
        const float decay = (float) std::exp (-1.0 / (0.42 * sampleRate));
        const float glide = (float) std::exp (-1.0 / (0.09 * sampleRate));
        const double phaseStep = 2.0 * std::numbers::pi / sampleRate;
        const float boomLevel = row->boomLevel;
        const float clickLevel = row->clickLevel;

        for (int i = 0; i < n; ++i)
        {
            k.boomFrequency = 42.0f + (k.boomFrequency - 42.0f) * glide;
            // Accumulating phase lets the frequency glide without jumps in the waveform.
            k.boomPhase += (double) k.boomFrequency * phaseStep;
            if (k.boomPhase > 2.0 * std::numbers::pi)
                k.boomPhase -= 2.0 * std::numbers::pi;

            const float v = k.boomEnvelope;
            k.boomEnvelope = v * decay;
            // The attack is derived from the envelope's own fall: the factor starts at 0.05 and
            // reaches 1 once v is down to 0.997625, about 1 ms in, so no separate attack counter
            // is needed.
            const float boom = (float) std::sin (k.boomPhase) * v * std::min ((1.0f - v) * 400.0f + 0.05f, 1.0f) * boomLevel;

            float click = 0.0f;
            if (k.clickCount >= 1)
            {
                // Falls from 1 towards 0 and is squared below, so halfway through the click its
                // level is a quarter.
                const float shape = (float) k.clickCount / (float) k.clickLength;
                click = k.noise.bipolar() * shape * shape * clickLevel;
                --k.clickCount;
            }

            left[i] += boom + click;
            right[i] += boom + click;
        }
    }
}

} // namespace pk::drop
