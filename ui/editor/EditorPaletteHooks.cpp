// The editor's preset cards, Zorp tiles, Blort bursts and keys, and `refreshPalette`, which keeps
// the chapter tabs, the tiles and the bursts in step with the drop on every tick.

#include "ui/editor/PluginEditor.h"

#include "document/PresetTable.h"
#include "processor/PluginProcessor.h"

using namespace Plonkwerk::UI;

namespace
{
/** How long a preset card's note shows. */
constexpr double presetNoteMs = 4000.0;

// With a count of 2, "3 BLORTS" becomes "3 BLORTS · 2"; with 0 the title stands alone.
juce::String tabText (const char* title, int count)
{
    if (count <= 0)
        return title;
    return title + juce::String::fromUTF8 (" \xc2\xb7 ") + juce::String (count); // " · "
}
}

void PlonkwerkAudioProcessorEditor::applyPreset (int index)
{
    // The clamped index also reads the preset table below, so -1 would apply preset 0 rather than
    // read outside it.
    const int preset = juce::jlimit (0, pk::drop::numPresets - 1, index);
    const auto result = editController->applyRecipe (preset);
    const auto name = juce::String::fromUTF8 (pk::drop::PresetTable[(std::size_t) preset].name).toUpperCase();
    const bool changed = result.zorpCount + result.blortCount > 0;

    transientTitle.clear();
    // Nothing was added because blocks of the preset were there already. If nothing was added and
    // none were there either, the title stays empty and no note is timed.
    if (! changed && result.alreadyBlockCount > 0)
    {
        transientTitle = name + " is already the drop";
        transientDetail = "add or take away Zorps and Blorts, or CLEAR to start over";
    }
    else if (changed)
    {
        // Kept for a caption that may show it later; with no title the caption shows nothing of it.
        transientDetail = "Ctrl+Z brings back the drop you had";
    }

    if (transientTitle.isNotEmpty())
        transientUntilMs = nowMs() + presetNoteMs;

    // A preset that changed nothing leaves the parameter as it was.
    if (changed)
        processor.setPresetParameter (preset);

    refreshDropViews();
    updateCaption();
}

// Acts on the whole kind: with none in the drop it adds one, otherwise it removes them all, so a
// single click clears three Zorps of the same kind.
void PlonkwerkAudioProcessorEditor::toggleZorp (pk::drop::ZorpKind kind)
{
    // The controller refuses a kind outside the catalogue and a ninth Zorp.
    if (editController->countEffectsOfKind (kind) == 0)
        editController->addEffect (kind);
    else
        editController->removeEffectsOfKind (kind);

    refreshDropViews();
    refreshPalette();
}

// An ordinary kind toggles like a Zorp. The sample kind never toggles off here: it opens the file
// chooser even when sample Blorts exist, so several can be added. A value outside the catalogue
// changes nothing.
void PlonkwerkAudioProcessorEditor::toggleBlort (pk::drop::BlortKind kind)
{
    const bool sample = kind == pk::drop::BlortKind::sample;
    const bool known = juce::isPositiveAndBelow ((int) kind, pk::drop::numBlortKinds);

    if (known && ! sample && editController->countBlortsOfKind (kind) > 0)
    {
        editController->removeBlortsOfKind (kind);
    }
    else if (sample)
    {
        // The answer may come after the editor has closed, hence the safe pointer. The refreshes
        // below do not wait for the choice, so `addChosenSample` does its own.
        juce::Component::SafePointer<PlonkwerkAudioProcessorEditor> editor (this);
        chooseSample ([editor] (const juce::File& file) {
            if (auto* e = editor.getComponent())
                e->addChosenSample (file);
        });
    }
    else if (known)
    {
        editController->addBlort (kind, {}); // refused at 8 Blorts
    }

    refreshDropViews();
    refreshPalette();
}

void PlonkwerkAudioProcessorEditor::addChosenSample (const juce::File& file)
{
    // A cancelled chooser hands over an empty file.
    if (file == juce::File())
        return;

    editController->addBlort (pk::drop::BlortKind::sample, file.getFullPathName());
    refreshDropViews();
    refreshPalette();
}

