#include "processor/PluginProcessor.h"

#include "processor/files/AudioFormats.h"

#include "document/PresetTable.h"
#include "render/StageList.h"
#include "ui/PluginEditor.h"

#include <cmath>

namespace
{
// The "preset" value by truncation, kept within the table (a NaN gives the first preset).
int presetIndexFromRaw (float raw) noexcept
{
    if (! std::isfinite (raw) || raw < 0.0f)
        return 0;
    return juce::jmin (pk::drop::numPresets - 1, static_cast<int> (raw));
}

const char* const macroParameterIds[] = { "riser", "laser", "crush", "space", "throw" };
const char* const macroParameterNames[] = { "Riser", "Laser", "Crush", "Space", "Throw" };
}

//==============================================================================
bool PlonkwerkAudioProcessor::LiveChainSpec::operator== (const LiveChainSpec& other) const noexcept
{
    if (valid != other.valid || useZorpChain != other.useZorpChain)
        return false;
    if (! useZorpChain)
        return true;
    for (int i = 0; i < pk::drop::numMacros; ++i)
        if (! (macros[(size_t) i] == other.macros[(size_t) i]))
            return false;
    return phraseSeconds == other.phraseSeconds && sampleRate == other.sampleRate && blockSize == other.blockSize
        && std::abs (tempoBpm - other.tempoBpm) <= 0.01f && treatment == other.treatment;
}

//==============================================================================
juce::AudioProcessorValueTreeState::ParameterLayout PlonkwerkAudioProcessor::createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    juce::StringArray presetNames;
    for (int i = 0; i < pk::drop::numPresets; ++i)
        presetNames.add (juce::String::fromUTF8 (pk::drop::PresetTable[(size_t) i].name));

    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "preset", 1 }, "Preset", presetNames, 0));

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

    parameters.addParameterListener ("preset", this);
    for (auto* id : macroParameterIds)
        parameters.addParameterListener (id, this);

    Plonkwerk::registerAudioFormats (formatManager);

    hostProjectFileProvider = [this] { return host.projectFile(); };
    micSourceProvider = [this] { return host.trackInputState(); };

    document.treatment = pk::drop::treatmentFromRecipe (0);

    startTimer (16);
}

