// The factory for the block effects: picks the class for a Zorp's kind and hands it the
// block, the amount, the block range, the sample rate and the effect tempo.

#include "effects/BlockEffect.h"
#include "effects/EffectClasses.h"

#include <cmath>

namespace pk::drop
{
namespace
{

/** The tempo every effect class works with: a non-finite tempo counts as 120 BPM; any other
    is raised to 40 when it is not above 40, then lowered to 300 when above. */
float effectTempo (float tempo) noexcept
{
    if (! std::isfinite (tempo))
        return 120.0f;
    if (! (tempo > 40.0f))
        tempo = 40.0f;
    if (tempo > 300.0f)
        tempo = 300.0f;
    return tempo;
}

using Maker = std::unique_ptr<BlockEffect> (*) (const detail::EffectArgs&);

/** The class of each kind, indexed by kind; null for the kinds the renderer edits itself. */
constexpr Maker makers[numZorpKinds] = {
    detail::makePolishFx,      // 0 polish
    detail::makePitchFx,       // 1 pitch
    detail::makeRiserFx,       // 2 riser
    detail::makeRadioFx,       // 3 radio
    detail::makeCrushFx,       // 4 crush
    detail::makeLaserFx,       // 5 laser
    detail::makeDoublerFx,     // 6 doubler
    nullptr,                   // 7 stutter
    nullptr,                   // 8 tape_stop
    nullptr,                   // 9 reverse_swell
    detail::makeEchoThrowFx,   // 10 echo_throw
    detail::makeReverbFx,      // 11 reverb
    nullptr,                   // 12 reverse
    detail::makeBeefFx,        // 13 beef
    detail::makeVocoderFx,     // 14 vocoder
    detail::makeRoaring20sFx,  // 15 roaring_20s
    nullptr,                   // 16 rewind
    nullptr,                   // 17 scratch
    detail::makeFilterSweepFx, // 18 filter_sweep
    detail::makeJetFx,         // 19 jet
    detail::makeHardTuneFx,    // 20 hard_tune
    detail::makeMegaphoneFx,   // 21 megaphone
    detail::makeSpinFx,        // 22 spin
    detail::makeGhostFx,       // 23 ghost
    detail::makePumpFx,        // 24 pump
};

} // namespace

std::unique_ptr<BlockEffect> makeBlockEffect (const EffectBlock& block,
                                              float amount,
                                              int firstSample,
                                              int endSample,
                                              double sampleRate,
                                              float tempo)
{
    const int kind = (int) block.kind;
    if (kind < 0 || kind >= numZorpKinds || makers[kind] == nullptr)
        return nullptr;

    const detail::EffectArgs args { block, amount, firstSample, endSample, sampleRate, effectTempo (tempo) };
    return makers[kind](args);
}

} // namespace pk::drop