void PlonkwerkAudioProcessorEditor::refreshPalette()
{
    const auto selection = editController->getSelection();
    // Only a change of selection switches chapters. Without this test every tick would pull the
    // user back to the selected block's chapter whenever they opened another tab.
    if (selection != lastSelection)
    {
        lastSelection = selection;
        // showChapter comes back here, and then finds the selection seen.
        if (selection.isZorp() && openChapter != zorpsChapter)
            showChapter (zorpsChapter);
        else if (selection.isBlort() && openChapter != blortsChapter)
            showChapter (blortsChapter);
    }

    // -1 stands for no preset and leaves the PRESETS tab not done; 0 is a real preset and counts
    // as done.
    const int recipe = juce::jlimit (-1, pk::drop::numPresets - 1, processor.getRecipeIndex());
    const auto& working = editController->getWorking();
    const int zorps = (int) working.effects.size();
    const int blorts = (int) working.sounds.size();

    // Both arrays are indexed by chapter, in the same order as `chapterTabs`; a reordered chapter
    // must move in all of them.
    const juce::String texts[] = { "1 VOCAL", "2 PRESETS", tabText ("3 BLORTS", blorts), tabText ("4 ZORPS", zorps) };
    const bool done[] = { processor.getVocal() != nullptr, recipe >= 0, blorts > 0, zorps > 0 };
    for (int i = 0; i < numChapters; ++i)
    {
        auto& tab = *chapterTabs[i];
        if (tab.getButtonText() != texts[i])
            tab.setButtonText (texts[i]);
        tab.setState (i == openChapter, done[i]);
    }

    for (int j = 0; j < zorpTiles.size(); ++j)
    {
        // Tiles are laid out in palette order, so position j has to be translated to a kind. The
        // bursts below have no such table: burst k is simply kind k.
        const auto kind = (pk::drop::ZorpKind) zorpPaletteOrder[(std::size_t) j];
        zorpTiles[j]->setLit (editController->countEffectsOfKind (kind) > 0);
    }

    for (int k = 0; k < blortBursts.size(); ++k)
        blortBursts[k]->setLit (editController->countBlortsOfKind ((pk::drop::BlortKind) k) > 0);
}

// Returns true only for keys it acted on; false lets JUCE offer the key to parent components.
bool PlonkwerkAudioProcessorEditor::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    // Windows reports AltGr as Ctrl+Alt, so requiring Alt to be up keeps AltGr characters from
    // firing shortcuts.
    const bool ctrl = mods.isCtrlDown() && ! mods.isAltDown();
    const bool plain = ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown();
    const int code = key.getKeyCode();
    // A letter's key code may be upper case, so it is lowered before comparing.
    const auto letter = juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) code);

    if (ctrl)
    {
        const bool shift = mods.isShiftDown();
        if (letter == 'z' && shift)
            editController->redo();
        else if (letter == 'z')
            editController->undo();
        else if (letter == 'y' && ! shift)
            editController->redo();
        else if (letter == 'd' && ! shift)
            editController->duplicateSelected();
        else
            return false;

        // Reached only by a recognised shortcut, which counts as handled even when there was
        // nothing to undo, redo or duplicate.
        refreshDropViews();
        return true;
    }

    if (! plain)
        return false;

    if (code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey)
    {
        editController->removeSelected();
        refreshDropViews();
        return true;
    }

    if (code == juce::KeyPress::escapeKey)
    {
        editController->select (Selection::none());
        refreshDropViews();
        return true;
    }

    // Space stops what is playing, or else asks for a preview. With no vocal and nothing playing
    // it stays unhandled.
    if (code == juce::KeyPress::spaceKey)
    {
        if (processor.playing.load())
            processor.stopPlayback();
        else if (processor.getVocal() != nullptr)
            processor.requestPreviewRender();
        else
            return false;
        return true;
    }

    if (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey)
    {
        // The strip reports no result, so the selection is compared before and after. If it did
        // not move, the arrow key is passed on.
        const auto before = editController->getSelection();
        dropStrip->selectAdjacentBlock (code == juce::KeyPress::upKey ? -1 : 1);
        if (editController->getSelection() == before)
            return false;
        refreshDropViews();
        return true;
    }

    return false;
}
