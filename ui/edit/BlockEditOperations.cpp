// The edit operations that change one block's values, its place or its lane, the order of the
// Zorps, the kept part of the vocal and the drop's length. Values that are not finite are refused
// before the edit; ranges are left to the processor's sanitising at the handover.

#include "ui/edit/DropEditController.h"

#include "ui/edit/SampleLength.h"

#include "document/EffectCatalogue.h"
#include "processor/PluginProcessor.h"

#include <algorithm>
#include <cmath>

namespace Plonkwerk::UI
{

namespace
{
using pk::drop::StretchMode;
using pk::drop::ZorpTarget;

// These numbers must match the slots in BlortKnobTable and the cases of blortSlotValue. Inserting
// a name in the middle would renumber the ones after it and make knobs write the wrong field.
enum BlortSlot
{
    slotLevelDb = 0,
    slotPan,
    slotWidth,
    slotFilterHz,
    slotReverbSend,
    slotEchoSend,
    slotFadeIn,
    slotFadeOut,
    slotStretch,
    slotPanEnd,
    slotPitch
};

/** The float field of a slot other than stretch and pitch, or null. */
float* floatField (pk::drop::SoundBlock& blort, int slot) noexcept
{
    // A null result is how setBlortParam recognises stretch, pitch and unknown slots, which it
    // then handles apart from the plain float fields.
    switch (slot)
    {
        case slotLevelDb: return &blort.levelDb;
        case slotPan: return &blort.pan;
        case slotWidth: return &blort.width;
        case slotFilterHz: return &blort.filterHz;
        case slotReverbSend: return &blort.reverbSend;
        case slotEchoSend: return &blort.echoSend;
        case slotFadeIn: return &blort.fadeInSeconds;
        case slotFadeOut: return &blort.fadeOutSeconds;
        case slotPanEnd: return &blort.panEnd;
        default: return nullptr;
    }
}

/** Rounded half away from zero. */
double rounded (float value) noexcept
{
    return std::round ((double) value);
}

template <typename Blocks>
bool isIndexOf (const Blocks& blocks, int index) noexcept
{
    return index >= 0 && (std::size_t) index < blocks.size();
}
} // namespace

//==============================================================================
void DropEditController::setBlockEnabled (Selection block, bool enabled)
{
    // The edit function returns true only after it has changed something; false reports that the
    // request was invalid or already fulfilled. The other edits here follow the same rule.
    commitEdit ([this, block, enabled] {
        if (! isSelectionValid (block))
            return false;

        // The pointer stays null for a selection that is neither Zorp nor Blort, such as the
        // vocal, and the edit is then refused.
        bool* flag = nullptr;
        if (block.isZorp())
            flag = &working.effects[(std::size_t) block.index].enabled;
        else if (block.isBlort())
            flag = &working.sounds[(std::size_t) block.index].enabled;
        if (flag == nullptr || *flag == enabled)
            return false;

        *flag = enabled;
        treatmentDirty = true;
        return true;
    });
}

void DropEditController::setBlockSpan (Selection block, double start, double end)
{
    // NaN never compares equal, so the unchanged tests below could not stop it from being stored.
    if (! std::isfinite (start) || ! std::isfinite (end))
        return;

    commitEdit ([this, block, start, end] {
        if (! isSelectionValid (block))
            return false;

        // Decides whose span changes. A Zorp with its own span is finished inside its branch, a
        // Zorp on one Blort passes the edit to that Blort, and anything else leaves -1 and is
        // refused.
        int blortIndex = -1;
        if (block.isZorp())
        {
            auto& zorp = working.effects[(std::size_t) block.index];
            // If the stored Blort index is out of range, the Zorp is treated as having a span of
            // its own.
            if (zorp.target == ZorpTarget::blort && isIndexOf (working.sounds, zorp.sound))
            {
                blortIndex = zorp.sound; // dragging a Zorp on one Blort moves its Blort
            }
            else
            {
                // A Zorp that spans the vocal counts as changed even when the numbers are equal,
                // because the edit turns it into one with a fixed span.
                if (! zorp.spansVocal && zorp.start == start && zorp.end == end)
                    return false;
                zorp.spansVocal = false;
                zorp.start = start;
                zorp.end = end;
                treatmentDirty = true;
                return true;
            }
        }
        else if (block.isBlort())
        {
            blortIndex = block.index;
        }

        if (blortIndex < 0)
            return false;

        auto& blort = working.sounds[(std::size_t) blortIndex];
        if (blort.start == start && blort.end == end)
            return false;
        blort.start = start;
        blort.end = end;

        // Fades that no longer fit the new length shrink in proportion.
        const double fades = (double) blort.fadeInSeconds + (double) blort.fadeOutSeconds;
        // Fades of 1 s and 3 s in a new length of 2 s are scaled by 2 / 4 to 0.5 s and 1.5 s. An
        // end before the start leaves no room, so both fades become 0. Nothing here lengthens them
        // again when the block grows.
        const double room = std::max (end - start, 0.0);
        if (fades > room && fades > 0.0)
        {
            const double scale = room / fades;
            blort.fadeInSeconds = (float) ((double) blort.fadeInSeconds * scale);
            blort.fadeOutSeconds = (float) ((double) blort.fadeOutSeconds * scale);
        }
        treatmentDirty = true;
        return true;
    });
}

void DropEditController::setEffectParam (int zorpIndex, int parameter, float value)
{
    if (! std::isfinite (value))
        return;

    commitEdit ([this, zorpIndex, parameter, value] {
        if (! isIndexOf (working.effects, zorpIndex))
            return false;
        auto& zorp = working.effects[(std::size_t) zorpIndex];
        // The number of valid parameters depends on the Zorp's kind, so the index is checked
        // against the catalogue row before either array is read.
        const auto& row = pk::drop::catalogueEntry (zorp.kind);
        if (parameter < 0 || parameter >= row.paramCount)
            return false;

        const auto& spec = row.params[(std::size_t) parameter];
        // Clamping comes before the comparison: with a maximum of 1 already stored, a request for
        // 1.3 is no change.
        const float clamped = std::clamp (value, spec.minValue, spec.maxValue);
        auto& stored = zorp.params[(std::size_t) parameter];
        if (stored == clamped)
            return false;
        stored = clamped;
        treatmentDirty = true;
        return true;
    });
}

void DropEditController::setEffectTarget (int zorpIndex, ZorpTarget target)
{
    commitEdit ([this, zorpIndex, target] {
        if (! isIndexOf (working.effects, zorpIndex) || (int) target >= pk::drop::numZorpTargets)
            return false;
        auto& zorp = working.effects[(std::size_t) zorpIndex];
        // A Zorp gets onto one Blort only when it is added or duplicated there.
        if (target == zorp.target || target == ZorpTarget::blort)
            return false;

        // The span is taken from the working copy before the Zorp changes; when `any` is false
        // there is no span to take, and the Zorp keeps its stored times.
        const auto blorts = enabledBlortsSpan (working);
        const auto takeBlortsSpan = [&zorp, &blorts] {
            zorp.spansVocal = false;
            zorp.start = blorts.start;
            zorp.end = blorts.end;
        };
        const auto spanTheVocal = [&zorp, this] {
            zorp.start = 0.0;
            zorp.end = phraseLength();
            zorp.spansVocal = true;
        };

        // The old target decides what happens to the span. A Zorp leaving its single Blort also
        // drops the index to -1, so it no longer refers to that Blort.
        if (zorp.target == ZorpTarget::blort)
        {
            zorp.sound = -1;
            if (target == ZorpTarget::blorts)
            {
                if (blorts.any)
                    takeBlortsSpan();
            }
            else
            {
                spanTheVocal();
            }
        }
        else if (zorp.target == ZorpTarget::vocal && target == ZorpTarget::blorts)
        {
            // Only a Zorp that covered the whole vocal takes over the Blorts' span; one with its
            // own start and end keeps them.
            if (zorp.spansVocal && blorts.any)
                takeBlortsSpan();
        }
        else if (zorp.target == ZorpTarget::blorts && target == ZorpTarget::vocal)
        {
            // Exact comparison works because takeBlortsSpan copied these very numbers. With Blorts
            // from 2 to 5 s, a Zorp still at 2 to 5 goes back to the whole vocal, while one since
            // moved to 2 to 4 keeps its span.
            if (! zorp.spansVocal && blorts.any && zorp.start == blorts.start && zorp.end == blorts.end)
                spanTheVocal();
        }

        // The target is stored last, since the branches above compare against the old one.
        zorp.target = target;
        treatmentDirty = true;
        return true;
    });
}

void DropEditController::setBlortLane (int blortIndex, pk::drop::BlortLane lane)
{
    commitEdit ([this, blortIndex, lane] {
        if (! isIndexOf (working.sounds, blortIndex) || (int) lane >= pk::drop::numBlortLanes)
            return false;
        auto& blort = working.sounds[(std::size_t) blortIndex];
        if (blort.lane == lane)
            return false;
        blort.lane = lane;
        treatmentDirty = true;
        return true;
    });
}

int DropEditController::moveEffect (int from, int to)
{
    const int count = (int) working.effects.size();
    // The return value is the index where the block stands afterwards, so a refused move gives
    // back `from`.
    if (from < 0 || from >= count || to < 0 || to >= count || from == to)
        return from;

    commitEdit ([this, from, to] {
        // `to` is the index in the finished list, because the block is removed before it is
        // inserted. Moving A from 0 to 2 in A B C D leaves B C D, then gives B C A D. With `to` at
        // the last index, the insertion lands at the end of the shortened list, which is valid.
        auto zorp = working.effects[(std::size_t) from];
        working.effects.erase (working.effects.begin() + from);
        working.effects.insert (working.effects.begin() + to, std::move (zorp));

        // A selected Zorp keeps pointing at the same block.
        if (selection.isZorp())
        {
            // Blocks between the two places shift by one towards the gap. In the move from 0 to 2,
            // a selected B goes from 1 to 0; in a move from 3 to 1, a selection at 1 goes to 2.
            int& s = selection.index;
            if (s == from)
                s = to;
            else if (from > s && s >= to)
                ++s;
            else if (from < s && s <= to)
                --s;
        }
        treatmentDirty = true;
        return true;
    });
    return to;
}

void DropEditController::setBlortParam (int blortIndex, int slot, float value)
{
    if (! std::isfinite (value))
        return;

    // Leaving cut needs a natural length; a sample without one reads it from its file first.
    double fileSeconds = 0.0;
    // The file is read before the edit starts, and only for a sample that has no natural length
    // yet; otherwise fileSeconds stays 0.
    if (slot == slotStretch && isIndexOf (working.sounds, blortIndex))
    {
        const auto& blort = working.sounds[(std::size_t) blortIndex];
        if (blort.kind == pk::drop::BlortKind::sample && blort.naturalSeconds <= 0.0)
            fileSeconds = sampleLengthSeconds (juce::String::fromUTF8 (blort.samplePath.c_str()));
    }

    commitEdit ([this, blortIndex, slot, value, fileSeconds] {
        if (! isIndexOf (working.sounds, blortIndex))
            return false;
        auto& blort = working.sounds[(std::size_t) blortIndex];

        if (auto* field = floatField (blort, slot))
        {
            if (*field == value)
                return false;
            *field = value;
        }
        else if (slot == slotPitch)
        {
            // Pitch is kept in whole semitones, and the comparison uses the rounded value: 2.5
            // becomes 3, and a drag from 3.0 to 3.2 changes nothing.
            const auto semitones = (float) rounded (value);
            if (blort.pitchSemitones == semitones)
                return false;
            blort.pitchSemitones = semitones;
        }
        else if (slot == slotStretch)
        {
            // The clamp precedes the casts, so a large value such as 7 selects mode 2 and cannot
            // produce a mode outside the three.
            const auto mode = (StretchMode) (int) std::clamp (rounded (value), 0.0, 2.0);
            if (blort.stretch == mode)
                return false;
            blort.stretch = mode;
            // Tape and keep pitch need a length to measure the stretch against. A known one is
            // kept; otherwise the file's length is used, or failing that the block's present
            // length. In that last case the ratio starts at 1, so blortLengthText finds no tape
            // shift.
            if (mode != StretchMode::cut && blort.naturalSeconds <= 0.0)
                blort.naturalSeconds = fileSeconds > 0.0 ? fileSeconds : std::max (blort.end - blort.start, 0.0);
        }
        else
        {
            return false;
        }

        treatmentDirty = true;
        return true;
    });
}

void DropEditController::setPhraseRange (double trimStart, double trimEnd)
{
    if (! std::isfinite (trimStart) || ! std::isfinite (trimEnd))
        return;

    TimeSpan trims { trimStart, trimEnd };
    // With a vocal loaded, the trims pass through vocalSpan first, so the unchanged test compares
    // the values that would really be stored. Without one they are taken as given.
    if (const auto vocal = processor.getVocal())
        trims = pk::drop::vocalSpan (trims.start, trims.end, vocal->lengthSeconds);

    commitEdit ([this, trims] {
        if (trims.start == workingTrimStart && trims.end == workingTrimEnd)
            return false;

        // Zorps off the whole vocal move with its start; Blorts after its end move with the end.
        const double oldLength = phraseLengthOf (workingTrimStart, workingTrimEnd);
        const double newLength = phraseLengthOf (trims.start, trims.end);
        // This must run while the old trims are still stored, because the shift is old start minus
        // new start. Moving the start from 1.0 to 1.5 s gives -0.5, so times counted from the
        // vocal's start become half a second earlier.
        working.shiftWithTrim (workingTrimStart - trims.start, oldLength, newLength);

        workingTrimStart = trims.start;
        workingTrimEnd = trims.end;
        trimsDirty = true;
        // A changed trim also selects the vocal, whatever was selected before; an unchanged one
        // leaves the selection alone.
        selection = Selection::vocal();
        return true;
    });
}

void DropEditController::setDropLength (bool autoLength, double seconds)
{
    if (! std::isfinite (seconds))
        return;

    commitEdit ([this, autoLength, seconds] {
        // The seconds are compared and stored even with autoLength on, so a new number alone
        // counts as an edit.
        if (working.autoLength == autoLength && working.lengthSeconds == seconds)
            return false;
        working.autoLength = autoLength;
        working.lengthSeconds = seconds; // the processor keeps it within 0.01 .. 45 s
        treatmentDirty = true;
        return true;
    });
}

} // namespace Plonkwerk::UI
