// Hostile and broken states and projects: each is refused quickly, changes nothing it should not,
// crashes nothing and reads nothing from anywhere else.

#include "StateFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>

namespace
{
using namespace pk::test;

// Feeds broken or hostile texts and raw bytes to a processor, as state chunks and as project
// files, and checks that it stays as it was. The fixture gives the processor unusual settings and
// a notice, then takes a snapshot; a test restores something bad and compares. A text has one of
// two outcomes: it is refused and nothing moves, or it is read and its take is reported as
// missing. This limit, in seconds, applies to one restore or load, so a reader that follows an
// endless device or entity fails the test.
constexpr double quickSeconds = 1.0;

// Uses the steady clock, so a change of the system time during a test cannot distort the result.
double secondsSince (std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
}

/** A hostile text, and whether it is read at all: a text the reader refuses changes nothing; one
    whose only fault is a "base64:" size is read without that attribute, so its take is missing. */
struct HostileText
{
    const char* what;
    std::string text;
    bool readWithoutTheTake = false;
};

// The rows that must be refused are mostly a valid root with one fault. If such a root were
// accepted, the omitted inputOn and inputTrimDb would fall back to their defaults, and the
// comparison with the unusual state would show it.
std::vector<HostileText> hostileTexts (const juce::File& secret)
{
    const auto secretPath = secret.getFullPathName().toStdString();
    // The shared middle of the four take rows: it ends the root's tag and opens the Take up to its
    // data. A row adds a size, a dot and the text. AAAA holds 4 × 6 = 24 bits, or 3 bytes, so even
    // a stated size of 4 is too large.
    const std::string take = " vocalPath=\"take:t\"><Take id=\"t\" base64:flac=\"";
    return {
        { "a self-referencing entity",
          "<?xml version=\"1.0\"?><!DOCTYPE PlonkwerkState [<!ENTITY e \"&e;&e;\">]><PlonkwerkState loop=\"1\" vocalPath=\"&e;\"/>" },
        { "entities that grow without end",
          "<!DOCTYPE PlonkwerkState [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
          "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]><PlonkwerkState loop=\"1\" vocalPath=\"&c;\"/>" },
        { "an external entity naming another file",
          "<!DOCTYPE PlonkwerkState [<!ENTITY s SYSTEM \"file://" + secretPath + "\">]><PlonkwerkState loop=\"1\" vocalPath=\"&s;\"/>" },
        { "an external entity naming a file beside the project",
          "<!DOCTYPE PlonkwerkState [<!ENTITY s SYSTEM \"" + secret.getFileName().toStdString()
              + "\">]><PlonkwerkState loop=\"1\" vocalPath=\"&s;\"/>" },
        { "an external document type naming an endless device", "<!DOCTYPE PlonkwerkState SYSTEM \"/dev/zero\"><PlonkwerkState loop=\"1\"/>" },
        { "an external document type naming endless noise",
          "<!DOCTYPE PlonkwerkState PUBLIC \"x\" \"/dev/urandom\"><PlonkwerkState loop=\"1\"/>" },
        { "a processing instruction inside an element", "<PlonkwerkState loop=\"1\"><Drop><?x y?></Drop></PlonkwerkState>" },
        { "a processing instruction inside a tag", "<PlonkwerkState loop=\"1\" <?x?>/>" },
        { "a broken UTF-8 byte at the end", "<PlonkwerkState loop=\"1\"/>\xc3" },
        { "a broken UTF-8 byte in a value", "<PlonkwerkState loop=\"1\" vocalPath=\"\xff\"/>" },
        { "a broken UTF-8 lead byte ending the text", "<PlonkwerkState loop=\"1\" vocalPath=\"\xe2\x82" },
        { "a huge base64 size", "<PlonkwerkState loop=\"1\"" + take + "99999999999999.AAAA\"/></PlonkwerkState>", true },
        { "a base64 size that wraps", "<PlonkwerkState loop=\"1\"" + take + "4294967295.AAAA\"/></PlonkwerkState>", true },
        { "a negative base64 size", "<PlonkwerkState loop=\"1\"" + take + "-1.AAAA\"/></PlonkwerkState>", true },
        { "a base64 size larger than its text", "<PlonkwerkState loop=\"1\"" + take + "4.AAAA\"/></PlonkwerkState>", true },
        { "an undeclared entity", "<PlonkwerkState loop=\"1\" vocalPath=\"&nope;\"/>" },
        { "elements nested without end", std::string (20000, '<') },
    };
}

struct HostileInputs : ::testing::Test
{
    void SetUp() override
    {
        // The length of 15 leaves out the terminating zero, so the file holds just the text that
        // is searched for later.
        secret = writeBytes (scratch.file ("secret.txt"), juce::MemoryBlock ("TOP-SECRET-TEXT", 15));
        setUnusualState (p);
        p.setStatusNotice ("earlier", false);
        // Taken last, after the settings are in place. The snapshot does not include the status
        // notice, which is why the tests check that separately.
        before = RestorableState::of (p);
    }