PlonkwerkAudioProcessor::~PlonkwerkAudioProcessor()
{
    noticeRecheckTimer.stopTimer();
    stopTimer();

    parameters.removeParameterListener ("preset", this);
    for (auto* id : macroParameterIds)
        parameters.removeParameterListener (id, this);

    exportCancelRequested.store (true);
    if (renderCancelFlag != nullptr)
        renderCancelFlag->store (true);
    renderCancelFlag.reset();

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

void PlonkwerkAudioProcessor::parameterChanged (const juce::String& parameterID, float)
{
    if (parameterID == "preset")
    {
        if (! suppressPresetListener.load())
            presetChangePending.store (true);
        return;
    }
    macroChangeCounter.fetch_add (1);
}

void PlonkwerkAudioProcessor::timerCallback()
{
    tick();
}

void PlonkwerkAudioProcessor::tick()
{
    // The message-thread steps (host preset changes, macro re-renders, live-chain upkeep,
    // recording ends and play-buffer release) join the job results here as they are added.
    pollJobResults();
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

    previewPlayer.setDeviceRate (hostSampleRate > 0.0 ? hostSampleRate : 48000.0);

    // The kernels cannot run at a rate that is not a positive number; a host that announces one
    // gets the processor's initial rate instead.
    const double newSampleRate = std::isfinite (hostSampleRate) && hostSampleRate > 0.0 ? hostSampleRate : 44100.0;
    sampleRate = newSampleRate;

    blockSize = juce::jmax (64, maximumExpectedSamplesPerBlock);

    livePresetVoices.prepare (newSampleRate, blockSize);
    const auto macros = readMacros();
    livePresetIndex = getPresetIndex();
    if (auto* voice = livePresetVoices.getActiveVoice())
    {
        voice->setPreset (livePresetIndex);
        voice->setMacroTargets (macros);
        voice->setSmoothedMacros (macros);
        voice->setOnsetDetection (true);
        voice->reset();
    }

    const int latency = livePresetVoices.getLatency();
    if (latency != getLatencySamples())
        setLatencySamples (latency);

    delayedDryLeft.assign ((size_t) blockSize, 0.0f);
    delayedDryRight.assign ((size_t) blockSize, 0.0f);
    monoScratch.assign ((size_t) blockSize, 0.0f);
    // A ring of exactly the reported latency: each sample comes out `latency` samples later,
    // where the host's delay compensation expects it.
    dryDelayLeft.assign ((size_t) latency, 0.0f);
    dryDelayRight.assign ((size_t) latency, 0.0f);
    dryDelayPos = 0;

    rampStep = 1.0f / juce::jmax ((float) newSampleRate * 0.005f, 1.0f);
    fadeLength = juce::jmax (1, (int) (newSampleRate * 0.005));

    playState = 0;
    playing.store (false);
    pendingPlayBuffer.store (nullptr);
    currentPlayBuffer.store (nullptr);
    fadingPlayBuffer.store (nullptr);
    playingBuffer = nullptr;
    fadingBuffer = nullptr;
    fadeRemaining = 0;
    playMix = 0.0f;
    deviceRate.store (newSampleRate);
    bypassMix = bypassValue->load() >= 0.5f ? 1.0f : 0.0f;

    warmLeft.assign ((size_t) blockSize, 0.0f);
    warmRight.assign ((size_t) blockSize, 0.0f);
    fadeOutLeft.assign ((size_t) blockSize, 0.0f);
    fadeOutRight.assign ((size_t) blockSize, 0.0f);
    liveChainFadeLength = juce::jmax (8, (int) ((float) newSampleRate * 0.008f));
    liveChainFadeRemaining = 0;
    liveChainWarming = false;
    liveChainBlockSize.store (blockSize);

    {
        const juce::ScopedLock sl (liveChainLock);
        liveZorpHandover.prepare (newSampleRate, blockSize);
        const int fifoSize = juce::jmax (4 * blockSize, (int) (newSampleRate * 0.5)) + 1;
        liveInputFifo.setTotalSize (fifoSize);
        liveInputFifo.reset();
        liveInputBuffer.setSize (2, fifoSize);
        liveInputBuffer.clear();
        drainLiveInput();
        liveChainRebuildRequested.store (false);
        installLiveChain (buildLiveChainSpec(), juce::Time::getMillisecondCounterHiRes(), true);
    }

    liveChainTarget = liveChainMode = useZorpChain.load();
    zorpChainLive.store (liveChainMode);

    {
        const juce::ScopedLock sl (recordLock);
        const int state = recordState.load();
        if ((state == Plonkwerk::recordListening || state == Plonkwerk::recordRecording)
            && (ownedTakeBuffer == nullptr || ownedTakeBuffer->sampleRate != newSampleRate))
        {
            takeBuffer.store (nullptr);
            stopRecordingRequested.store (false);
            recordState.store (Plonkwerk::recordIdle);
            lastTakeSeconds = 0.0;
            recordStatus = "COULDN'T RECORD: the sample rate changed while recording";
        }

        const int ringLength = juce::jmax (1, (int) std::lround (newSampleRate * 0.05));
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
    startNoticesOnce();
    return new PlonkwerkAudioProcessorEditor (*this);
}

//==============================================================================
PlonkwerkAudioProcessor::LiveChainSpec PlonkwerkAudioProcessor::buildLiveChainSpec()
{
    LiveChainSpec spec;
    {
        const juce::ScopedLock sl (documentLock);
        spec.useZorpChain = ! document.treatment.isUnchangedRecipe();
        if (spec.useZorpChain)
        {
            spec.treatment = document.treatment;
            spec.phraseSeconds = phraseSeconds.load();
        }
    }

    if (spec.useZorpChain)
    {
        spec.macros = readMacros();
        spec.sampleRate = deviceRate.load();
        spec.blockSize = juce::jmax (64, liveChainBlockSize.load());

        bool tempoSynced = false;
        for (const auto& z : spec.treatment.effects)
        {
            const bool covers = z.spansVocal || (z.start <= 0.001 && z.end >= spec.phraseSeconds - 0.001);
            if (! z.enabled || z.target != pk::drop::ZorpTarget::vocal || ! covers)
                continue;
            if (z.kind == pk::drop::ZorpKind::pump)
                tempoSynced = true;
            if (z.kind == pk::drop::ZorpKind::echo_throw && pk::drop::zorpParam (z, "sync_beats") > 0.0f
                && pk::drop::zorpParam (z, "slap_ms") <= 0.0f)
                tempoSynced = true;
        }
        spec.tempoBpm = tempoSynced ? tempoBpm.load() : 0.0f;
    }
    return spec;
}

void PlonkwerkAudioProcessor::drainLiveInput()
{
    const int length = juce::jmax (1, (int) std::lround (deviceRate.load() * 0.15));
    if ((int) inputHistoryLeft.size() != length)
    {
        inputHistoryLeft.assign ((size_t) length, 0.0f);
        inputHistoryRight.assign ((size_t) length, 0.0f);
        inputHistoryPos = 0;
    }

    int start1, size1, start2, size2;
    liveInputFifo.prepareToRead (liveInputFifo.getNumReady(), start1, size1, start2, size2);
    auto copyPart = [this, length] (int start, int size) {
        const float* l = liveInputBuffer.getReadPointer (0);
        const float* r = liveInputBuffer.getReadPointer (1);
        for (int i = 0; i < size; ++i)
        {
            inputHistoryLeft[(size_t) inputHistoryPos] = l[start + i];
            inputHistoryRight[(size_t) inputHistoryPos] = r[start + i];
            inputHistoryPos = (inputHistoryPos + 1) % length;
        }
    };
    if (liveInputBuffer.getNumSamples() > 0)
    {
        copyPart (start1, size1);
        copyPart (start2, size2);
    }
    liveInputFifo.finishedRead (size1 + size2);
}

void PlonkwerkAudioProcessor::primeLiveChain (pk::drop::LiveZorpChain& chain, int chainBlockSize)
{
    const int length = (int) inputHistoryLeft.size();
    if (length == 0)
        return;

    std::vector<float> left ((size_t) length), right ((size_t) length);
    for (int i = 0; i < length; ++i)
    {
        const int src = (inputHistoryPos + i) % length;
        left[(size_t) i] = inputHistoryLeft[(size_t) src];
        right[(size_t) i] = inputHistoryRight[(size_t) src];
    }

    const int chunk = juce::jmax (64, chainBlockSize);
    for (int start = 0; start < length; start += chunk)
    {
        const int chunkEnd = juce::jmin (length, start + chunk);
        for (int piece = start; piece < chunkEnd; piece += 512)
        {
            const int n = juce::jmin (512, chunkEnd - piece);
            chain.processBlock (left.data() + piece, right.data() + piece, n);
        }
    }
}

void PlonkwerkAudioProcessor::installLiveChain (const LiveChainSpec& spec, double timeMs, bool immediate)
{
    if (spec.useZorpChain)
    {
        auto chain = pk::drop::buildLiveZorpChain (spec.treatment, spec.macros, spec.phraseSeconds,
                                                   spec.sampleRate, spec.tempoBpm);
        primeLiveChain (*chain, spec.blockSize);
        auto* raw = chain.get();
        if (immediate)
            liveZorpHandover.installNow (std::move (chain));
        else
            liveZorpHandover.publish (std::move (chain));
        lastBuiltLiveChain.store (raw);
        ++liveChainBuildCount;
    }

    useZorpChain.store (spec.useZorpChain);
    liveChainSpec = spec;
    lastLiveChainBuildMs = timeMs;
}

//==============================================================================
void PlonkwerkAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const int totalIn = getTotalNumInputChannels();
    const int totalOut = getTotalNumOutputChannels();
    for (int ch = totalIn; ch < totalOut; ++ch)
        buffer.clear (ch, 0, buffer.getNumSamples());

    const int numSamples = buffer.getNumSamples();
    const int numChannels = juce::jmin (totalOut, buffer.getNumChannels());
    if (numSamples <= 0 || numChannels <= 0)
        return;

    if (blockSize == 0)
    {
        // Not prepared: the block passes through, but a host's non-finite samples never do.
        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto* data = buffer.getWritePointer (ch);
            for (int i = 0; i < numSamples; ++i)
                if (! std::isfinite (data[i]))
                    data[i] = 0.0f;
        }
        return;
    }

    lastAudioCallbackMs.store ((int) juce::jmax ((juce::uint32) 1, juce::Time::getMillisecondCounter()));

    bool hostPlaying = false;
    if (auto* head = getPlayHead())
    {
        if (const auto position = head->getPosition())
        {
            hostPlaying = position->getIsPlaying();
            if (const auto bpm = position->getBpm())
                if (*bpm > 1.0)
                    tempoBpm.store ((float) *bpm);
        }
    }
    hostWasPlaying = hostPlaying;

    float* left = buffer.getWritePointer (0);
    float* right = numChannels >= 2 ? buffer.getWritePointer (1) : nullptr;
    const bool renderingOffline = isNonRealtime();

    for (int start = 0; start < numSamples; start += blockSize)
    {
        const int n = juce::jmin (blockSize, numSamples - start);
        if (right != nullptr)
        {
            processSubBlock (left + start, right + start, n, renderingOffline);
        }
        else
        {
            std::copy (left + start, left + start + n, monoScratch.begin());
            processSubBlock (left + start, monoScratch.data(), n, renderingOffline);
            for (int i = 0; i < n; ++i)
                left[start + i] = (left[start + i] + monoScratch[(size_t) i]) * 0.5f;
        }
    }
}

