/*
 * Sets the processor up, readies it for audio and takes it down again. The constructor builds the
 * parameters and keeps pointers to their raw values, which getPresetIndex and readMacros then load
 * without a lookup by name. prepareToPlay sizes the buffers from the host's rate and block size,
 * gives the active preset voice and the live chain the current values, and resets playback. The
 * destructor stops the timers, asks running work to end and waits for the worker pool before the
 * members go.
 */
#include "processor/PluginProcessor.h"

#include "processor/files/AudioFormats.h"

#include "document/PresetTable.h"
#include "ui/editor/PluginEditor.h"

#include <cmath>

namespace
{
// The "preset" value by truncation, kept within the table (a NaN gives the first preset).
int presetIndexFromRaw (float raw) noexcept
{
    // Tested before the cast, because converting a NaN to int is undefined. A value of 3.9 gives
    // preset 3.
    if (! std::isfinite (raw) || raw < 0.0f)
        return 0;
    return juce::jmin (pk::drop::numPresets - 1, static_cast<int> (raw));
}

// The order matters: entry m takes its default from column m of the preset table, and readMacros
// returns the values in this same order.
const char* const macroParameterIds[] = { "riser", "laser", "crush", "space", "throw" };
const char* const macroParameterNames[] = { "Riser", "Laser", "Crush", "Space", "Throw" };
}

//==============================================================================
juce::AudioProcessorValueTreeState::ParameterLayout PlonkwerkAudioProcessor::createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    juce::StringArray presetNames;
    for (int i = 0; i < pk::drop::numPresets; ++i)
        presetNames.add (juce::String::fromUTF8 (pk::drop::PresetTable[(size_t) i].name));

    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "preset", 1 }, "Preset", presetNames, 0));

    // The macros default to the row of preset 0, which is also the default choice, so a new
    // instance starts with matching values.
    const auto& first = pk::drop::PresetTable[0];
    for (int m = 0; m < pk::drop::numMacros; ++m)
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { macroParameterIds[m], 1 },
                                                                 macroParameterNames[m],
                                                                 juce::NormalisableRange<float> (0.0f, 1.0f),
                                                                 first.macros[(size_t) m]));

    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "bypass", 1 }, "Bypass", false));
    return layout;
}

PlonkwerkAudioProcessor::PlonkwerkAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, juce::Identifier ("PlonkwerkParams"), createParameterLayout())
{
    document.treatment.recipe = 0;
    document.treatment.autoLength = true;
    document.treatment.lengthSeconds = 4.0;

    bypassParameter = parameters.getParameter ("bypass");
    presetValue = parameters.getRawParameterValue ("preset");
    riserValue = parameters.getRawParameterValue ("riser");
    laserValue = parameters.getRawParameterValue ("laser");
    crushValue = parameters.getRawParameterValue ("crush");
    spaceValue = parameters.getRawParameterValue ("space");
    throwValue = parameters.getRawParameterValue ("throw");
    bypassValue = parameters.getRawParameterValue ("bypass");

    // Bypass gets no listener; prepareToPlay reads its value through bypassValue.
    parameters.addParameterListener ("preset", this);
    for (auto* id : macroParameterIds)
        parameters.addParameterListener (id, this);

    Plonkwerk::registerAudioFormats (formatManager);

    // Defaults that ask the host. Both hooks are public, so they can be replaced after
    // construction.
    hostProjectFileProvider = [this] { return host.projectFile(); };
    micSourceProvider = [this] { return host.trackInputState(); };

    document.treatment = pk::drop::treatmentFromRecipe (0);

    startTimer (16);
}

PlonkwerkAudioProcessor::~PlonkwerkAudioProcessor()
{
    // The timers stop first, so that no callback starts new work during the teardown.
    noticeRecheckTimer.stopTimer();
    stopTimer();

    parameters.removeParameterListener ("preset", this);
    for (auto* id : macroParameterIds)
        parameters.removeParameterListener (id, this);

    // The cancel flags go up before the wait below, so that running jobs can end early.
    exportCancelRequested.store (true);
    if (renderCancelFlag != nullptr)
        renderCancelFlag->store (true);
    renderCancelFlag.reset();
    cancelVocalConversion();

    // removeAllJobs returns false when jobs are still running after 10 s, hence the loop. Members
    // declared after the pool, such as jobResults and the document, are destroyed before it, so a
    // job that outlived this wait could touch dead objects.
    while (! pool.removeAllJobs (true, 10000))
    {
    }
}

