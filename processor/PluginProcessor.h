#pragma once

#include "processor/LivePresetVoicePair.h"
#include "processor/MissingSampleLists.h"
#include "processor/ProcessorTypes.h"
#include "processor/host/ReaperBridge.h"
#include "processor/SamplePreviewPlayer.h"
#include "processor/export/ExportResult.h"

#include "document/DropRecords.h"
#include "document/TreatmentOps.h"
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
        static constexpr int loadKind = 0, renderKind = 1, exportKind = 2;

        int kind = loadKind;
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
        Plonkwerk::ExportResult exportResult;
    };

    /** What a playback render or an export works on, frozen on the message thread. */
    using RenderRequest = Plonkwerk::RenderRequest;

    /** The status line: a short text for the user and whether it is an alert. */
    struct StatusNotice
    {
        juce::String text;
        bool alert = false;
    };

    /** A loader of a ready vocal (a recorded take), run on the worker pool. It must not touch
        the processor: it works on what it captured when it was built. */
    using TakeLoader = std::function<Plonkwerk::LoadResult()>;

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

        /** The description before the first install: not valid, so it equals no built one. */
        static LiveChainSpec none()
        {
            LiveChainSpec spec;
            spec.valid = false;
            return spec;
        }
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
    // The 16 ms message-thread timer (ProcessorTimer.cpp)

    /** One step of the timer, in its order: what a state restored on another thread left for the
        message thread, a preset chosen by the host, the macro re-render
        150 ms after the last change, the finished jobs' results, the live-chain upkeep, the end of
        a recording, the release of play buffers out of use for more than 1000 ms. */
    void tick();
    /** The clock of every timed rule, in milliseconds. Empty: JUCE's high-resolution millisecond
        counter. Set it before audio starts (the audio thread reads it too, so it must neither
        lock nor allocate); tests set it to step time instead of sleeping. */
    std::function<double()> clockHook;
    /** The time by `clockHook`. */
    double nowMs() const;
    /** The editor's preset card: sets "preset" without it counting as the host's preset choice,
        then renders the drop when that is wanted (`refreshPreviewIfNeeded`). */
    void setPresetParameter (int index);
    /** With a vocal: renders the drop when it plays, a render is pending or the host's transport
        stands still. */
    void refreshPreviewIfNeeded();
    /** The host's transport played in the last audio block. */
    bool isHostPlaying() const noexcept { return hostPlaying.load(); }

    //==============================================================================
    // The audio callback (ProcessorAudio.cpp)

    /** Audio has run within the last 1000 ms. */
    bool isAudioRunning() const;

    //==============================================================================
    // Live-chain upkeep (ProcessorLive.cpp)

    /** Message thread (the timer, a state restore): deletes retired chains, and builds, updates or
        keeps the live Zorp chain for the document and the macros, at most once per 80 ms. */
    void maintainLiveChain();
    int getLiveChainBuildCount() const;
    /** Whether the upkeep has installed a spec yet (it starts with none). */
    bool hasLiveChainSpec() const;
    /** The length of the live input history in samples (150 ms of the device rate once drained). */
    int getInputHistoryLength() const;

    //==============================================================================
    // Document operations (message thread unless said otherwise)

    /** Sanitises and stores a Treatment (recipe index kept within -1..9), lists its missing
        samples, and with `rerender` renders the drop again when it plays or a render is pending. */
    void setTreatment (const pk::drop::Treatment& treatment, bool rerender);
    /** Sets the vocal's trim, fitted to the vocal; with a Treatment it replaces the document's,
        without one the blocks keep their places on the vocal. A non-finite trim is ignored. */
    void setTrim (pk::drop::TimeSpan trim, const pk::drop::Treatment* treatment);
    /** Sets the trim alone (fitted to the vocal), leaving the Treatment untouched. */
    void setTrimRange (pk::drop::TimeSpan trim);
    /** Points every sample Blort that uses `oldPath` at `newPath`. */
    void relinkSample (const juce::String& oldPath, const juce::String& newPath);
    /** The document's absent sample files, then the paths the last render or export missed. */
    juce::StringArray getMissingSamples() const;
    /** Lists the document's sample files that are not there. Also called by a state restore on a
        host thread. */
    void updateMissingSamples();
    /** Publishes the kept vocal's length as `phraseSeconds`; the caller holds `documentLock`. */
    void updatePhraseLength();
    /** The document Treatment's recipe index, -1 to 9. */
    int getRecipeIndex() const;
    /** Tells the preview render in flight, if any, to stop. */
    void cancelPreviewRender();
    /** Replaces the status line; any thread. */
    void setStatusNotice (const juce::String& text, bool alert);
    /** The status line with its alert flag; any thread. */
    StatusNotice getStatusNotice() const;
    /** Sets the input trim, clamped to -24..24 dB; a non-finite value is refused. */
    void setInputTrimDb (float db);
    /** "take:" and the take id for a recorded take, else the full path of the vocal's file. */
    static juce::String vocalReference (const Plonkwerk::VocalData& vocal);

    /** The loaded vocal, or null. */
    std::shared_ptr<const Plonkwerk::VocalData> getVocal() const;

    //==============================================================================
    // Loads: each returns its request id; only the newest request's result is applied.

    /** Reads an audio file into the vocal on the worker pool; clears the status line first.
        Any thread (a state restore starts loads on a host thread). */
    int startVocalLoad (const juce::File& file);
    /** Runs a take loader on the worker pool; its vocal becomes the vocal. Any thread. */
    int startTakeLoad (TakeLoader loader);

    //==============================================================================
    // Mic recording (ProcessorRecording.cpp); message thread unless said otherwise

    /** RECORD MIC, the first click: arms a take of 60 s plus the pre-roll and listens for the
        first sound. Acts only while idle; a failure leaves the reason in the record status. */
    void startRecording();
    /** RECORD MIC while listening or recording: asks the audio thread to end the take. The timer
        ends it itself when the audio thread has not taken the request within 250 ms. */
    void stopRecording();
    /** 0 idle, 1 listening, 2 recording, 3 stopped or storing the take. Any thread. */
    int getRecordState() const noexcept;
    /** 0 while listening; the take so far while recording, stopped or storing; the last stored
        take's length when idle. */
    double getRecordedSeconds() const;
    /** The recording's message for the record button: "RECORDED ...", "NOTHING RECORDED ..." or
        "COULDN'T RECORD: ...", empty while a recording starts. */
    juce::String getRecordStatus() const;
    /** The length of the last stored take in seconds, 0 when none. */
    double getLastTakeSeconds() const;
    /** The default folder of take files, Plonkwerk/Vocals in the user's Music folder (it need
        not exist); `takesFolderProvider` replaces it when set. */
    juce::File takesFolder() const;
    /** The onset ring's length: 50 ms of the prepared rate, 0 before the first prepare. */
    int getPreRollLength() const noexcept { return preRollLength; }

    /** Where the recording allocates: arming the take buffer, or copying the kept take. */
    enum class TakeAllocation
    {
        arming,
        storing
    };
    /** A seam for tests: called right before each of the recording's allocations on the message
        thread; what it throws is handled as that allocation's failure. Empty in both deliverables. */
    std::function<void (TakeAllocation)> takeAllocationHook;

    //==============================================================================
    // Take naming (ProcessorTakeNaming.cpp); message thread

    /** Whether a freshly kept take has become the vocal since the last call; clears the flag. The
        editor asks for a name when it answers true. */
    bool consumeTakeReadyToName();
    /** Forgets a pending offer to name a take (a restored state or another vocal replaces it). */
    void clearTakeNameRequest();
    /** "RECORDED " + the seconds with one decimal + " s — saved as " + the file's name. */
    static juce::String savedTakeStatus (double seconds, const juce::String& filePath);
    /** Gives the current take a name of its own and renames its WAV file to match (only a file
        in the takes folder is moved); the renamed take is loaded as the vocal. Empty on success,
        otherwise the message to show. */
    juce::String renameTake (const juce::String& newName);

    /** The load id of the kept take that is to be offered for naming, 0 when none. */
    std::atomic<int> takeNameLoadId { 0 };
    /** A kept take has become the vocal and has not been offered for naming yet. */
    std::atomic<bool> takeReadyToName { false };

    //==============================================================================
    // Playback requests

    /** PLAY: renders the drop for playback, or says "Load a vocal first". */
    void requestPreviewRender();
    /** STOP: makes every render in flight stale and asks the audio thread to stop. */
    void stopPlayback();
    /** The render generation, raised by every render request and every stop. */
    int getRenderGeneration() const noexcept { return renderGeneration; }
    /** A preview render has been asked for and its result has not been taken yet. */
    bool isRenderPending() const noexcept { return pendingRenderId != 0 && pendingRenderId == renderGeneration; }
    /** The generation of the newest render asked for, 0 when none waits. */
    int getPendingRenderId() const noexcept { return pendingRenderId; }
    /** Raises the render generation and renders the document for playback (the editor's undo
        restores a drop this way while it plays). */
    void startPreviewRender (bool seamless);
    /** Publishes a play buffer for the audio thread and keeps it until it has been out of use for
        more than 1000 ms; a buffer without two channels of drop and of dry vocal, the dry vocal at
        least as long as the drop, is ignored. Message thread. */
    void adoptPlayBuffer (std::shared_ptr<PlayBuffer> buffer);
    /** How many published play buffers are still kept. */
    int getRetainedPlayBufferCount() const noexcept { return (int) retainedPlayBuffers.size(); }
    /** The vocal converted to a device rate by an earlier render, and that rate; message thread. */
    std::shared_ptr<const Plonkwerk::VocalData> getCachedResampledVocal() const { return cachedResampledVocal; }
    double getCachedResampledRate() const noexcept { return cachedResampledRate; }

    //==============================================================================
    // Export requests (ProcessorExport.cpp)

    /** EXPORT WAV / EXPORT MP3 with the chosen file (MP3 when its extension is "mp3" in any
        case). Ignored while an export runs; refused on the status line without a vocal, and for a
        WAV target while the notice marks this version out of date; otherwise renders and writes
        the drop on the worker pool. Cancel by setting `exportCancelRequested`; `exportBusy`,
        `exportIsMp3` and `exportProgress` tell how it goes. Message thread. */
    void startExport (const juce::File& target);
    /** The full path of the folder of the last successful export; empty before one. */
    juce::String getLastExportPath() const { return lastExportPath; }
    /** The same folder as a file (where the next export dialog opens); empty before one. */
    juce::File getLastExportFolder() const { return lastExportPath.isEmpty() ? juce::File() : juce::File (lastExportPath); }

    //==============================================================================
    // Project files (ProcessorProjects.cpp); message thread

    /** Writes the state, without the editor scale and with "savedBy", as a project file at
        `target` (an earlier file is replaced only by a complete one). Empty on success, otherwise
        the message to show. */
    juce::String saveProject (const juce::File& target);
    /** Restores the state held in a project file, keeping the editor scale. Empty on success,
        otherwise the message to show; a missing vocal or take is reported on the status line. */
    juce::String loadProject (const juce::File& source);
    /** The default folder of project files, Plonkwerk/Projects in the user's application-data
        folder (it need not exist). */
    static juce::File projectsFolder();

    //==============================================================================
    // Parameters and hooks
    juce::AudioProcessorValueTreeState parameters;
    std::function<Plonkwerk::MicSource()> micSourceProvider;
    std::function<void()> openAudioSettings;
    std::function<juce::File()> hostProjectFileProvider;
    std::function<juce::File()> takesFolderProvider;
    /** The editor's scale, saved in the state; a host may save or restore on any thread. */
    std::atomic<float> editorScale { 0.5f };

