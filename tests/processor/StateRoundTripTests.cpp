// The plug-in state: what is written, in which order, and what a restore brings back into a
// fresh processor, the kept take included.

#include "StateFixture.h"

#include "processor/files/SavedState.h"

#include <gtest/gtest.h>

namespace
{
using namespace pk::test;

// Writes a processor's state, changes it where a test needs that, restores it into another
// processor and compares what arrives. SavedSession supplies a state in which the settings differ
// from their defaults, and the tables supply single odd values. A restore applies settings and
// drop at once, but a take or vocal file is loaded in the background, so tests call waitForLoads
// before they look at the vocal. This helper and childTags keep the order of the XML, so comparing
// their lists also checks the order of writing.
juce::StringArray attributeNames (const juce::XmlElement& xml)
{
    juce::StringArray names;
    for (int i = 0; i < xml.getNumAttributes(); ++i)
        names.add (xml.getAttributeName (i));
    return names;
}

// Lists direct children only; what lies inside the Drop or the parameters does not appear.
juce::StringArray childTags (const juce::XmlElement& xml)
{
    juce::StringArray tags;
    for (auto* child : xml.getChildIterator())
        tags.add (child->getTagName());
    return tags;
}

/** A processor with everything a state holds set away from its defaults, a kept take as its vocal
    (whose WAV file is deleted afterwards) and an edited drop. */
struct SavedSession
{
    SavedSession()
    {
        take = keptTake (16000.0, 2.0, "3f2c-take", "Mic take 2024-05-01 10.00.00", scratch.folder);
        // An EXPECT, because gtest's ASSERT macros return from the function and cannot be used in
        // a constructor. The take must be in place before the drop is edited, as the trims below
        // refer to its 2 s.
        EXPECT_TRUE (take != nullptr && useVocal (p, take));
        p.inputOn.store (false);
        p.loopEnabled.store (true);
        p.setInputTrimDb (6.5f);
        p.editorScale.store (0.8f);
        hostSets (p, "space", 0.7f);
        hostSets (p, "preset", 3.0f);
        hostSets (p, "bypass", 1.0f);
        p.tick(); // takes the host's preset change before the drop is edited
        const auto edited = editedDrop ({}, scratch.file ("hit.wav").getFullPathName());
        // Only the trims and the treatment of the edited drop are used. Its empty vocal path is
        // left behind, so the document goes on naming the take.
        p.setTrim ({ edited.trimStart, edited.trimEnd }, &edited.treatment);
    }

    // Declared before the processor, so the folder is there for the constructor's files and is
    // destroyed after the processor.
    ScratchFolder scratch;
    PlonkwerkAudioProcessor p;
    std::shared_ptr<Plonkwerk::VocalData> take;
};
} // namespace

TEST (PluginState, ARoundTripIntoAFreshProcessorBringsBackEverythingAndTheTakeFromItsFlac)
{
    SavedSession saved;
    // With the WAV file gone, the FLAC bytes in the chunk are the one source left for the sound.
    ASSERT_TRUE (juce::File (saved.take->takeFile).deleteFile()) << "the take's WAV file is gone";
    const auto chunk = stateOf (saved.p);
    const auto before = RestorableState::of (saved.p);
    EXPECT_EQ (before.document.vocalPath, "take:3f2c-take");

    PlonkwerkAudioProcessor fresh;
    restore (fresh, chunk);
    // The take's FLAC is decoded in the background; until the result is taken, the fresh processor
    // has no vocal to compare.
    ASSERT_TRUE (waitForLoads (fresh));

    const auto after = RestorableState::of (fresh);
    // The single checks name the setting that failed and compare it with the value that was set.
    // The whole comparison below would also pass if both sides were wrong in the same way.
    EXPECT_FALSE (after.inputOn);
    EXPECT_TRUE (after.loop);
    EXPECT_FLOAT_EQ (after.inputTrimDb, 6.5f);
    EXPECT_FLOAT_EQ (after.editorScale, 0.8f);
    EXPECT_FLOAT_EQ (fresh.spaceValue->load(), 0.7f);
    EXPECT_FLOAT_EQ (fresh.presetValue->load(), 3.0f);
    EXPECT_FLOAT_EQ (fresh.bypassValue->load(), 1.0f);
    EXPECT_EQ (after.document, before.document);
    EXPECT_TRUE (after == before);
    EXPECT_TRUE (fresh.getStatusNotice().text.isEmpty()) << fresh.getStatusNotice().text;

    const auto vocal = fresh.getVocal();
    ASSERT_NE (vocal, nullptr);
    EXPECT_EQ (vocal->takeId, "3f2c-take");
    EXPECT_EQ (vocal->takeName, "Mic take 2024-05-01 10.00.00");
    EXPECT_EQ (vocal->takeFile, saved.take->takeFile) << "the path stays, though the file is gone";
    EXPECT_EQ (vocal->sampleRate, 16000.0);
    ASSERT_EQ (vocal->samples.getNumSamples(), saved.take->samples.getNumSamples());
    // Looks at every 97th sample, 330 of the 32000 per channel. They must be equal without a
    // tolerance, since FLAC loses nothing.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < vocal->samples.getNumSamples(); i += 97)
            ASSERT_EQ (vocal->samples.getSample (ch, i), saved.take->samples.getSample (ch, i));
    // The bytes are carried along as they are, not encoded again, which lets the second state
    // match the first as text.
    EXPECT_TRUE (vocal->flac->matches (saved.take->flac->getData(), saved.take->flac->getSize()));

    // Written again, the restored processor gives the same state.
    EXPECT_EQ (stateXmlOf (fresh)->toString(), stateXmlOf (saved.p)->toString());
}

