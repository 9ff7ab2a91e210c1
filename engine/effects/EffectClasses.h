#pragma once

// Internal to the effects folder: each effect class lives in an anonymous namespace in
// its own .cpp file and is reached by the factory only through these makers.

#include "effects/BlockEffect.h"

namespace pk::drop::detail
{

/** What every effect class is given at construction. */
struct EffectArgs
{
    const EffectBlock& block;
    float amount;    // macro-adjusted, 0..1
    int firstSample; // block range on the track's timeline
    int endSample;   // exclusive
    double sampleRate;
    float tempo; // already made finite and clamped to 40..300 BPM
};

std::unique_ptr<BlockEffect> makePolishFx (const EffectArgs&);
std::unique_ptr<BlockEffect> makePitchFx (const EffectArgs&);
std::unique_ptr<BlockEffect> makeRiserFx (const EffectArgs&);
std::unique_ptr<BlockEffect> makeRadioFx (const EffectArgs&);
std::unique_ptr<BlockEffect> makeCrushFx (const EffectArgs&);
std::unique_ptr<BlockEffect> makeLaserFx (const EffectArgs&);
std::unique_ptr<BlockEffect> makeDoublerFx (const EffectArgs&);
std::unique_ptr<BlockEffect> makeEchoThrowFx (const EffectArgs&);
std::unique_ptr<BlockEffect> makeReverbFx (const EffectArgs&);
std::unique_ptr<BlockEffect> makeBeefFx (const EffectArgs&);
std::unique_ptr<BlockEffect> makeVocoderFx (const EffectArgs&);
std::unique_ptr<BlockEffect> makeRoaring20sFx (const EffectArgs&);
std::unique_ptr<BlockEffect> makeFilterSweepFx (const EffectArgs&);
std::unique_ptr<BlockEffect> makeJetFx (const EffectArgs&);
std::unique_ptr<BlockEffect> makeHardTuneFx (const EffectArgs&);
std::unique_ptr<BlockEffect> makeMegaphoneFx (const EffectArgs&);
std::unique_ptr<BlockEffect> makeSpinFx (const EffectArgs&);
std::unique_ptr<BlockEffect> makeGhostFx (const EffectArgs&);
std::unique_ptr<BlockEffect> makePumpFx (const EffectArgs&);

} // namespace pk::drop::detail
