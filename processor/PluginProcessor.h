#pragma once

#include "processor/LivePresetVoicePair.h"
#include "processor/ProcessorTypes.h"
#include "processor/host/ReaperBridge.h"
#include "processor/SamplePreviewPlayer.h"

#include "document/DropRecords.h"
#include "live/LiveZorpChain.h"
#include "live/LiveZorpChainHandover.h"
#include "notice/NoticeService.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

/** The one audio processor of the plug-in and the standalone program. It owns the whole
    working state; the editor and the standalone application reach it only through here. */
class PlonkwerkAudioProcessor : public juce::AudioProcessor,
                                public juce::AudioProcessorValueTreeState::Listener,
                                private juce::Timer,
                                public juce::VST3ClientExtensions
{
public:
    /** A rendered drop handed to the audio thread. */
    struct PlayBuffer
    {
        juce::AudioBuffer<float> drop;     // 2 channels, the rendered drop
        juce::AudioBuffer<float> dryVocal; // 2 channels, the unprocessed vocal placed at vocalOffset
        int id = 0;
        int vocalOffset = 0;
        bool seamless = false;
    };

    /** A published play buffer kept alive until it has been out of use for a while. */
    struct RetainedPlayBuffer
    {
        std::shared_ptr<PlayBuffer> buffer;
        double idleSinceMs = 0.0;
    };

    /** What a worker job reports back to the message thread. */
    struct JobResult
    {
        int kind = 0; // 0 vocal or take load, 1 playback render, 2 export
        Plonkwerk::LoadResult load;
        std::shared_ptr<PlayBuffer> playBuffer;
        std::shared_ptr<Plonkwerk::VocalData> resampledVocal;
        std::shared_ptr<Plonkwerk::VocalData> resampledFrom;
        double resampledRate = 0.0;
        double renderRate = 0.0;
        bool completed = false;
        juce::String renderError;
        juce::StringArray missingSamples;
        int id = 0;
    };

    /** What a live Zorp chain is built from. */
    struct LiveChainSpec
    {
        bool valid = true;
        bool useZorpChain = false;
        pk::drop::Treatment treatment;
        std::array<float, pk::drop::numMacros> macros {};
        double phraseSeconds = 0.0;
        double sampleRate = 0.0;
        int blockSize = 0;
        float tempoBpm = 0.0f;

        bool operator== (const LiveChainSpec& other) const noexcept;
        bool operator!= (const LiveChainSpec& other) const noexcept { return ! (*this == other); }
    };

    PlonkwerkAudioProcessor();
    ~PlonkwerkAudioProcessor() override;

    //==============================================================================
    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    using AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    juce::AudioProcessorParameter* getBypassParameter() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    /** JUCE 7's VST3 wrapper finds the client extensions by casting the processor; the host
        context goes on to the REAPER bridge. */
    void setIHostApplication (Steinberg::FUnknown* hostContext) override;

    void parameterChanged (const juce::String& parameterID, float newValue) override;

    //==============================================================================
    /** The "preset" value truncated and kept within 0..9. */
    int getPresetIndex() const noexcept;
    bool isPlaying() const noexcept { return playing.load(); }

    /** The live preset voice pair, for inspection by tests and the editor. */
    const LivePresetVoicePair& getLivePresetVoices() const noexcept { return livePresetVoices; }
    int getPreparedBlockSize() const noexcept { return blockSize; }
    int getFadeLength() const noexcept { return fadeLength; }
    float getRampStep() const noexcept { return rampStep; }
    int getLiveChainFadeLength() const noexcept { return liveChainFadeLength; }
    int getLiveInputFifoSize() const noexcept { return liveInputFifo.getTotalSize(); }
    bool haveNoticesStarted() const noexcept { return noticesStarted; }
    juce::ThreadPool& getWorkerPool() noexcept { return pool; }

    //==============================================================================
    // Parameters and hooks
    juce::AudioProcessorValueTreeState parameters;
    std::function<Plonkwerk::MicSource()> micSourceProvider;
    std::function<void()> openAudioSettings;
    std::function<juce::File()> hostProjectFileProvider;
    std::function<juce::File()> takesFolderProvider;
    float editorScale = 0.5f;

private:
    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
    void timerCallback() override;
    void startNoticesOnce();
    LiveChainSpec buildLiveChainSpec();
    void drainLiveInput();
    void primeLiveChain (pk::drop::LiveZorpChain& chain, int chainBlockSize);
    void installLiveChain (const LiveChainSpec& spec, double timeMs, bool immediate);
    void processSubBlock (float* left, float* right, int n, bool isNonRealtime);
    void selectLiveSide (float* left, float* right, int n, const std::array<float, pk::drop::numMacros>& macros);
    void runLiveSide (bool zorpSide, float* left, float* right, int n);
    void pushLiveInput (const float* left, const float* right, int n);
    std::array<float, pk::drop::numMacros> readMacros() const noexcept;

    juce::AudioProcessorParameter* bypassParameter = nullptr;

public:
    std::atomic<float>* presetValue = nullptr;
    std::atomic<float>* riserValue = nullptr;
    std::atomic<float>* laserValue = nullptr;
    std::atomic<float>* crushValue = nullptr;
    std::atomic<float>* spaceValue = nullptr;
    std::atomic<float>* throwValue = nullptr;
    std::atomic<float>* bypassValue = nullptr;

private:
    // Live processing state, owned by the audio thread (written by prepareToPlay while audio is stopped)
    LivePresetVoicePair livePresetVoices;
    int blockSize = 0;
    double sampleRate = 44100.0;
    int livePresetIndex = -1;
    float liveTempoBpm = 120.0f;
    int playState = 0;
    PlayBuffer* playingBuffer = nullptr;
    PlayBuffer* fadingBuffer = nullptr;
    int fadeRemaining = 0;
    int fadeLength = 240;
    float playMix = 0.0f;
    float bypassMix = 0.0f;
    float rampStep = 0.01f;
    std::vector<float> delayedDryLeft, delayedDryRight, monoScratch;
    std::vector<float> dryDelayLeft, dryDelayRight;
    int dryDelayPos = 0;

public:
    std::atomic<float> tempoBpm { 120.0f };

private:
    pk::drop::LiveZorpChainHandover liveZorpHandover;
    bool liveChainTarget = false;
    bool liveChainMode = false;
    bool liveChainWarming = false;
    int liveChainFadeRemaining = 0;
    int liveChainFadeLength = 384;
    std::vector<float> warmLeft, warmRight, fadeOutLeft, fadeOutRight;

public:
    // Published playback and input state
    std::atomic<PlayBuffer*> pendingPlayBuffer { nullptr };
    std::atomic<PlayBuffer*> currentPlayBuffer { nullptr };
    std::atomic<PlayBuffer*> fadingPlayBuffer { nullptr };
    std::atomic<int> currentPlayBufferId { 0 };
    std::atomic<bool> stopRequested { false };
    std::atomic<bool> playing { false };
    std::atomic<float> playProgress { 0.0f };
    std::atomic<float> playheadSeconds { 0.0f };
    std::atomic<float> playheadVocalSeconds { 0.0f };
    std::atomic<bool> presetChangePending { false };
    std::atomic<double> deviceRate { 44100.0 };
    std::atomic<bool> inputOn { true };
    std::atomic<float> inputTrimDb { 0.0f };
    std::atomic<float> inputPeak { 0.0f };
    std::atomic<int> lastAudioCallbackMs { 0 };

private:
    float inputGain = 1.0f;

public:
    std::atomic<bool> loopEnabled { false };
    std::atomic<bool> useZorpChain { false };
    std::atomic<bool> zorpChainLive { false };
    std::atomic<pk::drop::LiveZorpChain*> lastBuiltLiveChain { nullptr };
    std::atomic<int> liveChainBlockSize { 0 };
    std::atomic<bool> liveChainRebuildRequested { false };

private:
    juce::AbstractFifo liveInputFifo { 1 };
    juce::AudioBuffer<float> liveInputBuffer;

public:
    // Recording
    std::atomic<int> recordState { Plonkwerk::recordIdle };
    std::atomic<bool> stopRecordingRequested { false };
    std::atomic<Plonkwerk::TakeBuffer*> takeBuffer { nullptr };
    std::atomic<bool> takeWriterBusy { false };
    std::atomic<int> takeSamplesWritten { 0 };
    std::atomic<int> takeLoudEnd { 0 };

private:
    std::vector<float> preRollLeft, preRollRight;
    int preRollWritePos = 0;
    int preRollCount = 0;
    int preRollLength = 0;
    float onsetThreshold = 0.001f;
    bool hostWasPlaying = false;

    // Owned services
    Plonkwerk::ReaperHost host;

public:
    juce::AudioFormatManager formatManager;
    Plonkwerk::SamplePreviewPlayer previewPlayer;

private:
    juce::ThreadPool pool;

    // Jobs, rendering and the document
    std::shared_ptr<Plonkwerk::VocalData> vocal;
    std::shared_ptr<Plonkwerk::VocalData> cachedResampledVocal;
    std::shared_ptr<std::atomic<bool>> renderCancelFlag;
    std::atomic<int> macroChangeCounter { 0 };
    std::vector<RetainedPlayBuffer> retainedPlayBuffers;
    juce::CriticalSection liveChainLock;
    LiveChainSpec liveChainSpec;
    double lastLiveChainBuildMs = 0.0;
    int liveChainBuildCount = 0;
    std::vector<float> inputHistoryLeft, inputHistoryRight;
    int inputHistoryPos = 0;
    std::atomic<int> jobsInFlight { 0 };

public:
    std::atomic<int> loadsInFlight { 0 };

private:
    juce::CriticalSection jobResultsLock;
    std::deque<JobResult> jobResults;

public:
    juce::CriticalSection documentLock;
    pk::drop::DropDocument document;

private:
    juce::StringArray missingSamples;
    juce::StringArray absentSampleFiles;
    std::atomic<bool> suppressPresetListener { false };

public:
    std::atomic<double> phraseSeconds { 3.0 };
    std::atomic<bool> exportBusy { false };
    std::atomic<bool> exportCancelRequested { false };
    std::atomic<bool> exportIsMp3 { false };
    std::atomic<float> exportProgress { 0.0f };

private:
    juce::String lastExportPath;

    // Recording results and status
    juce::CriticalSection recordLock;
    std::unique_ptr<Plonkwerk::TakeBuffer> ownedTakeBuffer;
    juce::String recordStatus;
    double lastTakeSeconds = 0.0;
    juce::String statusNotice;

public:
    // Update notices
    pk::notice::NoticeService noticeService { "1.0.0" };

private:
    bool noticesStarted = false;

    /** Ticks every 60 s while prepared and asks the notice service whether a check is due. */
    struct NoticeRecheckTimer : juce::Timer
    {
        explicit NoticeRecheckTimer (PlonkwerkAudioProcessor& p) : owner (p) {}
        void timerCallback() override;
        PlonkwerkAudioProcessor& owner;
    };
    NoticeRecheckTimer noticeRecheckTimer { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlonkwerkAudioProcessor)
};
