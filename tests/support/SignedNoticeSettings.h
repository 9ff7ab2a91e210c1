#pragma once

// A settings file of one test's own, holding update notices signed with the tests' fixed key.
// While it lives, every opening of the application settings (the notice service's included)
// reads and writes this file; attach() points a notice service at the tests' key and a packs
// folder beside the file, then reloads the service's state. For an out-of-date version:
//
//     pk::test::SignedNoticeSettings settings;
//     settings.storeOutOfDateNotice();
//     settings.attach (processor.noticeService);   // now isVersionOutOfDate() is true
//
// The file starts with "noticeCheckedAt" set to now, so no notice fetch is due while a test
// runs (remove the key to make one due).

#include "NoticeSigner.h"
#include "UniqueTemporaryFolder.h"
#include "notice/NoticeService.h"
#include "processor/AppSettings.h"

#include <cstdint>

namespace pk::test
{

/** The signer of every test notice (a fixed seed), and so the key that verifies them. */
inline const NoticeSigner& noticeTestSigner()
{
    static const NoticeSigner signer;
    return signer;
}

/** The payload of a notice that marks version 1.0.0 out of date on every day after
    2000-01-01: minimum recommended version 99.0, end of support 2000-01-01, a download address
    and a newer latest version. */
inline juce::String outOfDateNoticePayload()
{
    return R"({"latestVersion":"99.0","minRecommendedVersion":"99.0","graceEndsAt":"2000-01-01",)"
           R"("downloadUrl":"https://example.invalid/download"})";
}

class SignedNoticeSettings
{
public:
    SignedNoticeSettings()
        : folder (makeUniqueTemporaryFolder ("plonkwerk-settings"))
    {
        Plonkwerk::setAppSettingsOverride (settingsFile());
        setValue ("noticeCheckedAt", juce::String (juce::Time::currentTimeMillis() / 1000));
    }

    ~SignedNoticeSettings()
    {
        Plonkwerk::setAppSettingsOverride ({});
        folder.deleteRecursively();
    }

    juce::File settingsFile() const { return folder.getChildFile ("Plonkwerk.xml"); }
    juce::File packsFolder() const { return folder.getChildFile ("Sound Packs"); }
    const std::uint8_t* publicKey() const noexcept { return noticeTestSigner().publicKey(); }

    /** Signs the payload text with the tests' key and stores the envelope as "noticeFile";
        returns the envelope. */
    juce::String storeSignedNotice (const juce::String& payloadJson)
    {
        const auto envelope = noticeTestSigner().envelope (payloadJson);
        setValue ("noticeFile", envelope);
        return envelope;
    }

    juce::String storeOutOfDateNotice() { return storeSignedNotice (outOfDateNoticePayload()); }

    void setValue (const juce::String& key, const juce::String& value)
    {
        const auto settings = Plonkwerk::openAppSettings();
        settings->setValue (key, value);
        settings->saveIfNeeded();
    }

    void removeValue (const juce::String& key)
    {
        const auto settings = Plonkwerk::openAppSettings();
        settings->removeValue (key);
        settings->saveIfNeeded();
    }

    /** The stored value, read afresh from the file ("" when absent). */
    juce::String value (const juce::String& key) const
    {
        return Plonkwerk::openAppSettings()->getValue (key, {});
    }

    bool hasValue (const juce::String& key) const
    {
        return Plonkwerk::openAppSettings()->containsKey (key);
    }

    /** Points the service at the tests' key and this packs folder, and reloads its state. */
    void attach (pk::notice::NoticeService& service) const
    {
        service.publicKeyOverride = publicKey();
        service.packsFolderOverride = packsFolder();
        service.loadState();
    }

    const juce::File folder;

    SignedNoticeSettings (const SignedNoticeSettings&) = delete;
    SignedNoticeSettings& operator= (const SignedNoticeSettings&) = delete;
};

} // namespace pk::test