void PlonkwerkAudioProcessor::processSubBlock (float* left, float* right, int n, bool isNonRealtime)
{
    const auto macros = readMacros();
    const int presetIndex = getPresetIndex();
    liveTempoBpm = tempoBpm.load();

    if (stopRequested.exchange (false) || (isNonRealtime && playState == 1))
        playState = 0;

    if (presetIndex != livePresetIndex)
    {
        livePresetIndex = presetIndex;
        livePresetVoices.queueSwitch (presetIndex, macros, liveTempoBpm, 0.0f, false);
    }
    livePresetVoices.setLiveInputs (macros, liveTempoBpm, 0.0f, false);

    // Input trim and meter.
    const float trimDb = inputTrimDb.load();
    const float target = trimDb > -100.0f ? std::pow (10.0f, trimDb * 0.05f) : 0.0f;
    const float step = (target - inputGain) / (float) n;
    float peak = 0.0f;
    for (int k = 0; k < n; ++k)
    {
        // A non-finite host sample becomes 0 here, before it reaches the dry path, the meter
        // or the live side (0 x NaN would otherwise survive the bypass mix).
        const float g = inputGain + (float) (k + 1) * step;
        left[k] = std::isfinite (left[k]) ? left[k] * g : 0.0f;
        right[k] = std::isfinite (right[k]) ? right[k] * g : 0.0f;
        peak = juce::jmax (peak, std::abs (left[k]), std::abs (right[k]));
    }
    inputGain = target;
    float previous = inputPeak.load();
    while (peak > previous && ! inputPeak.compare_exchange_weak (previous, peak))
    {
    }

    // Monitoring: the standalone program never sends its input through the live side, and a
    // listening or running recording keeps it out too.
    const int state = recordState.load();
    const bool monitored = wrapperType != wrapperType_Standalone && inputOn.load()
        && state != Plonkwerk::recordListening && state != Plonkwerk::recordRecording;
    if (! monitored)
    {
        std::fill (left, left + n, 0.0f);
        std::fill (right, right + n, 0.0f);
    }
    pushLiveInput (left, right, n);

    // The dry path, delayed by the live side's latency (not at all when it has none).
    const int ringLength = (int) dryDelayLeft.size();
    for (int i = 0; i < n; ++i)
    {
        if (ringLength == 0)
        {
            delayedDryLeft[(size_t) i] = left[i];
            delayedDryRight[(size_t) i] = right[i];
            continue;
        }
        delayedDryLeft[(size_t) i] = dryDelayLeft[(size_t) dryDelayPos];
        delayedDryRight[(size_t) i] = dryDelayRight[(size_t) dryDelayPos];
        dryDelayLeft[(size_t) dryDelayPos] = left[i];
        dryDelayRight[(size_t) dryDelayPos] = right[i];
        dryDelayPos = (dryDelayPos + 1) % ringLength;
    }

    selectLiveSide (left, right, n, macros);

    const bool bypass = bypassValue->load() >= 0.5f;
    for (int i = 0; i < n; ++i)
    {
        bypassMix = juce::jlimit (0.0f, 1.0f, bypassMix + (bypass ? rampStep : -rampStep));
        left[i] = bypassMix * delayedDryLeft[(size_t) i] + (1.0f - bypassMix) * left[i];
        right[i] = bypassMix * delayedDryRight[(size_t) i] + (1.0f - bypassMix) * right[i];
    }

    if (playState == 0 && playing.load())
    {
        playing.store (false);
        playProgress.store (0.0f);
        playheadSeconds.store (0.0f);
        playheadVocalSeconds.store (0.0f);
    }
}