    /** Nothing of the secret file reached the processor. */
    void expectNothingReadFromElsewhere()
    {
        // What was read from a foreign file could surface in two places: in the state that is
        // written back, for example as an expanded vocalPath, or in a message to the user.
        EXPECT_FALSE (stateXmlOf (p)->toString().contains ("TOP-SECRET"));
        EXPECT_FALSE (p.getStatusNotice().text.contains ("TOP-SECRET"));
    }

    void expectReadWithoutTheTake (const char* what)
    {
        EXPECT_TRUE (p.loopEnabled.load()) << what;
        // The missing take is reported, and no load is in flight, because there are no usable
        // bytes to decode.
        EXPECT_EQ (p.getStatusNotice().text, "The recording saved with this project is missing") << what;
        EXPECT_EQ (p.loadsInFlight.load(), 0) << what;
    }

    ScratchFolder scratch;
    juce::File secret;
    PlonkwerkAudioProcessor p;
    RestorableState before;
};
} // namespace

TEST_F (HostileInputs, StateChunksAreRefusedQuicklyOrReadWithoutTheirTake)
{
    for (const auto& hostile : hostileTexts (secret))
    {
        // One processor serves all the rows, and those that are read do change it, so the settings
        // and the notice are put back for each row.
        setUnusualState (p);
        p.setStatusNotice ("earlier", false);
        // A fresh snapshot instead of the fixture's, since setUnusualState does not reset the
        // document's vocal path or trims, which an earlier row may have changed.
        const auto expected = RestorableState::of (p);
        const auto start = std::chrono::steady_clock::now();
        restoreText (p, hostile.text);
        EXPECT_LT (secondsSince (start), quickSeconds) << hostile.what;

        if (hostile.readWithoutTheTake)
        {
            expectReadWithoutTheTake (hostile.what);
        }
        else
        {
            EXPECT_TRUE (RestorableState::of (p) == expected) << hostile.what;
            EXPECT_EQ (p.getStatusNotice().text, "earlier") << hostile.what;
        }
        expectNothingReadFromElsewhere();
    }
}

TEST_F (HostileInputs, ProjectFilesAreRefusedQuicklyOrReadWithoutTheirTake)
{
    for (const auto& hostile : hostileTexts (secret))
    {
        setUnusualState (p);
        p.setStatusNotice ("earlier", false);
        const auto expected = RestorableState::of (p);
        // The same file is overwritten for each row, and its name has to appear in the message for
        // a refused project.
        const auto file = writeBytes (scratch.file ("shared.plonkwerk"), juce::MemoryBlock (hostile.text.data(), hostile.text.size()));
        seedProject (file);
        // The clock starts after the file is written and offered as a seed, so only the load is
        // timed.
        const auto start = std::chrono::steady_clock::now();
        const auto message = p.loadProject (file);
        EXPECT_LT (secondsSince (start), quickSeconds) << hostile.what;

        if (hostile.readWithoutTheTake)
        {
            EXPECT_EQ (message, "") << hostile.what;
            expectReadWithoutTheTake (hostile.what);
        }
        else
        {
            // Unlike a refused state chunk, which leaves no message, a refused project returns its
            // reason to the caller. The status notice stays as it was in both cases.
            EXPECT_EQ (message, "shared.plonkwerk isn't a Plonkwerk project") << hostile.what;
            EXPECT_TRUE (RestorableState::of (p) == expected) << hostile.what;
            EXPECT_EQ (p.getStatusNotice().text, "earlier") << hostile.what;
        }
        expectNothingReadFromElsewhere();
    }
}

