#pragma once

// A stand-in for the REAPER workstation as a VST3 plug-in sees it: a host context with counted
// references that answers only REAPER's interface id, and a table of REAPER functions that read
// one test record. Shared by the bridge's tests and its benchmark.

#include "processor/host/ReaperBridge.h"
#include "processor/host/ReaperInterface.h"

#include <array>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace pk::test
{

/** What the fake REAPER functions answer. One record is active at a time (FakeReaper). */
struct FakeReaperRecord
{
    // The plug-in's track.
    double recArm = 1.0, recMon = 1.0, recInput = 0.0;
    bool trackIsValid = true;
    std::map<int, std::optional<std::string>> channelNames; // absent: null; nullopt: null too
    // A channel whose name the fake returns as this many bytes of 'x' without a terminating
    // zero inside them (-1: none).
    int unterminatedChannel = -1;

    // GetAudioDeviceInfo: the attribute texts ("MODE", "IDENT_IN"); an absent attribute fails.
    std::map<std::string, std::string> deviceInfo;
    bool deviceInfoFillsWholeBuffer = false; // writes every byte, none of them zero

    // EnumProjects: the file name of each open project (empty: never saved); -1 answers
    // currentProject (-1: null).
    std::vector<std::string> projectFiles;
    int currentProject = 0;
    bool projectTextFillsWholeBuffer = false;

    // getReaperParent: which project holds the plug-in (an index into projectFiles, -1: null,
    // -2: a project that is not open), and whether a track holds it.
    int parentProject = 0;
    bool hasParentTrack = true;

    // What the functions were asked.
    mutable int enumProjectsCalls = 0;
    mutable int deviceInfoCalls = 0;
};

/** The fake REAPER: the functions it offers by name and the objects they hand out. */
class FakeReaper
{
public:
    explicit FakeReaper (FakeReaperRecord& recordToRead) : record (recordToRead)
    {
        active() = &record;
        functions = { { "EnumProjects", reinterpret_cast<void*> (&enumProjects) },
                      { "GetMediaTrackInfo_Value", reinterpret_cast<void*> (&getMediaTrackInfoValue) },
                      { "GetInputChannelName", reinterpret_cast<void*> (&getInputChannelName) },
                      { "ValidatePtr2", reinterpret_cast<void*> (&validatePtr2) },
                      { "GetAudioDeviceInfo", reinterpret_cast<void*> (&getAudioDeviceInfo) } };
    }
    ~FakeReaper() { active() = nullptr; }

    /** The function table getReaperApi answers from; tests take entries out. */
    std::map<std::string, void*> functions;

    static void* trackObject() { return &objects()[0]; }
    static void* projectObject (int index) { return index >= 0 && index < maxProjects ? &objects()[(size_t) index + 2] : nullptr; }
    static void* strayProjectObject() { return &objects()[1]; }

    static constexpr int maxProjects = 4096;

private:
    FakeReaperRecord& record;

    static FakeReaperRecord*& active()
    {
        static FakeReaperRecord* current = nullptr;
        return current;
    }
    static std::array<char, maxProjects + 2>& objects()
    {
        static std::array<char, maxProjects + 2> all {};
        return all;
    }

    static void copyText (const std::string& text, bool fillWholeBuffer, char* out, int size)
    {
        if (out == nullptr || size <= 0)
            return;
        if (fillWholeBuffer)
        {
            for (int i = 0; i < size; ++i)
                out[i] = i < (int) text.size() ? text[(size_t) i] : 'a';
            return;
        }
        const auto n = std::min (text.size(), (size_t) size - 1);
        std::memcpy (out, text.data(), n);
        out[n] = 0;
    }

    static void* enumProjects (int index, char* out, int size)
    {
        const auto& r = *active();
        ++r.enumProjectsCalls;
        const int chosen = index == -1 ? r.currentProject : index;
        if (chosen < 0 || chosen >= (int) r.projectFiles.size())
            return nullptr;
        copyText (r.projectFiles[(size_t) chosen], r.projectTextFillsWholeBuffer, out, size);
        return projectObject (chosen);
    }

    static double getMediaTrackInfoValue (void* track, const char* name)
    {
        const auto& r = *active();
        if (track != trackObject())
            return 0.0;
        const std::string value = name;
        if (value == "I_RECARM")
            return r.recArm;
        if (value == "I_RECMON")
            return r.recMon;
        if (value == "I_RECINPUT")
            return r.recInput;
        return 0.0;
    }

    static const char* getInputChannelName (int channel)
    {
        static std::array<char, 256> unterminated;
        const auto& r = *active();
        if (channel == r.unterminatedChannel)
        {
            unterminated.fill ('x');
            return unterminated.data();
        }
        const auto found = r.channelNames.find (channel);
        if (found == r.channelNames.end() || ! found->second.has_value())
            return nullptr;
        return found->second->c_str();
    }

    static bool validatePtr2 (void* project, void* pointer, const char* typeName)
    {
        const auto& r = *active();
        return r.trackIsValid && pointer == trackObject() && project != nullptr && std::string (typeName) == "MediaTrack*";
    }

    static bool getAudioDeviceInfo (const char* attribute, char* out, int size)
    {
        const auto& r = *active();
        ++r.deviceInfoCalls;
        const auto found = r.deviceInfo.find (attribute);
        if (found == r.deviceInfo.end())
            return false;
        copyText (found->second, r.deviceInfoFillsWholeBuffer, out, size);
        return true;
    }

    friend class FakeReaperContext;
};

/** The host context: answers only REAPER's interface id, with itself; counts its references. */
class FakeReaperContext : public Plonkwerk::reaper::IReaperHostApplication
{
public:
    explicit FakeReaperContext (FakeReaper& fakeReaper) : reaper (fakeReaper) {}

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID queriedIid, void** obj) override
    {
        ++queries;
        if (std::memcmp (queriedIid, Plonkwerk::reaper::IReaperHostApplication_iid, sizeof (Steinberg::TUID)) == 0)
        {
            addRef();
            *obj = static_cast<Plonkwerk::reaper::IReaperHostApplication*> (this);
            return Steinberg::kResultOk;
        }
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override
    {
        ++addRefs;
        return (Steinberg::uint32) ++references;
    }
    Steinberg::uint32 PLUGIN_API release() override
    {
        ++releases;
        return (Steinberg::uint32) --references;
    }

    void* PLUGIN_API getReaperApi (Steinberg::FIDString name) override
    {
        apiNamesAsked.push_back (name);
        const auto found = reaper.functions.find (name);
        return found == reaper.functions.end() ? nullptr : found->second;
    }
    void* PLUGIN_API getReaperParent (Steinberg::uint32 what) override
    {
        const auto& r = *FakeReaper::active();
        if (what == Plonkwerk::reaper::parentTrack)
            return r.hasParentTrack ? FakeReaper::trackObject() : nullptr;
        if (what == Plonkwerk::reaper::parentProject)
            return r.parentProject == -2 ? FakeReaper::strayProjectObject() : FakeReaper::projectObject (r.parentProject);
        return nullptr;
    }

    int references = 1; // the test's own
    int addRefs = 0, releases = 0, queries = 0;
    std::vector<std::string> apiNamesAsked;

private:
    FakeReaper& reaper;
};

/** A host context of another host: it knows no REAPER. */
class FakePlainContext : public Steinberg::FUnknown
{
public:
    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID, void** obj) override
    {
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return (Steinberg::uint32) ++references; }
    Steinberg::uint32 PLUGIN_API release() override { return (Steinberg::uint32) --references; }
    int references = 1;
};

} // namespace pk::test