TEST (PluginState, AttributesAndChildrenAreWrittenInTheirOrder)
{
    {
        PlonkwerkAudioProcessor p;
        const auto xml = stateXmlOf (p);
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getTagName(), "PlonkwerkState");
        // Without a vocal the attribute is left out, not written empty. In the saved session below
        // it stands between inputTrimDb and editorScale.
        EXPECT_EQ (attributeNames (*xml), juce::StringArray ({ "stateVersion", "inputOn", "loop", "inputTrimDb", "editorScale" }))
            << "no vocal, no vocalPath";
        EXPECT_EQ (childTags (*xml), juce::StringArray ({ "PlonkwerkParams", "Drop" }));
        EXPECT_EQ (xml->getStringAttribute ("stateVersion"), "2");
        EXPECT_EQ (xml->getStringAttribute ("inputOn"), "1");
        EXPECT_EQ (xml->getStringAttribute ("loop"), "0");
        EXPECT_EQ (xml->getDoubleAttribute ("inputTrimDb"), 0.0);
        EXPECT_EQ (xml->getDoubleAttribute ("editorScale"), 0.5);
    }

    SavedSession saved;
    const auto xml = stateXmlOf (saved.p);
    EXPECT_EQ (attributeNames (*xml),
               juce::StringArray ({ "stateVersion", "inputOn", "loop", "inputTrimDb", "vocalPath", "editorScale" }));
    EXPECT_EQ (childTags (*xml), juce::StringArray ({ "PlonkwerkParams", "Drop", "Take" }));
    EXPECT_EQ (xml->getStringAttribute ("vocalPath"), "take:3f2c-take");
    // The path is written twice, on the root and on the Drop. A restore can fall back on the
    // Drop's copy when the root has none.
    EXPECT_EQ (xml->getChildByName ("Drop")->getStringAttribute ("vocalPath"), "take:3f2c-take");
    const auto* take = xml->getChildByName ("Take");
    // The prefix "base64:" is how JUCE's ValueTree writes a binary property as XML, so the reader
    // gets a property named flac with the bytes in it.
    EXPECT_EQ (attributeNames (*take), juce::StringArray ({ "id", "name", "file", "base64:flac" }));
    EXPECT_EQ (take->getStringAttribute ("file"), saved.take->takeFile);
}