//==============================================================================
const juce::String PlonkwerkAudioProcessor::getName() const { return "Plonkwerk"; }
double PlonkwerkAudioProcessor::getTailLengthSeconds() const { return 12.0; }
bool PlonkwerkAudioProcessor::acceptsMidi() const { return false; }
bool PlonkwerkAudioProcessor::producesMidi() const { return false; }
bool PlonkwerkAudioProcessor::isMidiEffect() const { return false; }
juce::AudioProcessorParameter* PlonkwerkAudioProcessor::getBypassParameter() const { return bypassParameter; }
bool PlonkwerkAudioProcessor::hasEditor() const { return true; }
int PlonkwerkAudioProcessor::getNumPrograms() { return 1; }
int PlonkwerkAudioProcessor::getCurrentProgram() { return 0; }
void PlonkwerkAudioProcessor::setCurrentProgram (int) {}
// Hosts and the VST 3 validator expect every program to have a name.
const juce::String PlonkwerkAudioProcessor::getProgramName (int) { return "Default"; }
void PlonkwerkAudioProcessor::changeProgramName (int, const juce::String&) {}

bool PlonkwerkAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto in = layouts.getMainInputChannelSet();
    const auto out = layouts.getMainOutputChannelSet();
    if (in != juce::AudioChannelSet::mono() && in != juce::AudioChannelSet::stereo())
        return false;
    // The input is mono or stereo by now, so equality limits the output as well: mono in with
    // stereo out is refused.
    return out == in;
}

void PlonkwerkAudioProcessor::setIHostApplication (Steinberg::FUnknown* hostContext)
{
    host.setIHostApplication (hostContext);
}

int PlonkwerkAudioProcessor::getPresetIndex() const noexcept
{
    return presetIndexFromRaw (presetValue->load());
}

std::array<float, pk::drop::numMacros> PlonkwerkAudioProcessor::readMacros() const noexcept
{
    return { riserValue->load(), laserValue->load(), crushValue->load(), spaceValue->load(), throwValue->load() };
}

void PlonkwerkAudioProcessor::NoticeRecheckTimer::timerCallback()
{
    owner.noticeService.loadState();
    owner.noticeService.checkIfDue();
}

void PlonkwerkAudioProcessor::startNoticesOnce()
{
    if (noticesStarted)
        return;
    // Off the message thread, or without a message manager, noticesStarted stays false, so a later
    // prepareToPlay or createEditor tries again.
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    if (mm == nullptr || ! mm->isThisTheMessageThread())
        return;

    noticesStarted = true;
    noticeService.loadState();
    noticeService.checkIfDue();
}