private:
    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
    void timerCallback() override;
    void startNoticesOnce();
    std::array<float, pk::drop::numMacros> readMacros() const noexcept;

    // Timer steps (ProcessorTimer.cpp)
    void applyHostPresetChange();
    void debounceMacroChanges (double now);

    // Live-chain upkeep (ProcessorLive.cpp)
    LiveChainSpec buildLiveChainSpec();
    void drainLiveInput();
    void primeLiveChain (pk::drop::LiveZorpChain& chain, int chainBlockSize);
    void installLiveChain (const LiveChainSpec& spec, double timeMs, bool immediate);
    bool tryUpdateLiveMixes (const LiveChainSpec& spec);
    void deleteRetiredLiveChains();
    void rebuildLiveChainOffline();

    // Audio callback (ProcessorAudio.cpp)
    void processSubBlock (float* left, float* right, int n, bool isNonRealtime);
    void takePendingPlayBuffer() noexcept;
    void mixPlayback (float* left, float* right, int n) noexcept;
    void selectLiveSide (float* left, float* right, int n, const std::array<float, pk::drop::numMacros>& macros);
    void runLiveSide (bool zorpSide, float* left, float* right, int n);
    void pushLiveInput (const float* left, const float* right, int n);

    // Document operations (ProcessorDocument.cpp)
    double phraseLengthOf (double trimStart, double trimEnd) const;
    void rerenderIfActive();

    // Jobs and loads (ProcessorJobs.cpp)
    void pushJobResult (JobResult result);
    void pollJobResults();
    void applyLoadResult (JobResult& result);
    int startLoad (std::function<Plonkwerk::LoadResult()> load, std::function<juce::String (const juce::String&)> failureText);
    RenderRequest freezeRenderRequest (const juce::String& targetPath);

    // Mic recording (ProcessorRecording.cpp)
    void endRecordingIfAsked() noexcept;
    void feedTake (const float* left, const float* right, int n) noexcept;
    void appendToTake (Plonkwerk::TakeBuffer& take, const float* left, const float* right, int n) noexcept;
    void finishRecording();
    void storeTake (const Plonkwerk::TakeBuffer& take);
    juce::File folderForTakes() const;

    // Take naming (ProcessorTakeNaming.cpp)
    void offerTakeForNaming (int loadId);

    // Exports (ProcessorExport.cpp)
    void runExportJob (const RenderRequest& request);
    void applyExportResult (JobResult& result);

    // Plug-in state (ProcessorState.cpp)
    struct RestoreFollowUp; // what a restore leaves for the message thread
    juce::ValueTree createStateTree (bool forProject);
    void restoreStateTree (const juce::ValueTree& root, bool keepEditorScale);
    void applyRestoreFollowUp (const RestoreFollowUp& followUp);
    void applyPostedRestore();

    // Playback (ProcessorPlayback.cpp)
    void rerenderAfterEdit (bool seamless);
    struct VocalConversion; // the vocal converted to a device rate on the pool
    static JobResult runPreviewRenderJob (RenderRequest request, std::shared_ptr<Plonkwerk::VocalData> cachedVocal,
                                          std::shared_ptr<VocalConversion> conversion, double rate, int generation,
                                          bool seamless, std::shared_ptr<std::atomic<bool>> cancel);
    void applyRenderResult (JobResult& result);
    void sweepRetainedPlayBuffers();
    std::shared_ptr<VocalConversion> convertVocalTo (double rate);
    void convertVocalAhead();
    void cancelVocalConversion();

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
    int playPosition = 0;
    PlayBuffer* fadingBuffer = nullptr;
    int fadePosition = 0;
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
    std::atomic<bool> hostPlaying { false }; // the host's transport in the last block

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
    int takeWritePos = 0;
    int lastLoudSample = -1;
    bool hostWasPlaying = false;
    bool transportJustStopped = false; // this block: the host's transport went from playing to stopped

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
    double cachedResampledRate = 0.0;
    std::shared_ptr<VocalConversion> vocalConversion; // of the current vocal, running or done
    std::shared_ptr<std::atomic<bool>> renderCancelFlag;
    int pendingRenderId = 0;
    bool pendingRenderSeamless = false;
    std::atomic<int> macroChangeCounter { 0 };
    int macroChangeSeen = 0;
    double macroChangedAtMs = 0.0;
    bool macroRenderPending = false;
    std::vector<RetainedPlayBuffer> retainedPlayBuffers;
    juce::CriticalSection liveChainLock;
    LiveChainSpec liveChainSpec = LiveChainSpec::none(); // so the first upkeep always installs
    double lastLiveChainBuildMs = 0.0;
    int liveChainBuildCount = 0;
    std::vector<float> inputHistoryLeft, inputHistoryRight;
    int inputHistoryPos = 0;
    int renderGeneration = 0;
    std::atomic<int> jobsInFlight { 0 };

