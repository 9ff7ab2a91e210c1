// The plug-in state a host saves and restores, and that project files hold
// (processor/files/SavedState.h describes the tree).
//
// A host may call both on any thread. The writer reads the document, the vocal and the restored
// take under the document lock, so that the vocal reference, the "Drop" tree and the "Take" child
// describe one vocal. The reader checks everything before it changes anything, then changes the
// document under the lock; what only the message thread may do (start loads, render, keep the
// live chain, report a missing file) is done at once on the message thread and otherwise left
// for the timer's next tick.

#include "processor/PluginProcessor.h"

#include "processor/PlatformPaths.h"
#include "processor/files/SavedState.h"
#include "processor/files/TakeAudio.h"
#include "processor/files/TreeXml.h"
#include "processor/files/UntrustedXml.h"

#include "document/DropTree.h"

#include <new>

namespace ids = Plonkwerk::SavedState::ids;

struct PlonkwerkAudioProcessor::RestoreFollowUp
{
    juce::String vocalPath;                               // the vocal the state names
    std::optional<Plonkwerk::SavedState::SavedTake> take; // the take it names, with its bytes
    bool takeMissing = false;                             // it names a take the state does not hold
};

namespace
{
juce::ValueTree takeChildOf (const Plonkwerk::VocalData& take)
{
    juce::ValueTree child (Plonkwerk::SavedState::takeType);
    child.setProperty (ids::takeId, take.takeId, nullptr);
    child.setProperty (ids::takeName, take.takeName, nullptr);
    if (take.takeFile.isNotEmpty())
        child.setProperty (ids::takeFile, take.takeFile, nullptr);
    child.setProperty (ids::flac, juce::var (*take.flac), nullptr);
    return child;
}

bool holdsTakeBytes (const Plonkwerk::VocalData& v)
{
    return v.takeId.isNotEmpty() && v.flac != nullptr && v.flac->getSize() > 0;
}

std::vector<Plonkwerk::SavedState::ParameterDefault> parameterDefaultsOf (const juce::AudioProcessor& processor)
{
    std::vector<Plonkwerk::SavedState::ParameterDefault> defaults;
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            defaults.push_back ({ ranged->paramID, ranged->convertFrom0to1 (ranged->getDefaultValue()) });
    return defaults;
}

juce::String fromUtf8 (const std::string& text)
{
    return juce::String::fromUTF8 (text.data(), (int) text.size());
}
} // namespace

//==============================================================================
juce::ValueTree PlonkwerkAudioProcessor::createStateTree (bool forProject)
{
    juce::ValueTree root (Plonkwerk::SavedState::rootType);
    root.setProperty (ids::stateVersion, Plonkwerk::SavedState::version, nullptr);
    root.setProperty (ids::inputOn, inputOn.load(), nullptr);
    root.setProperty (ids::loop, loopEnabled.load(), nullptr);
    root.setProperty (ids::inputTrimDb, (double) inputTrimDb.load(), nullptr);
    root.appendChild (parameters.copyState(), nullptr);

    pk::drop::DropDocument copy;
    std::shared_ptr<const Plonkwerk::VocalData> takeVocal;
    juce::ValueTree takeToKeep;
    {
        const juce::ScopedLock sl (documentLock);
        copy = document;
        if (vocal != nullptr)
            copy.vocalPath = vocalReference (*vocal).toStdString();

        if (vocal != nullptr && holdsTakeBytes (*vocal))
            takeVocal = vocal;
        else if (restoredTake.isValid()
                 && Plonkwerk::SavedState::takePrefix + restoredTake.getProperty (ids::takeId).toString() == fromUtf8 (copy.vocalPath))
            takeToKeep = restoredTake; // never changed once stored, so it is copied outside the lock
    }

    // The vocal and the restored take are never changed once made: the copies of their bytes
    // (a minute of take is megabytes) are made outside the lock.
    root.appendChild (pk::drop::writeDrop (copy), nullptr);
    if (takeVocal != nullptr)
        root.appendChild (takeChildOf (*takeVocal), nullptr);
    else if (takeToKeep.isValid())
        root.appendChild (takeToKeep.createCopy(), nullptr);

    if (! copy.vocalPath.empty())
        root.setProperty (ids::vocalPath, fromUtf8 (copy.vocalPath), nullptr);

    if (forProject)
        root.setProperty (ids::savedBy, getName() + " " + JucePlugin_VersionString, nullptr);
    else
        root.setProperty (ids::editorScale, (double) editorScale.load(), nullptr);

    return root;
}

void PlonkwerkAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // As copyXmlToBinary writes the tree's XML, byte for byte, with the take's bytes encoded fast.
    Plonkwerk::TreeXml::writeChunk (createStateTree (false), destData);
}

void PlonkwerkAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    try
    {
        // A host's chunk is outside input: it is read only through the checked reader.
        const auto read = Plonkwerk::UntrustedXml::readStateChunkTree (data, sizeInBytes);
        if (read.ok())
            restoreStateTree (read.tree, false);
    }
    catch (const std::bad_alloc&)
    {
        // Out of memory: the state is not restored, or only as far as it got.
    }
}

//==============================================================================
void PlonkwerkAudioProcessor::restoreStateTree (const juce::ValueTree& root, bool keepEditorScale)
{
    auto reading = Plonkwerk::SavedState::read (root, parameters.state.getType(), parameterDefaultsOf (*this));
    if (! reading.has_value())
        return;

    inputOn.store (reading->inputOn);
    loopEnabled.store (reading->loop);
    inputTrimDb.store (reading->inputTrimDb);

    if (reading->parameters.isValid())
        parameters.replaceState (reading->parameters);

    {
        const juce::ScopedLock sl (documentLock);
        // The parameter restore may have flagged a preset change, whose recipe would replace the
        // restored drop.
        presetChangePending.store (false);

        auto restored = reading->document.has_value()
            ? std::move (*reading->document)
            : pk::drop::dropFromRecipe (getPresetIndex(), reading->rootVocalPath);
        if (vocal != nullptr && vocalReference (*vocal).toStdString() == restored.vocalPath)
        {
            const auto span = pk::drop::vocalSpan (restored.trimStart, restored.trimEnd, vocal->lengthSeconds);
            restored.trimStart = span.start;
            restored.trimEnd = span.end;
        }
        document = std::move (restored);
        updatePhraseLength();

        restoredTake = reading->take.has_value() ? reading->take->child : juce::ValueTree();
    }

    // The last render's report was about the drop that is gone.
    missingSampleLists.setReported ({});
    updateMissingSamples();

    if (reading->editorScale.has_value() && ! keepEditorScale)
        editorScale.store (*reading->editorScale);

    auto followUp = std::make_shared<RestoreFollowUp>();
    followUp->vocalPath = reading->vocalPath;
    followUp->take = std::move (reading->take);
    followUp->takeMissing = reading->takeMissing;

    liveChainRebuildRequested.store (true);

    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        {
            // A restore posted earlier from another thread is out of date now.
            const juce::ScopedLock sl (postedRestoreLock);
            postedRestore.reset();
        }
        applyRestoreFollowUp (*followUp);
    }
    else
    {
        const juce::ScopedLock sl (postedRestoreLock);
        postedRestore = std::move (followUp); // a newer restore replaces an older one not yet done
    }
}

void PlonkwerkAudioProcessor::applyPostedRestore()
{
    std::shared_ptr<const RestoreFollowUp> followUp;
    {
        const juce::ScopedLock sl (postedRestoreLock);
        std::swap (followUp, postedRestore);
    }
    if (followUp != nullptr)
        applyRestoreFollowUp (*followUp);
}

void PlonkwerkAudioProcessor::applyRestoreFollowUp (const RestoreFollowUp& followUp)
{
    const auto& path = followUp.vocalPath;

    if (followUp.take.has_value())
    {
        // The take is decoded from its bytes, so its WAV file need not exist any more.
        if (vocal == nullptr || vocalReference (*vocal) != path)
        {
            takeNameLoadId.store (0); // a restored take is not offered for naming
            startTakeLoad ([take = *followUp.take] {
                return Plonkwerk::withTakeFile (Plonkwerk::decodeTakeFlac (take.flac, take.id, take.name), take.file);
            });
        }
    }
    else if (followUp.takeMissing)
    {
        setStatusNotice ("The recording saved with this project is missing", true);
    }
    else if (path.isNotEmpty() && Plonkwerk::isAbsolutePath (path))
    {
        const juce::File file (path);
        if (! file.existsAsFile())
            setStatusNotice ("Saved vocal not found: " + Plonkwerk::fileNameOf (path), true);
        else if (vocal == nullptr || vocal->source != file) // the platform's rule for file names
        {
            takeNameLoadId.store (0);
            startVocalLoad (file);
        }
    }

    rerenderIfActive();
    maintainLiveChain();
}
