// The edit operations that add, copy and remove blocks, apply a recipe, and the queries the
// tiles and bursts ask. Each checks its arguments, reads what it needs of files before the edit,
// and hands its body to commitEdit.

#include "ui/edit/DropEditController.h"

#include "ui/edit/SampleLength.h"

#include "document/PresetTable.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace Plonkwerk::UI
{

namespace
{
using pk::drop::BlortKind;
using pk::drop::ZorpTarget;

// In seconds. It serves twice: as the limit above which a sample is cut instead of stretched as
// tape, and as the longest span a new sample Blort gets.
constexpr double longestSampleSpan = 60.0;

bool isKnownZorpKind (pk::drop::ZorpKind kind) noexcept
{
    return (int) kind < pk::drop::numZorpKinds;
}

bool isKnownBlortKind (BlortKind kind) noexcept
{
    return (int) kind < pk::drop::numBlortKinds;
}

/** A Blort of the kind with the values every new Blort starts from. */
pk::drop::SoundBlock newBlort (BlortKind kind)
{
    pk::drop::SoundBlock blort; // enabled, 0 dB, centred, width 1, 20 kHz, no sends or fades, no pitch
    blort.kind = kind;
    blort.stretch = pk::drop::StretchMode::tape;
    // Only a starting value: addSampleBlortAt overwrites the lane with the one it is given.
    blort.lane = kind == BlortKind::reese || kind == BlortKind::sample ? pk::drop::BlortLane::under
                                                                       : pk::drop::BlortLane::over;
    return blort;
}

/** Cut for a sample longer than a minute, else tape. */
pk::drop::StretchMode stretchForLength (double seconds) noexcept
{
    // The limit itself still counts as short: 60.0 s gives tape, 60.5 s gives cut.
    return seconds > longestSampleSpan ? pk::drop::StretchMode::cut : pk::drop::StretchMode::tape;
}

// Both tests are needed, since the sound index only means something while the target is a single
// Blort.
bool isOnBlort (const pk::drop::EffectBlock& zorp, int blort) noexcept
{
    return zorp.target == ZorpTarget::blort && zorp.sound == blort;
}
} // namespace

//==============================================================================
int DropEditController::selectedBlortIndex() const noexcept
{
    if (selection.isBlort() && isSelectionValid (selection))
        return selection.index;

    if (selection.isZorp() && isSelectionValid (selection))
    {
        const auto& zorp = working.effects[(std::size_t) selection.index];
        // The stored index is checked against the list before use, so a Zorp whose Blort is gone
        // falls through to -1, as does a Zorp on the vocal or on all Blorts.
        if (zorp.target == ZorpTarget::blort && zorp.sound >= 0 && (std::size_t) zorp.sound < working.sounds.size())
            return zorp.sound;
    }
    return -1;
}

int DropEditController::countEffectsOfKind (pk::drop::ZorpKind kind) const noexcept
{
    const int target = selectedBlortIndex();
    return (int) std::count_if (working.effects.begin(), working.effects.end(), [kind, target] (const auto& zorp) {
        if (zorp.kind != kind)
            return false;
        // With no Blort as target this counts the Zorps on the vocal and those on all Blorts
        // together. removeEffectsOfKind uses the same test, so the count matches what it would
        // remove.
        return target < 0 ? zorp.target != ZorpTarget::blort : isOnBlort (zorp, target);
    });
}

int DropEditController::countBlortsOfKind (BlortKind kind) const noexcept
{
    return (int) std::count_if (working.sounds.begin(), working.sounds.end(),
                                [kind] (const auto& blort) { return blort.kind == kind; });
}

TimeSpan DropEditController::defaultBlortSpan (BlortKind kind, double L) noexcept
{
    switch (kind)
    {
        case BlortKind::whoosh: return { -1.2, 0.0 };
        case BlortKind::reese: return { 0.0, L };
        case BlortKind::laser_shot: return { L, L + 0.4 };
        case BlortKind::explosion:
        case BlortKind::downlifter: return { L, L + 1.5 };
        case BlortKind::impact: return { L, L + 1.0 };
        case BlortKind::riser_sweep: return { -2.0, 0.0 };
        case BlortKind::sample:
        default: return { 0.0, std::min (4.0, L) };
    }
}

//==============================================================================
bool DropEditController::addEffect (pk::drop::ZorpKind kind)
{
    if (! isKnownZorpKind (kind))
        return false;

    return commitEdit ([this, kind] {
        // A full list is refused before anything is touched, which keeps the working copy
        // unchanged when commitEdit sees false.
        if (working.effects.size() >= (std::size_t) pk::drop::maxZorps)
            return false;

        // Enabled, catalogue defaults for the kind's parameters and 0 beyond.
        auto zorp = pk::drop::makeEffectBlock (kind);
        // Read before the selection moves to the new Zorp below, because the target is derived
        // from the current selection.
        const int target = selectedBlortIndex();
        if (target < 0)
        {
            zorp.start = 0.0;
            zorp.end = phraseLength();
            zorp.spansVocal = true;
            zorp.target = ZorpTarget::vocal;
            zorp.sound = -1;
        }
        else
        {
            const auto& blort = working.sounds[(std::size_t) target];
            // The Zorp starts on exactly the span of its Blort, the state the sync in commitEdit
            // keeps for Zorps on one Blort.
            zorp.start = blort.start;
            zorp.end = blort.end;
            zorp.spansVocal = false;
            zorp.target = ZorpTarget::blort;
            zorp.sound = target;
        }

        working.effects.push_back (zorp);
        // The new block was appended, so its index is the last one; selecting it before the push
        // would point past the list.
        selection = Selection::zorp ((int) working.effects.size() - 1);
        treatmentDirty = true;
        return true;
    });
}

bool DropEditController::addBlort (BlortKind kind, const juce::String& samplePath)
{
    if (! isKnownBlortKind (kind))
        return false;

    const bool lengthFromFile = kind == BlortKind::sample && samplePath.isNotEmpty();
    const double natural = lengthFromFile ? sampleLengthSeconds (samplePath) : pk::drop::defaultBlortSeconds (kind);

    return commitEdit ([this, kind, samplePath, lengthFromFile, natural] {
        if (working.sounds.size() >= (std::size_t) pk::drop::maxBlorts)
            return false;

        auto blort = newBlort (kind);
        blort.samplePath = samplePath.toStdString();
        const auto span = defaultBlortSpan (kind, phraseLength());
        blort.start = span.start;
        blort.end = span.end;
        blort.naturalSeconds = natural;

        if (lengthFromFile)
        {
            blort.stretch = stretchForLength (natural);
            // Without a usable length the Blort keeps the default span set above. A 75 s file gets
            // 0 to 60 and the cut stretch, while naturalSeconds still says 75.
            if (natural > 0.0)
            {
                blort.start = 0.0;
                blort.end = std::clamp (natural, pk::drop::minBlockSeconds, longestSampleSpan);
            }
        }

        working.sounds.push_back (std::move (blort));
        selection = Selection::blort ((int) working.sounds.size() - 1);
        treatmentDirty = true;
        return true;
    });
}

bool DropEditController::addSampleBlortAt (const juce::File& file, double time, pk::drop::BlortLane lane)
{
    // Refused here, before the file is read for its length and before commitEdit takes a snapshot.
    if (! std::isfinite (time) || (int) lane >= pk::drop::numBlortLanes || file == juce::File())
        return false;

    const double natural = sampleLengthSeconds (file);
    const auto path = file.getFullPathName().toStdString();

    return commitEdit ([this, time, lane, natural, path] {
        if (working.sounds.size() >= (std::size_t) pk::drop::maxBlorts)
            return false;

        auto blort = newBlort (BlortKind::sample);
        blort.samplePath = path;
        blort.lane = lane;
        blort.naturalSeconds = natural;
        blort.stretch = stretchForLength (natural);
        blort.start = time;
        // A file without a usable length gets one second. Dropped at 2.0, such a file spans 2.0 to
        // 3.0 and a 90 s file spans 2.0 to 62.0.
        blort.end = time + (natural > 0.0 ? std::clamp (natural, pk::drop::minBlockSeconds, longestSampleSpan) : 1.0);

        working.sounds.push_back (std::move (blort));
        selection = Selection::blort ((int) working.sounds.size() - 1);
        treatmentDirty = true;
        return true;
    });
}

void DropEditController::removeSelected()
{
    commitEdit ([this] {
        if (! isSelectionValid (selection))
            return false;
        // A Zorp can simply be erased, as no block refers to it by index. A Blort goes through
        // removeBlort, because Zorps name their Blort by index and a plain erase would leave them
        // pointing at a neighbour.
        if (selection.isZorp())
            working.effects.erase (working.effects.begin() + selection.index);
        else if (selection.isBlort())
            working.removeBlort (selection.index);
        else
            return false;

        // The old index would now name the block that moved up into the gap, or lie past the end.
        selection = Selection::none();
        treatmentDirty = true;
        return true;
    });
}

void DropEditController::duplicateSelected()
{
    commitEdit ([this] {
        if (! isSelectionValid (selection))
            return false;

        if (selection.isZorp())
        {
            if (working.effects.size() >= (std::size_t) pk::drop::maxZorps)
                return false;
            auto copy = working.effects[(std::size_t) selection.index];
            // A Zorp over the whole vocal has no place after itself, so its copy keeps the same
            // span. Others move by their own length: 2.0 to 3.5 becomes 3.5 to 5.0.
            if (! copy.spansVocal)
            {
                const double length = copy.end - copy.start;
                copy.start = copy.end;
                copy.end += length; // a Zorp on one Blort goes back onto its span at the sync
            }
            working.effects.push_back (copy);
            selection = Selection::zorp ((int) working.effects.size() - 1);
            treatmentDirty = true;
            return true;
        }

        if (! selection.isBlort())
            return false;

        const int original = selection.index;
        // A copy by value, because adding to the same list may move its elements and leave a
        // reference dangling.
        auto copy = working.sounds[(std::size_t) original];
        const double length = copy.end - copy.start;
        copy.start = copy.end;
        copy.end += length;
        if (! working.addBlort (copy))
            return false;
        const int duplicate = (int) working.sounds.size() - 1;

        // The Zorps on the original, as they were when the copy began, follow onto the copy
        // while there is room.
        std::vector<pk::drop::EffectBlock> carried;
        // Collected into a list of their own first, since adding to the effects while looping over
        // them would invalidate the loop.
        for (const auto& zorp : working.effects)
            if (isOnBlort (zorp, original))
                carried.push_back (zorp);
        for (auto zorp : carried)
        {
            // Points the copy at the new Blort. When the list is full the loop stops, and the
            // duplicate stays with the Zorps it has got so far.
            zorp.sound = duplicate;
            if (! working.addZorp (zorp))
                break;
        }

        selection = Selection::blort (duplicate);
        treatmentDirty = true;
        return true;
    });
}

//==============================================================================
RecipeResult DropEditController::applyRecipe (int index)
{
    // An open gesture has to end first. Inside one, commitEdit would leave the handover to a later
    // tick, when rerenderOnFlush is already restored and the recipe would be handed over with a
    // render after all.
    endGesture();

    const int recipe = pk::drop::clampPresetIndex (index);
    auto fresh = pk::drop::treatmentFromRecipe (recipe);
    for (auto& blort : fresh.sounds)
    {
        blort.stretch = pk::drop::StretchMode::tape;
        // The natural length is taken from the recipe's span, so -2.0 to 0.0 gives 2.0; a span
        // that runs backwards gives 0.
        blort.naturalSeconds = std::max (blort.end - blort.start, 0.0);
    }

    RecipeResult result;
    const bool rerender = rerenderOnFlush;
    // flushToProcessor reads this flag while commitEdit runs, so it is set just around that call
    // and put back for later edits.
    rerenderOnFlush = false; // the editor decides what to play
    commitEdit ([this, &fresh, &result, recipe] {
        // A recipe keeps the user's macros and length.
        fresh.macros = working.macros;
        fresh.autoLength = working.autoLength;
        fresh.lengthSeconds = working.lengthSeconds;
        fresh.recipe = recipe;

        const int blocks = (int) (fresh.effects.size() + fresh.sounds.size());
        // Compared only after the user's macros, length and the recipe number are filled in;
        // otherwise choosing the same recipe again could look like a change. In that case only
        // alreadyBlockCount is set and no undo step arises.
        if (fresh == working)
        {
            result.alreadyBlockCount = blocks;
            return false;
        }

        result.zorpCount = (int) fresh.effects.size();
        result.blortCount = (int) fresh.sounds.size();
        working = fresh;
        selection = Selection::none();
        treatmentDirty = true;
        return true;
    });
    rerenderOnFlush = rerender;
    return result;
}

void DropEditController::clearEffects()
{
    commitEdit ([this] {
        if (working.effects.empty())
            return false;
        working.effects.clear();
        // A selected Blort or the vocal stays selected, as clearing the effects does not move
        // their indices.
        if (selection.isZorp())
            selection = Selection::none();
        treatmentDirty = true;
        return true;
    });
}

void DropEditController::clearBlorts()
{
    commitEdit ([this] {
        if (working.sounds.empty())
            return false;
        working.sounds.clear();
        // Called here as well as in commitEdit, so the list of Zorps is already settled when the
        // selection is decided. Any selected Zorp is let go, even one that stays, because its
        // index may have shifted.
        working.syncBlortZorps(); // the Zorps on single Blorts go; those on the vocal or all Blorts stay
        if (selection.isZorp() || selection.isBlort())
            selection = Selection::none();
        treatmentDirty = true;
        return true;
    });
}

void DropEditController::clearAll()
{
    commitEdit ([this] {
        // The recipe number counts as content: with both lists empty but a recipe still set, the
        // call clears the number and makes an undo step.
        if (working.effects.empty() && working.sounds.empty() && working.recipe == -1)
            return false;
        working.effects.clear();
        working.sounds.clear();
        working.recipe = -1;
        if (selection.isZorp() || selection.isBlort())
            selection = Selection::none();
        treatmentDirty = true;
        return true;
    });
}

bool DropEditController::removeEffectsOfKind (pk::drop::ZorpKind kind)
{
    // Fixed before the erase, because the target may come from the selected Zorp, which the erase
    // can remove or shift.
    const int target = selectedBlortIndex();
    return commitEdit ([this, kind, target] {
        const auto removed = std::erase_if (working.effects, [kind, target] (const auto& zorp) {
            if (zorp.kind != kind)
                return false;
            return target < 0 ? zorp.target != ZorpTarget::blort : isOnBlort (zorp, target);
        });
        if (removed == 0)
            return false;
        // The selected Zorp's index can no longer be relied on. Falling back to its Blort keeps
        // the same target, so the next call for another kind still acts on that Blort.
        if (selection.isZorp())
            selection = target < 0 ? Selection::none() : Selection::blort (target);
        treatmentDirty = true;
        return true;
    });
}

bool DropEditController::removeBlortsOfKind (BlortKind kind)
{
    return commitEdit ([this, kind] {
        bool removed = false;
        // Runs from the back, so a removal only shifts Blorts already visited. With matches at 0
        // and 2, removing 2 leaves 0 in place. All removals share one commitEdit and so one undo
        // step.
        for (int i = (int) working.sounds.size() - 1; i >= 0; --i)
        {
            if (working.sounds[(std::size_t) i].kind != kind)
                continue;
            working.removeBlort (i);
            removed = true;
        }
        if (! removed)
            return false;
        // Also lets go of a Blort of another kind, since removals before it change its index.
        if (selection.isZorp() || selection.isBlort())
            selection = Selection::none();
        treatmentDirty = true;
        return true;
    });
}

} // namespace Plonkwerk::UI
