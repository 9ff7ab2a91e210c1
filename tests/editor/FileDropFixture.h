#pragma once

// The editor page with sound files of the test's own in its temporary home, and points on the
// drop strip turned into the editor's coordinates, as the desktop hands them to a file drop.

#include "EditorFixture.h"

#include "processor/AppSettings.h"
#include "ui/picker/SampleFolders.h"

#include <cmath>

namespace pk::test
{

/** The flags of a dialog that opens one existing file. */
inline constexpr int openForFiles = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;

/** A vocal read from `file` (which need not exist). */
inline std::shared_ptr<Plonkwerk::VocalData> vocalFromFile (const juce::File& file)
{
    auto v = toneVocal (48000.0, 2.0);
    v->takeId.clear();
    v->takeName.clear();
    v->source = file;
    return v;
}

struct FileSession : EditorSession
{
    explicit FileSession (float scale = 1.0f) : EditorSession (ProgramKind::plugIn, scale) {}

    /** A mono 16-bit WAV of a tone at 48 kHz in the home folder (made with its folders). */
    juce::File sound (const juce::String& relative, double seconds = 0.5) const
    {
        const auto file = home.folder.getChildFile (relative);
        file.getParentDirectory().createDirectory();
        return writeBytes (file, wavBytes (48000, 1, (int) std::lround (seconds * 48000.0), false, [] (int, int i) {
                               return 0.4f * std::sin (0.05f * (float) i);
                           }));
    }

    /** A file that no reader opens. */
    juce::File junk (const juce::String& relative) const
    {
        const auto file = home.folder.getChildFile (relative);
        file.getParentDirectory().createDirectory();
        file.replaceWithText ("this is not audio");
        return file;
    }

    juce::File folder (const juce::String& relative) const
    {
        const auto f = home.folder.getChildFile (relative);
        f.createDirectory();
        return f;
    }

    Plonkwerk::UI::DropStrip& strip() { return editor().getDropStrip(); }

    /** The editor point over the strip point (rounded, as the desktop's drop positions are). */
    juce::Point<int> onStrip (float x, float y)
    {
        return editor().getLocalPoint (&strip(), juce::Point<float> (x, y)).roundToInt();
    }

    /** The strip's x of a time. */
    float xOf (double seconds) { return strip().timeToX (seconds); }

    /** The strip time the editor point lies on. */
    double timeAt (juce::Point<int> at)
    {
        return strip().xToTime ((double) strip().getLocalPoint (&editor(), at.toFloat()).x);
    }

    /** The middle of a lane, in strip coordinates. */
    float laneMiddle (Plonkwerk::UI::StripLane lane)
    {
        auto& st = strip();
        switch (lane)
        {
            case Plonkwerk::UI::StripLane::blorts: return 0.5f * (Plonkwerk::UI::DropStrip::lanesTop + st.vocalLaneY());
            case Plonkwerk::UI::StripLane::vocal: return 0.5f * (st.vocalLaneY() + st.zorpLaneY());
            case Plonkwerk::UI::StripLane::zorp: return 0.5f * (st.zorpLaneY() + st.underLaneY());
            case Plonkwerk::UI::StripLane::under: break;
        }
        return 0.5f * (st.underLaneY() + st.laneBottom());
    }

    void drop (const juce::StringArray& files, juce::Point<int> at)
    {
        editor().fileDragEnter (files, at.x, at.y);
        editor().fileDragMove (files, at.x, at.y);
        editor().filesDropped (files, at.x, at.y);
    }

    const std::vector<pk::drop::SoundBlock>& blorts() { return editor().getController().getWorking().sounds; }

    /** The Blorts the processor has been handed. */
    std::vector<pk::drop::SoundBlock> documentBlorts() const
    {
        const juce::ScopedLock sl (p->documentLock);
        return p->document.treatment.sounds;
    }

    /** The vocal's file, or an empty path. */
    juce::String vocalPath() const
    {
        const auto v = vocal();
        return v == nullptr ? juce::String() : v->source.getFullPathName();
    }

    /** "lastSampleFolder" in the settings file, "<none>" when absent. */
    static juce::String savedSampleFolder()
    {
        return Plonkwerk::openAppSettings()->getValue (Plonkwerk::UI::lastSampleFolderKey, "<none>");
    }
};

/** Counts a component's repaints (it owns the recorder once attached). */
struct RepaintCounter : juce::CachedComponentImage
{
    explicit RepaintCounter (juce::Component& c) : component (c) { component.setCachedComponentImage (this); }
    void paint (juce::Graphics& g) override { component.paint (g); }
    bool invalidateAll() override { return ++repaints, false; }
    bool invalidate (const juce::Rectangle<int>&) override { return ++repaints, false; }
    void releaseResources() override {}

    juce::Component& component;
    int repaints = 0;
};

} // namespace pk::test