public:
    std::atomic<int> loadsInFlight { 0 };

private:
    std::atomic<int> latestLoadId { 0 };
    juce::CriticalSection jobResultsLock;
    std::deque<JobResult> jobResults;

public:
    juce::CriticalSection documentLock;
    pk::drop::DropDocument document;

private:
    Plonkwerk::MissingSampleLists missingSampleLists;
    juce::ValueTree restoredTake; // the "Take" child the last restore found; under documentLock
    juce::CriticalSection postedRestoreLock;
    std::shared_ptr<const RestoreFollowUp> postedRestore; // a restore's steps left for the timer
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
    std::unique_ptr<Plonkwerk::TakeBuffer> ownedTakeBuffer; // under recordLock
    double stopClickMs = 0.0;

public:
    /** Guards `recordStatus`, `lastTakeSeconds` and the owned take buffer. */
    juce::CriticalSection recordLock;
    juce::String recordStatus;
    double lastTakeSeconds = 0.0;

private:
    // The status line and its alert flag travel together; the lock is held only while the
    // pointer is swapped or copied (libstdc++ 12's atomic shared_ptr is not race-free by
    // ThreadSanitizer's reading).
    juce::SpinLock statusNoticeLock;
    std::shared_ptr<const StatusNotice> statusNotice { std::make_shared<const StatusNotice>() };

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
