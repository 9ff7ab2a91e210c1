#pragma once

#include "notice/NoticeTypes.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace Plonkwerk::UI
{

// The footer's SOUND PACKS and help menus, built from the facts the editor reads of the notice
// service, and the texts their items leave on the status line.

/** The help menu's item ids (0 is a dismissed menu). */
enum HelpMenuItem
{
    helpManualItem = 1,
    helpUpdateItem = 2,
    helpDonateItem = 5,
    helpAboutItem = 6,
    helpFirstLinkItem = 100 // 100 + i for the notice's link i
};

/** The notice's links shown in the help menu, at most. */
inline constexpr int maxHelpMenuLinks = 6;

struct HelpMenuFacts
{
    juce::String newest; // the newer version the notice announces, else empty
    bool checking = false;
    std::vector<pk::notice::NoticeLink> links;
};

/** The version as a header; the manual; the update item ("Get the update: Plonkwerk " + newest,
    else "Checking for updates..." greyed while a job runs, else "Check for updates"); "Buy me a
    coffee"; the notice's links (up to six, after a separator of their own); "About Plonkwerk". */
juce::PopupMenu buildHelpMenu (const HelpMenuFacts& facts);

/** One pack as the SOUND PACKS menu shows it. */
struct SoundPackMenuEntry
{
    juce::String name;
    bool installed = false; // its folder exists
};

/** "Sound packs (update to download)" when out of date, else "Sound packs: click to download". */
juce::String soundPackMenuHeader (bool outOfDate);

/** The header, then pack i as item i + 1, greyed while out of date or while the notice service is
    busy, ticked when installed. */
juce::PopupMenu buildSoundPackMenu (const std::vector<SoundPackMenuEntry>& packs, bool outOfDate, bool busy);

/** "Downloading " + the pack's name + "…". */
juce::String downloadingText (const juce::String& packName);
/** The alert of a download the notice service refused. */
juce::String downloadRefusedText();

/** "Checking for updates…", shown while a check runs. */
juce::String checkingForUpdatesText();

/** What a finished update check leaves on the status line. */
struct UpdateCheckStatus
{
    juce::String text;
    bool alert = false;
};

/** "Plonkwerk <newest> is out: get it from the ? menu", "You have the newest version of Plonkwerk",
    or, for a failed check, the alert "Couldn't check for updates (no connection?). Try again later". */
UpdateCheckStatus updateCheckStatus (bool ok, const juce::String& newest);

/** The alert when no manual is found. */
juce::String manualMissingText();

} // namespace Plonkwerk::UI