TEST (PluginState, ARootWithNothingInItRestoresTheDefaultsAndTheCurrentPresetsRecipe)
{
    PlonkwerkAudioProcessor p;
    setUnusualState (p);
    hostSets (p, "preset", 4.0f);
    // Lets the processor take the host's preset change before the restore, so the parameters
    // recorded next are settled.
    p.tick();
    const auto parameters = p.parameters.copyState().toXmlString();

    restoreText (p, "<PlonkwerkState/>");
    // The settings before were input off, loop on and a trim of -7.5, so these three checks show a
    // real return to the defaults. The scale and the parameters have no such default on a restore
    // and stay.
    EXPECT_TRUE (p.inputOn.load());
    EXPECT_FALSE (p.loopEnabled.load());
    EXPECT_EQ (p.inputTrimDb.load(), 0.0f);
    EXPECT_EQ (p.editorScale.load(), 0.9f) << "kept";
    EXPECT_EQ (p.parameters.copyState().toXmlString(), parameters) << "kept";
    const auto d = documentOf (p);
    // The recipe is that of preset 4, the current one, and not recipe 6, which setUnusualState had
    // put into the drop.
    EXPECT_EQ (d.treatment, pk::drop::treatmentFromRecipe (4));
    EXPECT_EQ (d.vocalPath, "");
    EXPECT_EQ (d.trimStart, 0.0);
    EXPECT_EQ (d.trimEnd, 0.0);
    EXPECT_TRUE (p.getStatusNotice().text.isEmpty());
}

TEST (PluginState, TrimAndScaleAreClampedOrRefused)
{
    // The two values follow different rules. A trim is clamped to -24..24, and one that is not a
    // finite number becomes 0, so "-inf" gives 0 and not -24. A scale is never clamped: outside
    // 0.4..1.25, or with trailing letters as in "0.5x", it is refused and the old one stays.
    // Spaces around a number are accepted.
    const struct
    {
        const char* trim;
        float expectedTrim;
        const char* scale;
        float expectedScale; // 0.9: the scale in force stays
    } cases[] = {
        { "30", 24.0f, "2", 0.9f },
        { "-99", -24.0f, "0.4", 0.4f },
        { "nan", 0.0f, "1.25", 1.25f },
        { "1e999", 0.0f, "0.5x", 0.9f },
        { "-inf", 0.0f, "0.39", 0.9f },
        { "12.5", 12.5f, "nan", 0.9f },
        { "abc", 0.0f, "  0.75 ", 0.75f },
        { "", 0.0f, "", 0.9f },
        { "-24", -24.0f, "1.2500001", 0.9f },
        { "1e9999999999", 0.0f, "-1", 0.9f },
    };
    for (const auto& c : cases)
    {
        PlonkwerkAudioProcessor p;
        // Sets the scale to 0.9, which is what the refused rows must leave in place, and the trim
        // to -7.5, which no row expects.
        setUnusualState (p);
        restoreText (p, "<PlonkwerkState inputTrimDb=\"" + std::string (c.trim) + "\" editorScale=\"" + c.scale + "\"/>");
        EXPECT_EQ (p.inputTrimDb.load(), c.expectedTrim) << c.trim;
        EXPECT_EQ (p.editorScale.load(), c.expectedScale) << c.scale;
    }
}

TEST (PluginState, BooleansReadAsJuceReadsThem)
{
    // A text counts as true when its leading 32-bit integer is not 0, or when it is "true" or
    // "yes" in any case. So "2x" is true, while 4294967296 is 2 to the power of 32, wraps to 0 and
    // is false. "+1" is false because JUCE's integer reader does not take a plus sign. An empty
    // value is false even for inputOn, which is true when the attribute is missing.
    const struct
    {
        const char* text;
        bool expected;
    } cases[] = { { "1", true }, { "0", false }, { " yes ", true }, { "TRUE", true }, { "no", false }, { "2x", true }, { "-2147483648", true }, { "4294967296", false }, { "", false }, { "+1", false } };
    for (const auto& c : cases)
    {
        PlonkwerkAudioProcessor p;
        restoreText (p, "<PlonkwerkState inputOn=\"" + std::string (c.text) + "\" loop=\"" + c.text + "\"/>");
        EXPECT_EQ (p.inputOn.load(), c.expected) << c.text;
        EXPECT_EQ (p.loopEnabled.load(), c.expected) << c.text;
    }
}