//==============================================================================
void PlonkwerkAudioProcessor::prepareToPlay (double hostSampleRate, int maximumExpectedSamplesPerBlock)
{
    startNoticesOnce();
    noticeRecheckTimer.startTimer (60000);

    // The kernels cannot run at a rate that is not a positive number; a host that announces one
    // gets the processor's initial rate instead (the preview its own default).
    const bool usableRate = std::isfinite (hostSampleRate) && hostSampleRate > 0.0;
    previewPlayer.setDeviceRate (usableRate ? hostSampleRate : 48000.0);
    const double newSampleRate = usableRate ? hostSampleRate : 44100.0;
    sampleRate = newSampleRate;

    // The scratch buffers below get this length, so a host that announces 0 still gets 64 samples.
    blockSize = juce::jmax (64, maximumExpectedSamplesPerBlock);

    livePresetVoices.prepare (newSampleRate, blockSize);
    const auto macros = readMacros();
    livePresetIndex = getPresetIndex();
    // Set directly instead of through queueSwitch, so audio begins on the current preset without a
    // fade. The prepare call above has already dropped any pending switch.
    if (auto* voice = livePresetVoices.getActiveVoice())
    {
        voice->setPreset (livePresetIndex);
        voice->setMacroTargets (macros);
        voice->setSmoothedMacros (macros);
        voice->setOnsetDetection (true);
        voice->reset();
    }

    const int latency = livePresetVoices.getLatency();
    // Reported only on a change, since setting the latency notifies the host.
    if (latency != getLatencySamples())
        setLatencySamples (latency);

    delayedDryLeft.assign ((size_t) blockSize, 0.0f);
    delayedDryRight.assign ((size_t) blockSize, 0.0f);
    monoScratch.assign ((size_t) blockSize, 0.0f);
    // A ring of exactly the reported latency: each sample comes out `latency` samples later,
    // where the host's delay compensation expects it.
    dryDelayLeft.assign ((size_t) latency, 0.0f);
    dryDelayRight.assign ((size_t) latency, 0.0f);
    // With zero latency the ring has no elements, so code that indexes it by this position must
    // allow for an empty ring.
    dryDelayPos = 0;

    // A full ramp from 0 to 1 takes 5 ms: at 48 kHz that is 240 samples, a step of 1/240. The
    // lower bound of 1 keeps the step from exceeding 1 at very low rates.
    rampStep = 1.0f / juce::jmax ((float) newSampleRate * 0.005f, 1.0f);
    // The same 5 ms as a whole number of samples, rounded down: 220.5 becomes 220 at 44.1 kHz.
    fadeLength = juce::jmax (1, (int) (newSampleRate * 0.005));

    playState = 0;
    playing.store (false);
    // These are plain pointers, so clearing them frees nothing; retainedPlayBuffers shares
    // ownership of the published buffers.
    pendingPlayBuffer.store (nullptr);
    currentPlayBuffer.store (nullptr);
    fadingPlayBuffer.store (nullptr);
    playingBuffer = nullptr;
    fadingBuffer = nullptr;
    fadeRemaining = 0;
    playMix = 0.0f;
    deviceRate.store (newSampleRate);
    // Starts at the end that matches the switch, so a session opened in bypass does not ramp into
    // it.
    bypassMix = bypassValue->load() >= 0.5f ? 1.0f : 0.0f;

    warmLeft.assign ((size_t) blockSize, 0.0f);
    warmRight.assign ((size_t) blockSize, 0.0f);
    fadeOutLeft.assign ((size_t) blockSize, 0.0f);
    fadeOutRight.assign ((size_t) blockSize, 0.0f);
    // The same formula as the crossfade in LivePresetVoicePair, so both fades have equal length at
    // a given rate.
    liveChainFadeLength = juce::jmax (8, (int) ((float) newSampleRate * 0.008f));
    liveChainFadeRemaining = 0;
    liveChainWarming = false;
    liveChainBlockSize.store (blockSize);

    {
        const juce::ScopedLock sl (liveChainLock);
        liveZorpHandover.prepare (newSampleRate, blockSize);
        // Room for four blocks or half a second, whichever is more. The extra slot is needed
        // because an AbstractFifo of size n holds n - 1 items. At 48 kHz with blocks of 512 this
        // is max (2048, 24000) + 1 = 24001.
        const int fifoSize = juce::jmax (4 * blockSize, (int) (newSampleRate * 0.5)) + 1;
        liveInputFifo.setTotalSize (fifoSize);
        liveInputFifo.reset();
        liveInputBuffer.setSize (2, fifoSize);
        liveInputBuffer.clear();
        drainLiveInput();
        // An earlier rebuild request is met by the install that follows, so it must not cause a
        // second one.
        liveChainRebuildRequested.store (false);
        installLiveChain (buildLiveChainSpec(), nowMs(), true);
    }

    // Target and current mode are set alike, so audio starts on the chosen side with no change of
    // side under way.
    liveChainTarget = liveChainMode = useZorpChain.load();
    zorpChainLive.store (liveChainMode);

    {
        const juce::ScopedLock sl (recordLock);
        const int state = recordState.load();
        // A take holds samples of one rate, so a running one is given up when the rate changes. At
        // an unchanged rate it goes on, and a take that has already stopped is left alone.
        if ((state == Plonkwerk::recordListening || state == Plonkwerk::recordRecording)
            && (ownedTakeBuffer == nullptr || ownedTakeBuffer->sampleRate != newSampleRate))
        {
            // The take is withdrawn from the audio side before the state returns to idle;
            // ownedTakeBuffer keeps its memory.
            takeBuffer.store (nullptr);
            stopRecordingRequested.store (false);
            recordState.store (Plonkwerk::recordIdle);
            lastTakeSeconds = 0.0;
            recordStatus = "COULDN'T RECORD: the sample rate changed while recording";
        }

        const int ringLength = juce::jmax (1, (int) std::lround (newSampleRate * 0.05));
        // 50 ms is 2400 samples at 48 kHz. Preparing again at the same rate keeps the samples
        // already gathered in the ring.
        if (ringLength != preRollLength)
        {
            preRollLength = ringLength;
            preRollLeft.assign ((size_t) ringLength, 0.0f);
            preRollRight.assign ((size_t) ringLength, 0.0f);
            preRollWritePos = 0;
            preRollCount = 0;
        }
        onsetThreshold = 0.001f;
        hostWasPlaying = false;
    }
}

// Ends playback but keeps the voices and work buffers allocated; the next prepareToPlay sizes them
// again.
void PlonkwerkAudioProcessor::releaseResources()
{
    noticeRecheckTimer.stopTimer();
    playing.store (false);
    playState = 0;
    playingBuffer = nullptr;
    fadingBuffer = nullptr;
    currentPlayBuffer.store (nullptr);
    fadingPlayBuffer.store (nullptr);
}

juce::AudioProcessorEditor* PlonkwerkAudioProcessor::createEditor()
{
    // Gives the notices another chance to start when earlier prepareToPlay calls came from a
    // different thread.
    startNoticesOnce();
    return new PlonkwerkAudioProcessorEditor (*this);
}
