// Worker jobs and their results, and the loads of a vocal or a take through the worker pool.
//
// A job never changes the processor's state: it builds a JobResult and queues it. The timer's
// tick takes the results out oldest first, on the message thread, and applies them.

#include "processor/PluginProcessor.h"

#include "processor/PlatformPaths.h"
#include "processor/files/AudioFormats.h"
#include "processor/files/VocalFile.h"

#include <new>

juce::String Plonkwerk::describeException (std::exception_ptr error)
{
    // Tested first because std::rethrow_exception must not be given a null pointer.
    if (error == nullptr)
        return "unexpected error";
    try
    {
        std::rethrow_exception (error);
    }
    catch (const std::bad_alloc&)
    {
        // std::bad_alloc derives from std::exception, so its handler has to stand before the
        // general one for this text to be used.
        return "out of memory";
    }
    catch (const std::exception& e)
    {
        return juce::String::fromUTF8 (e.what());
    }
    catch (...)
    {
        return "unexpected error";
    }
}

//==============================================================================
void PlonkwerkAudioProcessor::pushJobResult (JobResult result)
{
    const juce::ScopedLock sl (jobResultsLock);
    jobResults.push_back (std::move (result));
}

void PlonkwerkAudioProcessor::pollJobResults()
{
    juce::ScopedLock sl (jobResultsLock);
    while (! jobResults.empty())
    {
        // The result leaves the queue before the lock is released, since jobs may append
        // meanwhile. The loop tests the queue again under the lock, so results that arrive during
        // an apply are handled in the same call.
        auto result = std::move (jobResults.front());
        jobResults.pop_front();
        {
            // Never held while a result is applied, so a job that finishes now does not wait.
            const juce::ScopedUnlock unlocked (jobResultsLock);
            switch (result.kind)
            {
                case JobResult::loadKind: applyLoadResult (result); break;
                case JobResult::renderKind: applyRenderResult (result); break;
                case JobResult::exportKind: applyExportResult (result); break;
                default: break;
            }
        }
    }
}

void PlonkwerkAudioProcessor::applyLoadResult (JobResult& result)
{
    // Stands before the early returns, so superseded and failed loads are counted down too.
    loadsInFlight.fetch_sub (1);

    // If loads 4 and 5 were asked for, the result of 4 is dropped here, even when it finishes
    // last.
    if (result.id != latestLoadId.load())
        return; // a newer load was asked for

    // A failed load changes only the status line: the previous vocal, its trim and any playback
    // stay as they are.
    if (result.load.vocal == nullptr)
    {
        setStatusNotice (result.load.error, true);
        return;
    }

    if (playing.load())
        stopPlayback();

    {
        const juce::ScopedLock sl (documentLock);
        // Measured while the old vocal is still in place, because phraseLengthOf reads the vocal's
        // length.
        const double oldLength = phraseLengthOf (document.trimStart, document.trimEnd);

        vocal = std::move (result.load.vocal);
        cachedResampledVocal.reset();

        const auto reference = vocalReference (*vocal).toStdString();
        // Loading the same reference again keeps the trim and the treatment; a different one
        // starts from a zero trim, and the treatment is fitted to the new length below.
        const bool changed = reference != document.vocalPath;
        if (changed)
            document.trimStart = document.trimEnd = 0.0;
        document.vocalPath = reference;

        // Done for an unchanged reference as well, since the audio behind it may have another
        // length than when the trim was stored.
        const auto span = pk::drop::vocalSpan (document.trimStart, document.trimEnd, vocal->lengthSeconds);
        document.trimStart = span.start;
        document.trimEnd = span.end;

        if (changed)
        {
            document.treatment.shiftWithTrim (0.0, oldLength, span.length());
            pk::drop::sanitiseTreatment (document.treatment);
        }
        phraseSeconds.store (span.length());
    }

    // A loader may keep its vocal with a warning (a take whose WAV file could not be written).
    setStatusNotice (result.load.error, result.load.error.isNotEmpty());

    offerTakeForNaming (result.id);
}

//==============================================================================
int PlonkwerkAudioProcessor::startLoad (std::function<Plonkwerk::LoadResult()> load,
                                        std::function<juce::String (const juce::String&)> failureText)
{
    // With the counter at 4, this load gets id 5 and the counter becomes 5. Earlier loads are
    // therefore superseded at once, before this job has even started.
    const int id = latestLoadId.fetch_add (1) + 1;
    loadsInFlight.fetch_add (1);
    setStatusNotice ({}, false);

    // The loader is moved into the job, but failureText is copied, because the handler for a
    // failed addJob below still needs it.
    auto job = [this, id, load = std::move (load), failureText] {
        JobResult result;
        result.kind = JobResult::loadKind;
        result.id = id;
        try
        {
            result.load = load();
        }
        catch (...)
        {
            try
            {
                result.load = {};
                result.load.error = failureText (Plonkwerk::describeException (std::current_exception()));
            }
            catch (...)
            {
                loadsInFlight.fetch_sub (1); // not even the message could be made: the result is lost
                return;
            }
        }

        try
        {
            pushJobResult (std::move (result));
        }
        catch (...)
        {
            // A result that was never queued does not reach applyLoadResult, so the count is
            // lowered here instead.
            loadsInFlight.fetch_sub (1);
        }
    };

    try
    {
        pool.addJob (std::move (job));
    }
    catch (...)
    {
        loadsInFlight.fetch_sub (1);
        // An older load must not overwrite the status line of a newer one.
        if (id == latestLoadId.load())
            setStatusNotice (failureText (Plonkwerk::describeException (std::current_exception())), true);
    }
    return id;
}

int PlonkwerkAudioProcessor::startVocalLoad (const juce::File& file)
{
    const auto path = file.getFullPathName();
    return startLoad (
        [path] {
            // The format manager is made inside the job, so no two loads share one across worker
            // threads.
            juce::AudioFormatManager formats;
            Plonkwerk::registerAudioFormats (formats);
            return Plonkwerk::loadVocalFile (juce::File (path), formats);
        },
        [path] (const juce::String& reason) { return "Could not load " + Plonkwerk::fileNameOf (path) + ": " + reason; });
}

int PlonkwerkAudioProcessor::startTakeLoad (TakeLoader loader)
{
    return startLoad (std::move (loader),
                      [] (const juce::String& reason) { return "Could not use the recording: " + reason; });
}

//==============================================================================
PlonkwerkAudioProcessor::RenderRequest PlonkwerkAudioProcessor::freezeRenderRequest (const juce::String& targetPath)
{
    // Gathers all that a render needs into one object on the message thread, so a job can work
    // from it while the user goes on editing.
    RenderRequest request;
    request.vocal = vocal; // the pointer changes only on the message thread
    {
        // Trim and treatment are copied under one lock, so both come from the same edit.
        const juce::ScopedLock sl (documentLock);
        request.trimStart = document.trimStart;
        request.trimEnd = document.trimEnd;
        request.treatment = document.treatment;
    }
    request.macros = readMacros();
    request.tempoBpm = tempoBpm.load();
    request.targetPath = targetPath;
    return request;
}