TEST (PluginState, TheRecipeIndexIsReadByTheDropsRuleAndKeptWithinTheTable)
{
    // The drop's reader takes an index outside -1..9 as its default, 0, before the restore's
    // own clamp could make it 9.
    const struct
    {
        const char* saved;
        int restored;
    } cases[] = { { "12", 0 }, { "-5", 0 }, { "9", 9 }, { "-1", -1 }, { "3.9", 3 }, { "nan", 0 } };
    for (const auto& c : cases)
    {
        PlonkwerkAudioProcessor p;
        auto xml = stateXmlOf (p);
        // Changes one attribute of a state the processor wrote itself, so the odd index is the
        // only thing that can make the result differ.
        xml->getChildByName ("Drop")->getChildByName ("Treatment")->setAttribute ("recipe", c.saved);
        restoreXml (p, *xml);
        EXPECT_EQ (documentOf (p).treatment.recipe, c.restored) << c.saved;
        EXPECT_EQ (p.getRecipeIndex(), c.restored);
    }

    // Without a drop, the recipe is the current preset's, within the table.
    PlonkwerkAudioProcessor p;
    hostSets (p, "preset", 9.0f);
    // No tick comes between the host's change and the restore, so the recipe must follow the
    // parameter's present value.
    restoreText (p, "<PlonkwerkState/>");
    EXPECT_EQ (documentOf (p).treatment, pk::drop::treatmentFromRecipe (9));
}

TEST (PluginState, ParameterValuesThatAreNoNumberTakeTheParametersDefault)
{
    // Besides words and infinities the list has "1e999", which is too large for a double, and
    // "0x1p3", which C's number parser would read as 8.
    const char* values[] = { "nan", "inf", "-inf", "1e999", "0x1p3", "abc", "" };
    for (const auto* value : values)
    {
        PlonkwerkAudioProcessor p;
        StepClock clock;
        // The processor's time comes from this clock, which the test moves by hand, so the timer
        // steps below do not depend on the machine's speed.
        clock.attach (p);
        p.prepareToPlay (48000.0, 512);
        hostSets (p, "space", 0.9f);
        hostSets (p, "riser", 0.9f);
        auto xml = stateXmlOf (p);
        // Spoils just space and preset. The riser keeps its 0.9 and shows that one bad value does
        // not cost the others.
        for (auto* param : xml->getChildByName ("PlonkwerkParams")->getChildIterator())
            if (param->getStringAttribute ("id") == "space" || param->getStringAttribute ("id") == "preset")
                param->setAttribute ("value", value);
        restoreXml (p, *xml);

        EXPECT_EQ (p.spaceValue->load(), 0.3f) << value;
        EXPECT_EQ (p.presetValue->load(), 0.0f) << value;
        EXPECT_FLOAT_EQ (p.riserValue->load(), 0.9f) << "a good value is restored beside them";
        // A NaN is not equal even to itself, so one left in a parameter would look like a change
        // on each timer step and could keep the live chain rebuilding.
        for (auto* param : p.getParameters())
            EXPECT_TRUE (std::isfinite (param->getValue())) << value;

        // The live chain settles: after one more step, a second of timer steps builds nothing.
        clock.ms += 100.0;
        p.tick();
        // Read after the step that may still build for the restored values. The 60 steps of 16 ms
        // that follow must not add to it.
        const int builds = p.getLiveChainBuildCount();
        for (int i = 0; i < 60; ++i)
        {
            clock.ms += 16.0;
            p.tick();
        }
        EXPECT_EQ (p.getLiveChainBuildCount(), builds) << value;
        p.releaseResources();
    }
}

TEST (PluginState, TheVocalAlreadyLoadedIsNotLoadedAgainAndItsTrimsAreFitted)
{
    ScratchFolder scratch;
    const auto file = writeVoice (scratch.file ("voice.wav"), 2.0);
    PlonkwerkAudioProcessor p;
    ASSERT_TRUE (loadVocal (p, file));
    // Kept so the shared pointers can be compared later: the same object must still be in use, not
    // an equal one loaded again.
    const auto loaded = p.getVocal();

    auto xml = stateXmlOf (p);
    auto* drop = xml->getChildByName ("Drop");
    drop->setAttribute ("trimStart", 0.5);
    drop->setAttribute ("trimEnd", 9.0);
    restoreXml (p, *xml);

    // Must be checked before waitForLoads, because after it the count would be 0 even if a load
    // had been started.
    EXPECT_EQ (p.loadsInFlight.load(), 0) << "no load started";
    ASSERT_TRUE (waitForLoads (p));
    EXPECT_EQ (p.getVocal(), loaded);
    const auto d = documentOf (p);
    EXPECT_DOUBLE_EQ (d.trimStart, 0.5);
    EXPECT_DOUBLE_EQ (d.trimEnd, 2.0) << "fitted to the 2 s vocal";
    // The phrase runs from 0.5 to the fitted end at 2.0, so it lasts 1.5 s; with the saved end of
    // 9.0 it would be 8.5.
    EXPECT_DOUBLE_EQ (p.phraseSeconds.load(), 1.5);

    // Another file is loaded.
    const auto other = writeVoice (scratch.file ("other.wav"), 1.0);
    // Only the root's path is replaced. The Drop still names voice.wav, so this also shows that
    // the root's path comes first.
    xml->setAttribute ("vocalPath", other.getFullPathName());
    restoreXml (p, *xml);
    // The count stays at 1 until waitForLoads lets the processor take the result.
    EXPECT_EQ (p.loadsInFlight.load(), 1);
    ASSERT_TRUE (waitForLoads (p));
    EXPECT_EQ (p.getVocal()->source, other);
}