TEST_F (HostileInputs, RandomBytesAndForeignRootsChangeNothing)
{
    // The root's name must match exactly, with its case and without extra letters. Some rows carry
    // values that would show if they were taken: space would go from 0.625 to 0.1 and the trim
    // from -7.5 to 3.
    const std::string foreign[] = {
        "<PlonkwerkParams loop=\"1\"><PARAM id=\"space\" value=\"0.1\"/></PlonkwerkParams>",
        "<plonkwerkstate loop=\"1\" inputTrimDb=\"3\"/>",
        "<PLONKWERKSTATE loop=\"1\"/>",
        "<Drop loop=\"1\"/>",
        "<PlonkwerkStateX loop=\"1\"/>",
        "plain text, no XML at all",
        "",
    };
    for (const auto& text : foreign)
    {
        restoreText (p, text);
        EXPECT_TRUE (RestorableState::of (p) == before) << text;
    }

    // The seed is fixed, so the 300 rounds use the same bytes on each run. The lengths go from 0
    // to 199.
    std::mt19937 rng (1234u);
    for (int round = 0; round < 300; ++round)
    {
        juce::MemoryBlock bytes ((std::size_t) (rng() % 200));
        for (std::size_t i = 0; i < bytes.getSize(); ++i)
            bytes[i] = (char) rng();
        // Raw bytes will hardly get past the check of the magic number. With a correct frame
        // around them, the odd rounds bring the noise as far as the XML reader.
        if (round % 2 == 1 && bytes.getSize() >= 8) // JUCE's framing around random text
        {
            const auto framed = chunkOfText (std::string (static_cast<const char*> (bytes.getData()), bytes.getSize()));
            restore (p, framed);
        }
        else
        {
            restore (p, bytes);
        }
    }
    EXPECT_TRUE (RestorableState::of (p) == before);
    EXPECT_EQ (p.getStatusNotice().text, "earlier");
}

TEST_F (HostileInputs, EmptyOneByteAndTruncatedChunksRestoreNothing)
{
    PlonkwerkAudioProcessor saved;
    // The chunk to be cut is a full one, with a take, an edited drop and trims, so the cuts fall
    // into many different parts of it.
    ASSERT_TRUE (useVocal (saved, keptTake (8000.0, 0.5, "cut", "Cut take")));
    const auto edited = editedDrop ({}, scratch.file ("hit.wav").getFullPathName());
    saved.setTrim ({ 0.1, 0.4 }, &edited.treatment);
    const auto chunk = stateOf (saved);
    ASSERT_GT (chunk.getSize(), 1000u);

    // Null data, a size of zero, a single byte and a negative size: none has room for the frame's
    // magic number and length, and a negative size must not turn into a huge one.
    p.setStateInformation (nullptr, 0);
    p.setStateInformation (chunk.getData(), 0);
    p.setStateInformation (chunk.getData(), 1);
    p.setStateInformation (chunk.getData(), -5);
    EXPECT_TRUE (RestorableState::of (p) == before);

    // Cuts at each tenth byte and stops short of size - 1, because the frame ends in a zero byte
    // and a chunk without that alone still holds its whole text.
    for (std::size_t cut = 0; cut + 1 < chunk.getSize(); cut += 10)
    {
        p.setStateInformation (chunk.getData(), (int) cut);
        ASSERT_TRUE (RestorableState::of (p) == before) << "cut at " << cut << " of " << chunk.getSize();
    }
    EXPECT_EQ (p.loadsInFlight.load(), 0);
    EXPECT_EQ (p.getStatusNotice().text, "earlier");

    // The whole chunk still restores.
    restore (p, chunk);
    // The take is decoded in the background, so the loads must finish before the documents are
    // compared. It is the same processor that refused the cut chunks.
    ASSERT_TRUE (waitForLoads (p));
    EXPECT_EQ (documentOf (p), documentOf (saved));
}
