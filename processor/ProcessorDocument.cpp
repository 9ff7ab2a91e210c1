// The processor's operations on the drop document and the small published state around it.

#include "processor/PluginProcessor.h"

#include "processor/PlatformPaths.h"

#include <cmath>

namespace
{
// Keeps a recipe index between -1 and the last preset: -5 becomes -1, and an index equal to
// numPresets becomes numPresets - 1.
int clampRecipe (int recipe) noexcept
{
    return juce::jlimit (-1, pk::drop::numPresets - 1, recipe);
}
}

//==============================================================================
double PlonkwerkAudioProcessor::phraseLengthOf (double trimStart, double trimEnd) const
{
    // Without a vocal there is nothing to measure, so every trim counts as 3 seconds, and the old
    // and new lengths in setTrim come out equal.
    if (vocal == nullptr)
        return 3.0;
    return pk::drop::vocalSpan (trimStart, trimEnd, vocal->lengthSeconds).length();
}

// Callers hold documentLock, so phraseSeconds changes together with the trim; buildLiveChainSpec
// reads it under the same lock.
void PlonkwerkAudioProcessor::updatePhraseLength()
{
    phraseSeconds.store (phraseLengthOf (document.trimStart, document.trimEnd));
}

void PlonkwerkAudioProcessor::rerenderIfActive()
{
    if (! playing.load() && ! isRenderPending())
        return;
    if (vocal != nullptr)
        startPreviewRender (false);
    else
        requestPreviewRender();
}

//==============================================================================
void PlonkwerkAudioProcessor::setTreatment (const pk::drop::Treatment& treatment, bool rerender)
{
    // The copy is prepared before the lock is taken, so documentLock covers only the move into the
    // document.
    auto copy = treatment;
    pk::drop::sanitiseTreatment (copy);
    copy.recipe = clampRecipe (copy.recipe);
    {
        const juce::ScopedLock sl (documentLock);
        document.treatment = std::move (copy);
    }
    // Has to follow the release of documentLock: updateMissingSamples takes updateLock first and
    // documentLock second, and a call with documentLock held would reverse that order and could
    // deadlock.
    updateMissingSamples();

    if (rerender)
        rerenderAfterEdit (true);
}

// A given treatment is stored along with the trim; with null, the existing treatment is shifted to
// fit the new trim. The vocal pointer is read without a lock here, so this belongs on the message
// thread, the only one that changes it.
void PlonkwerkAudioProcessor::setTrim (pk::drop::TimeSpan trim, const pk::drop::Treatment* treatment)
{
    if (! std::isfinite (trim.start) || ! std::isfinite (trim.end))
        return;

    if (vocal != nullptr)
        trim = pk::drop::vocalSpan (trim.start, trim.end, vocal->lengthSeconds);

    {
        const juce::ScopedLock sl (documentLock);
        // The lengths and the shift below need the old trim, so the new start and end are stored
        // only after the treatment is done.
        const double oldLength = phraseLengthOf (document.trimStart, document.trimEnd);
        const double newLength = phraseLengthOf (trim.start, trim.end);

        if (treatment != nullptr)
        {
            document.treatment = *treatment;
            document.treatment.recipe = clampRecipe (document.treatment.recipe);
        }
        else
        {
            // The offset is the old start minus the new one: moving the start from 1.0 to 1.5 s
            // passes -0.5.
            document.treatment.shiftWithTrim (document.trimStart - trim.start, oldLength, newLength);
        }

        pk::drop::sanitiseTreatment (document.treatment);
        document.trimStart = trim.start;
        document.trimEnd = trim.end;
        updatePhraseLength();
    }

    if (treatment != nullptr)
        updateMissingSamples();

    // While playing, seamless; while a render is pending, as seamless as that render.
    rerenderAfterEdit (true);
}

// Unlike setTrim, this leaves the treatment as it is and renders again only while playing or while
// a render is pending.
void PlonkwerkAudioProcessor::setTrimRange (pk::drop::TimeSpan trim)
{
    if (! std::isfinite (trim.start) || ! std::isfinite (trim.end))
        return;

    if (vocal != nullptr)
        trim = pk::drop::vocalSpan (trim.start, trim.end, vocal->lengthSeconds);

    {
        const juce::ScopedLock sl (documentLock);
        document.trimStart = trim.start;
        document.trimEnd = trim.end;
        updatePhraseLength();
    }

    rerenderIfActive();
}

