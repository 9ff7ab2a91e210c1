/*
 * Builds the footer's two popup menus and the status texts that go with them, from facts passed in
 * by the caller. The builders neither show a menu nor act on a choice: the item ids carry the
 * choice back, so the ids given here and the code that reads them must agree.
 */
#include "ui/editor/FooterMenus.h"

#include "ui/editor/InstalledDocuments.h"

namespace Plonkwerk::UI
{

juce::PopupMenu buildHelpMenu (const HelpMenuFacts& facts)
{
    juce::PopupMenu menu;
    menu.addSectionHeader (versionTitle());
    menu.addItem (helpManualItem, "How-To Comic (the manual)");
    menu.addSeparator();

    // A known newer version outranks a running check. The three variants share one id, so the
    // caller tells them apart by the same facts, not by the id.
    if (facts.newest.isNotEmpty())
        menu.addItem (helpUpdateItem, "Get the update: Plonkwerk " + facts.newest);
    else if (facts.checking)
        menu.addItem (helpUpdateItem, "Checking for updates...", false);
    else
        menu.addItem (helpUpdateItem, "Check for updates");
    menu.addSeparator();

    menu.addItem (helpDonateItem, "Buy me a coffee");

    if (! facts.links.empty())
    {
        menu.addSeparator();
        // The limit keeps link ids within 100..105. An id minus helpFirstLinkItem is the index
        // into the links.
        const int shown = juce::jmin ((int) facts.links.size(), maxHelpMenuLinks);
        for (int i = 0; i < shown; ++i)
            menu.addItem (helpFirstLinkItem + i, facts.links[(size_t) i].label);
    }

    menu.addSeparator();
    menu.addItem (helpAboutItem, "About Plonkwerk");
    return menu;
}

juce::String soundPackMenuHeader (bool outOfDate)
{
    return outOfDate ? "Sound packs (update to download)" : "Sound packs: click to download";
}

juce::PopupMenu buildSoundPackMenu (const std::vector<SoundPackMenuEntry>& packs, bool outOfDate, bool busy)
{
    juce::PopupMenu menu;
    menu.addSectionHeader (soundPackMenuHeader (outOfDate));
    // Ids start at 1 because JUCE returns 0 for a dismissed menu; id 3 therefore means packs[2].
    for (size_t i = 0; i < packs.size(); ++i)
        menu.addItem ((int) i + 1, packs[i].name, ! outOfDate && ! busy, packs[i].installed);
    return menu;
}

juce::String downloadingText (const juce::String& packName)
{
    return "Downloading " + packName + juce::String::fromUTF8 ("\xe2\x80\xa6");
}

juce::String downloadRefusedText()
{
    return "A download is already running. Try again in a moment";
}

juce::String checkingForUpdatesText()
{
    return juce::String::fromUTF8 ("Checking for updates\xe2\x80\xa6");
}

UpdateCheckStatus updateCheckStatus (bool ok, const juce::String& newest)
{
    // Failure is tested first, so an empty newest means "up to date" only after a check that
    // succeeded.
    if (! ok)
        return { "Couldn't check for updates (no connection?). Try again later", true };
    if (newest.isNotEmpty())
        return { "Plonkwerk " + newest + " is out: get it from the ? menu", false };
    return { "You have the newest version of Plonkwerk", false };
}

juce::String manualMissingText()
{
    return "The How-To Comic isn't here: it's the PDF that came with Plonkwerk";
}

} // namespace Plonkwerk::UI
