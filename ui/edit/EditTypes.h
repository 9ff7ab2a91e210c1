#pragma once

// The small value types of the edit controller: what is selected, one step of the history and
// what applying a preset's recipe reports.

#include "document/DropRecords.h"

namespace Plonkwerk::UI
{

/** What a Selection points at. */
enum SelectionKind : int
{
    selectionNone = 0,
    selectionZorp = 1,
    selectionBlort = 2,
    selectionVocal = 3
};

/** What is selected in the drop: a Zorp or a Blort by its index in the working Treatment, the
    vocal (index 0) or nothing (index -1). Passed by value. */
struct Selection
{
    int kind = selectionNone;
    int index = -1;

    static constexpr Selection none() noexcept { return {}; }
    static constexpr Selection zorp (int i) noexcept { return { selectionZorp, i }; }
    static constexpr Selection blort (int i) noexcept { return { selectionBlort, i }; }
    static constexpr Selection vocal() noexcept { return { selectionVocal, 0 }; }

    bool isZorp() const noexcept { return kind == selectionZorp; }
    bool isBlort() const noexcept { return kind == selectionBlort; }

    bool operator== (const Selection&) const noexcept = default;
};

/** One step of the history: a whole Treatment and the vocal's trim pair (0, 0 is the whole
    vocal). */
struct EditSnapshot
{
    pk::drop::Treatment treatment;
    double trimStart = 0.0;
    double trimEnd = 0.0;
};

/** What `applyRecipe` did: the blocks it put in, or, when the drop already was that recipe, how
    many blocks the recipe has. */
struct RecipeResult
{
    int zorpCount = 0;
    int blortCount = 0;
    int alreadyBlockCount = 0;
};

} // namespace Plonkwerk::UI