TEST (PluginState, AMissingTakeOrVocalIsReportedAndARelativePathIsSilent)
{
    ScratchFolder scratch;
    const auto gone = scratch.file ("gone.wav").getFullPathName();
    // A take reference is reported as missing when its Take is absent, has no bytes, states a size
    // of 0, or when another element has the id first. An absolute path to a missing file is
    // reported by its file name, also when only the Drop has it. A relative path, one with a tilde
    // or a wrongly cased "Take:" is passed over without a word.
    const struct
    {
        std::string state;
        juce::String alert; // empty: nothing reported
    } cases[] = {
        { "<PlonkwerkState vocalPath=\"take:abc\"/>", "The recording saved with this project is missing" },
        { "<PlonkwerkState vocalPath=\"take:abc\"><Take id=\"abc\" name=\"x\"/></PlonkwerkState>",
          "The recording saved with this project is missing" },
        { "<PlonkwerkState vocalPath=\"take:abc\"><Take id=\"abc\" base64:flac=\"0.\"/></PlonkwerkState>",
          "The recording saved with this project is missing" },
        { "<PlonkwerkState vocalPath=\"take:abc\"><Drop id=\"abc\" base64:flac=\"3.AAAA\"/><Take id=\"abc\" base64:flac=\"3.AAAA\"/></PlonkwerkState>",
          "The recording saved with this project is missing" }, // the first child with the id is no Take
        { "<PlonkwerkState vocalPath=\"take:\"/>", "The recording saved with this project is missing" },
        { "<PlonkwerkState vocalPath=\"" + gone.toStdString() + "\"/>", "Saved vocal not found: gone.wav" },
        { "<PlonkwerkState><Drop vocalPath=\"" + gone.toStdString() + "\"/></PlonkwerkState>", "Saved vocal not found: gone.wav" },
        { "<PlonkwerkState vocalPath=\"voice.wav\"/>", "" },
        { "<PlonkwerkState vocalPath=\"~/voice.wav\"/>", "" },
        { "<PlonkwerkState vocalPath=\"Take:abc\"/>", "" }, // not a take reference, not absolute
        { "<PlonkwerkState vocalPath=\"\"/>", "" },
        { "<PlonkwerkState/>", "" },
    };

    for (const auto& c : cases)
    {
        PlonkwerkAudioProcessor p;
        ASSERT_TRUE (useVocal (p, toneVocal (8000.0, 1.0)));
        const auto loaded = p.getVocal();
        // A known notice makes silence visible: the rows with an empty alert must leave this text
        // in place.
        p.setStatusNotice ("earlier", false);
        restoreText (p, c.state);
        // Nothing is started for a path that leads nowhere, so the outcome is known as soon as the
        // restore returns and no wait is needed.
        EXPECT_EQ (p.loadsInFlight.load(), 0) << c.state;
        const auto notice = p.getStatusNotice();
        if (c.alert.isEmpty())
        {
            EXPECT_EQ (notice.text, "earlier") << c.state;
        }
        else
        {
            EXPECT_EQ (notice.text, c.alert) << c.state;
            EXPECT_TRUE (notice.alert);
        }
        EXPECT_EQ (p.getVocal(), loaded) << "the loaded vocal stays";
    }
}