void PlonkwerkAudioProcessor::relinkSample (const juce::String& oldPath, const juce::String& newPath)
{
    // Sample paths are kept as UTF-8 in the document and must match exactly; each sample sound
    // with the old path is changed.
    const auto oldUtf8 = oldPath.toStdString();
    const auto newUtf8 = newPath.toStdString();
    {
        const juce::ScopedLock sl (documentLock);
        for (auto& blort : document.treatment.sounds)
            if (blort.kind == pk::drop::BlortKind::sample && blort.samplePath == oldUtf8)
                blort.samplePath = newUtf8;
    }

    missingSampleLists.forgetReported (oldPath);
    updateMissingSamples();
    rerenderIfActive();
}

juce::StringArray PlonkwerkAudioProcessor::getMissingSamples() const
{
    return missingSampleLists.combined();
}

void PlonkwerkAudioProcessor::updateMissingSamples()
{
    // Held from reading the paths to storing the result, so of two overlapping scans the slower
    // cannot overwrite a newer list with an older one.
    const juce::ScopedLock updating (missingSampleLists.updateLock);

    juce::StringArray paths;
    {
        const juce::ScopedLock sl (documentLock);
        for (const auto& blort : document.treatment.sounds)
            if (blort.kind == pk::drop::BlortKind::sample && ! blort.samplePath.empty())
                paths.addIfNotAlreadyThere (juce::String::fromUTF8 (blort.samplePath.c_str()), false);
    }

    // The files are checked outside the document lock, which the audio thread may want.
    juce::StringArray absent;
    // A path that is not absolute counts as absent without a look at the disk.
    for (const auto& path : paths)
        if (! Plonkwerk::isAbsolutePath (path) || ! juce::File (path).existsAsFile())
            absent.add (path);

    missingSampleLists.setAbsent (std::move (absent));
}

int PlonkwerkAudioProcessor::getRecipeIndex() const
{
    const juce::ScopedLock sl (documentLock);
    return clampRecipe (document.treatment.recipe);
}

void PlonkwerkAudioProcessor::cancelPreviewRender()
{
    // The flag is raised before the reference is dropped, because afterwards it cannot be reached
    // from here. A second call does nothing.
    if (renderCancelFlag != nullptr)
        renderCancelFlag->store (true);
    renderCancelFlag.reset();
}

void PlonkwerkAudioProcessor::setStatusNotice (const juce::String& text, bool alert)
{
    // Built before the spin lock is taken, so no other thread spins while memory is allocated.
    std::shared_ptr<const StatusNotice> notice = std::make_shared<const StatusNotice> (StatusNotice { text, alert });
    {
        const juce::SpinLock::ScopedLockType sl (statusNoticeLock);
        std::swap (statusNotice, notice);
    }
    // The old notice is released here, after the exchange, outside the lock.
}

PlonkwerkAudioProcessor::StatusNotice PlonkwerkAudioProcessor::getStatusNotice() const
{
    std::shared_ptr<const StatusNotice> notice;
    {
        const juce::SpinLock::ScopedLockType sl (statusNoticeLock);
        notice = statusNotice;
    }
    // The local pointer keeps the notice alive, so its text can be copied after the lock is
    // released even if a new notice has replaced it.
    return *notice;
}

void PlonkwerkAudioProcessor::setInputTrimDb (float db)
{
    if (std::isfinite (db))
        inputTrimDb.store (juce::jlimit (-24.0f, 24.0f, db));
}

// Gives the text stored as document.vocalPath, by which applyLoadResult tells a reload from a
// different vocal. A take with id "7" becomes "take:7"; other vocals use their full path.
juce::String PlonkwerkAudioProcessor::vocalReference (const Plonkwerk::VocalData& v)
{
    if (v.takeId.isNotEmpty())
        return "take:" + v.takeId;
    return v.source.getFullPathName();
}

std::shared_ptr<const Plonkwerk::VocalData> PlonkwerkAudioProcessor::getVocal() const
{
    const juce::ScopedLock sl (documentLock);
    return vocal;
}
