#pragma once

// The editor page with a drop set up for the palette, the keys and the menus: helpers that read a
// recorded popup menu item by item, press keys, write sample files, and count the host-visible
// changes of the "preset" parameter.

#include "EditorFixture.h"

#include "ui/editor/EditorMenus.h"

#include "document/PresetTable.h"

#include <vector>

namespace pk::test
{

/** One item of a popup menu as the user sees it. */
struct MenuLine
{
    int id = 0;
    juce::String text;
    bool enabled = false, ticked = false, separator = false;

    bool operator== (const MenuLine&) const = default;
};

inline std::ostream& operator<< (std::ostream& out, const MenuLine& line)
{
    if (line.separator)
        return out << "[separator]";
    return out << line.id << " \"" << line.text.toStdString() << "\"" << (line.enabled ? "" : " greyed") << (line.ticked ? " ticked" : "");
}

inline std::vector<MenuLine> menuLines (const juce::PopupMenu& menu)
{
    std::vector<MenuLine> lines;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSeparator)
            lines.push_back ({ 0, {}, false, false, true });
        else
            lines.push_back ({ item.itemID, item.text, item.isEnabled, item.isTicked, false });
    }
    return lines;
}

inline MenuLine separatorLine()
{
    return { 0, {}, false, false, true };
}

/** The ids of the ticked items. */
inline std::vector<int> tickedIds (const juce::PopupMenu& menu)
{
    std::vector<int> ids;
    for (const auto& line : menuLines (menu))
        if (line.ticked)
            ids.push_back (line.id);
    return ids;
}

/** Counts the "preset" parameter's changes and the host's change gestures around them. */
struct PresetParameterWatch final : juce::AudioProcessorListener
{
    explicit PresetParameterWatch (juce::AudioProcessor& p) : processor (p)
    {
        for (auto* parameter : p.getParameters())
            if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter); withId != nullptr && withId->paramID == "preset")
                index = parameter->getParameterIndex();
        processor.addListener (this);
    }
    ~PresetParameterWatch() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int parameterIndex, float) override { changes += parameterIndex == index; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int parameterIndex) override { begins += parameterIndex == index; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int parameterIndex) override { ends += parameterIndex == index; }

    juce::AudioProcessor& processor;
    int index = -1;
    int changes = 0, begins = 0, ends = 0;
};

/** A key with modifiers: "ctrl", "shift", "alt" in any combination. */
inline juce::KeyPress key (int code, bool ctrl = false, bool shift = false, bool alt = false)
{
    const int mods = (ctrl ? juce::ModifierKeys::ctrlModifier : 0) | (shift ? juce::ModifierKeys::shiftModifier : 0)
        | (alt ? juce::ModifierKeys::altModifier : 0);
    return juce::KeyPress (code, juce::ModifierKeys (mods), 0);
}

/** The editor on a drop emptied of every block and of its preset. */
struct PaletteSession : EditorSession
{
    explicit PaletteSession (bool withVocal = false)
    {
        if (withVocal)
            useVocal (toneVocal (48000.0, 2.0));
        auto& e = editor();
        e.pointerScreenPosition = [this] { return pointerAt; };
        controller().clearAll();
        tick();
    }

    Plonkwerk::UI::DropEditController& controller() { return editor().getController(); }
    const pk::drop::Treatment& working() { return controller().getWorking(); }

    /** The tab's text and its done flag. */
    juce::String tabText (int i) { return editor().chapterTab (i).getButtonText(); }

    /** The Zorp tile of a kind. */
    Plonkwerk::UI::ZorpTile& tile (pk::drop::ZorpKind kind)
    {
        return *dynamic_cast<Plonkwerk::UI::ZorpTile*> (widget ("zorp_" + juce::String (pk::drop::zorpKindId (kind))));
    }

    Plonkwerk::UI::BlortBurst& burst (pk::drop::BlortKind kind)
    {
        return *dynamic_cast<Plonkwerk::UI::BlortBurst*> (widget ("blort_" + juce::String (pk::drop::blortKindId (kind))));
    }

    int zorpsOfKind (pk::drop::ZorpKind kind)
    {
        int n = 0;
        for (const auto& zorp : working().effects)
            n += zorp.kind == kind;
        return n;
    }

    /** A WAV file in the test's home folder. */
    juce::File sampleFile (const juce::String& name, double seconds = 1.5)
    {
        return writeVoice (home.folder.getChildFile (name), seconds);
    }

    /** The last recorded menu and prompt. */
    DesktopRecorder::MenuRecord& lastMenu() { return desktop.menus.back(); }
    std::shared_ptr<PromptRecord> lastPrompt() const { return desktop.lastPrompt(); }

    juce::Point<int> pointerAt { 400, 300 };
};

} // namespace pk::test