TEST (PluginState, ARestoredTakeIsWrittenBackWhileItDecodesAndAfterItFailed)
{
    SavedSession saved;
    auto xml = stateXmlOf (saved.p);
    const auto original = xml->getChildByName ("Take")->toString();

    // Still decoding: the load's result has not been taken yet.
    PlonkwerkAudioProcessor p;
    restoreXml (p, *xml);
    // The fresh processor has no vocal yet, because waitForLoads has not run. A state saved at
    // this moment must still contain the take, or a project saved right after opening would lose
    // its recording.
    EXPECT_EQ (p.getVocal(), nullptr);
    EXPECT_EQ (stateXmlOf (p)->getChildByName ("Take")->toString(), original);
    ASSERT_TRUE (waitForLoads (p));
    ASSERT_NE (p.getVocal(), nullptr);

    // Damaged bytes: the decode fails, and the take is written back as it was read.
    juce::MemoryBlock junk (4096);
    for (std::size_t i = 0; i < junk.getSize(); ++i)
        junk[i] = (char) (i * 7);
    // The encoding states the right size, so the take is read without complaint and fails only
    // when its FLAC is decoded. That is why the notice says damaged and not missing.
    xml->getChildByName ("Take")->setAttribute ("base64:flac", junk.toBase64Encoding());
    const auto damaged = xml->getChildByName ("Take")->toString();
    PlonkwerkAudioProcessor q;
    restoreXml (q, *xml);
    ASSERT_TRUE (waitForLoads (q));
    EXPECT_EQ (q.getStatusNotice().text, "The recording saved with this project is damaged");
    EXPECT_EQ (q.getVocal(), nullptr);
    const auto again = stateXmlOf (q);
    // Path and bytes stay together in the written state, so saving a project again does not
    // discard a recording that could not be decoded.
    EXPECT_EQ (again->getStringAttribute ("vocalPath"), "take:3f2c-take");
    EXPECT_EQ (again->getChildByName ("Take")->toString(), damaged);

    // Once another vocal is loaded, the take is no longer written.
    ASSERT_TRUE (useVocal (q, toneVocal (8000.0, 1.0)));
    EXPECT_EQ (stateXmlOf (q)->getChildByName ("Take"), nullptr);
}

TEST (PluginState, ATakeFileIsKeptOnlyAsAnAbsolutePathToAWavFile)
{
    // A path is kept when it is absolute and ends in .wav, in upper or lower case. The one ending
    // in .wav.txt shows that the last extension counts. Any other path is replaced by an empty
    // one.
    const struct
    {
        const char* file;
        const char* kept;
    } cases[] = {
        { "/music/takes/Mic take.wav", "/music/takes/Mic take.wav" },
        { "/music/takes/LOUD.WAV", "/music/takes/LOUD.WAV" },
        { "takes/Mic take.wav", "" },
        { "~/Mic take.wav", "" },
        { "/etc/passwd", "" },
        { "/music/takes/Mic take.wav.txt", "" },
        { "", "" },
    };
    // Real FLAC bytes, made once and used for all rows, so each take can be decoded and only the
    // path differs.
    const auto bytes = keptTake (8000.0, 0.25, "t1", "")->flac;
    for (const auto& c : cases)
    {
        juce::ValueTree root ("PlonkwerkState");
        root.setProperty ("vocalPath", "take:t1", nullptr);
        juce::ValueTree take ("Take");
        take.setProperty ("id", "t1", nullptr);
        take.setProperty ("file", c.file, nullptr);
        // Stored as binary under the plain name flac. createXml below turns it into base64:flac,
        // the form a saved state has.
        take.setProperty ("flac", juce::var (*bytes), nullptr);
        root.appendChild (take, nullptr);

        // Checks the reader alone first; the processor below then gets the same tree as a chunk,
        // so the rule is tested from end to end.
        const auto reading = Plonkwerk::SavedState::read (root, "PlonkwerkParams", {});
        ASSERT_TRUE (reading.has_value() && reading->take.has_value()) << c.file;
        EXPECT_EQ (reading->take->file, c.kept) << c.file;

        PlonkwerkAudioProcessor p;
        restoreXml (p, *root.createXml());
        ASSERT_TRUE (waitForLoads (p));
        // A refused path costs only the path: the take is still restored from its FLAC bytes.
        ASSERT_NE (p.getVocal(), nullptr);
        EXPECT_EQ (p.getVocal()->takeFile, c.kept) << c.file;
    }
}
