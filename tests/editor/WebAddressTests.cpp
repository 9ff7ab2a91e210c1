// The notice banner's link and the web opener: only "https://" addresses are opened, and the
// opener hands the address to xdg-open as its one argument without a shell.

#include "EditorFixture.h"
#include "UniqueTemporaryFolder.h"

#include "ui/editor/WebAddress.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace pk::test;
using namespace Plonkwerk::UI;

namespace
{
/** Records what `openWebAddress` is asked to open while it lives. */
struct OpenedAddresses
{
    OpenedAddresses()
    {
        Plonkwerk::setWebAddressOpener ([this] (const juce::String& address) {
            opened.add (address);
            return true;
        });
    }
    ~OpenedAddresses() { Plonkwerk::setWebAddressOpener ({}); }

    juce::StringArray opened;
};

/** A folder with an "xdg-open" that writes each of its arguments (NUL-ended) to a file, put first
    on PATH while it lives. */
struct StubOpener
{
    StubOpener() : folder (makeUniqueTemporaryFolder ("plonkwerk-opener"))
    {
        const auto script = folder.getChildFile ("xdg-open");
        // The arguments are written byte for byte; the file appears whole (written aside, then moved).
        script.replaceWithText ("#!/bin/sh\n"
                                "out=\"$(dirname \"$0\")/arguments\"\n"
                                "printf '%s\\n' \"$#\" > \"$out.part\"\n"
                                "for a in \"$@\"; do printf '%s\\0' \"$a\" >> \"$out.part\"; done\n"
                                "mv \"$out.part\" \"$out\"\n",
                                false, false, "\n");
        script.setExecutePermission (true);
        previousPath = juce::SystemStats::getEnvironmentVariable ("PATH", "/usr/bin:/bin");
        setenv ("PATH", (folder.getFullPathName() + ":" + previousPath).toRawUTF8(), 1);
    }

    ~StubOpener()
    {
        setenv ("PATH", previousPath.toRawUTF8(), 1);
        folder.deleteRecursively();
    }

    /** The arguments the stub got, once it has run (bounded wait for the other process). */
    std::optional<juce::StringArray> arguments (int timeoutMs = 10000) const
    {
        const auto file = folder.getChildFile ("arguments");
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        while (! file.existsAsFile())
        {
            if (juce::Time::getMillisecondCounter() > end)
                return std::nullopt;
            juce::Thread::sleep (5);
        }
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        const auto text = static_cast<const char*> (bytes.getData());
        const auto size = bytes.getSize();
        size_t at = 0;
        while (at < size && text[at] != '\n')
            ++at;
        juce::StringArray args;
        args.add (juce::String::fromUTF8 (text, (int) at)); // the count first
        for (size_t start = at + 1, i = start; i < size; ++i)
            if (text[i] == '\0')
            {
                args.add (juce::String::fromUTF8 (text + start, (int) (i - start)));
                start = i + 1;
            }
        return args;
    }

    juce::File folder;
    juce::String previousPath;
};
}

TEST (WebAddress, TheBannerOpensOnlyHttpsAddresses)
{
    EditorSession s;
    auto& e = s.editor();
    OpenedAddresses opener;

    const struct
    {
        const char* address;
        bool opens;
    } cases[] = {
        { "https://example.invalid/download", true },
        { "HTTPS://EXAMPLE.INVALID/", true },
        { "hTtPs://example.invalid/?a=1&b=2", true },
        { "http://example.invalid/download", false },
        { "", false },
        { "example.invalid/download", false },
        { "/download", false },
        { "//example.invalid/x", false },
        { " https://example.invalid/", false },
        { "https:/example.invalid/", false },
        { "javascript:alert(1)", false },
        { "file:///etc/passwd", false },
        { "-https://example.invalid/", false },
    };
    for (const auto& c : cases)
    {
        opener.opened.clear();
        e.getNoticeBanner().onAction (c.address); // the banner's own click calls this hook
        EXPECT_EQ (opener.opened.size(), c.opens ? 1 : 0) << c.address;
        if (c.opens)
        {
            EXPECT_EQ (opener.opened[0], c.address);
        }
    }
}

TEST (WebAddress, AnAddressReachesXdgOpenUnchangedAsOneArgumentAndRunsNothing)
{
    const StubOpener stub;
    const auto marker = stub.folder.getChildFile ("ran");
    const auto m = marker.getFullPathName();
    const juce::String address = "https://example.invalid/$(touch " + m + ")/`touch " + m + "`;touch " + m + "|touch " + m
        + "&&touch " + m + " \"'$HOME' > " + m + "\n#";

    EditorSession s;
    s.editor().openBannerAddress (address);

    const auto args = stub.arguments();
    ASSERT_TRUE (args.has_value()) << "xdg-open was not started";
    ASSERT_EQ (args->size(), 2);
    EXPECT_EQ ((*args)[0], "1");
    EXPECT_EQ ((*args)[1], address);
    EXPECT_FALSE (marker.exists());
}

TEST (WebAddress, AnOpenerThatCannotStartIsReported)
{
    const StubOpener stub; // PATH starts with the stub folder
    EXPECT_FALSE (Plonkwerk::startProgramWithoutShell ("plonkwerk-no-such-program", { "x" }));
    EXPECT_FALSE (Plonkwerk::startProgramWithoutShell ({}, {}));
    EXPECT_TRUE (Plonkwerk::startProgramWithoutShell ("xdg-open", { "https://example.invalid/" }));
    ASSERT_TRUE (stub.arguments().has_value());
}