void PlonkwerkAudioProcessor::runLiveSide (bool zorpSide, float* left, float* right, int n)
{
    if (zorpSide)
        liveZorpHandover.process (left, right, n);
    else
        livePresetVoices.process (left, right, n);
}

void PlonkwerkAudioProcessor::selectLiveSide (float* left, float* right, int n,
                                              const std::array<float, pk::drop::numMacros>& macros)
{
    const bool wantZorp = useZorpChain.load();
    if (liveChainFadeRemaining == 0 && wantZorp != liveChainTarget)
    {
        liveChainTarget = wantZorp;
        liveChainWarming = liveChainTarget != liveChainMode;
        if (liveChainWarming && ! liveChainTarget)
            livePresetVoices.queueSwitch (livePresetIndex, macros, liveTempoBpm, 0.0f, false);
    }

    if (liveChainWarming)
    {
        std::copy (left, left + n, warmLeft.begin());
        std::copy (right, right + n, warmRight.begin());
        runLiveSide (liveChainTarget, warmLeft.data(), warmRight.data(), n);
        const bool ready = liveChainTarget
            ? (liveZorpHandover.getCrossfadeRemaining() == 0
               && liveZorpHandover.getCurrent() == lastBuiltLiveChain.load())
            : ! livePresetVoices.isCrossfading();
        runLiveSide (liveChainMode, left, right, n);
        if (ready)
        {
            liveChainMode = liveChainTarget;
            liveChainFadeRemaining = liveChainFadeLength;
            liveChainWarming = false;
        }
        zorpChainLive.store (false);
        return;
    }

    if (liveChainFadeRemaining == 0)
    {
        runLiveSide (liveChainMode, left, right, n);
    }
    else
    {
        std::copy (left, left + n, fadeOutLeft.begin());
        std::copy (right, right + n, fadeOutRight.begin());
        runLiveSide (liveChainMode, left, right, n);
        runLiveSide (! liveChainMode, fadeOutLeft.data(), fadeOutRight.data(), n);
        for (int i = 0; i < n && liveChainFadeRemaining > 0; ++i)
        {
            const float g = 1.0f - (float) liveChainFadeRemaining / (float) liveChainFadeLength;
            left[i] = g * left[i] + (1.0f - g) * fadeOutLeft[(size_t) i];
            right[i] = g * right[i] + (1.0f - g) * fadeOutRight[(size_t) i];
            --liveChainFadeRemaining;
        }
    }

    zorpChainLive.store (liveChainMode && liveChainFadeRemaining == 0);
}

void PlonkwerkAudioProcessor::pushLiveInput (const float* left, const float* right, int n)
{
    if (liveInputBuffer.getNumSamples() == 0 || liveInputFifo.getFreeSpace() < n)
        return;

    int start1, size1, start2, size2;
    liveInputFifo.prepareToWrite (n, start1, size1, start2, size2);
    liveInputBuffer.copyFrom (0, start1, left, size1);
    liveInputBuffer.copyFrom (1, start1, right, size1);
    if (size2 > 0)
    {
        liveInputBuffer.copyFrom (0, start2, left + size1, size2);
        liveInputBuffer.copyFrom (1, start2, right + size1, size2);
    }
    liveInputFifo.finishedWrite (size1 + size2);
}
