#include "processor/files/SavedState.h"

#include "processor/PlatformPaths.h"

#include "document/DropTree.h"
#include "document/PresetTable.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <algorithm>
#include <utility>

namespace Plonkwerk::SavedState
{
namespace
{
const juce::Identifier parameterId { "id" };
const juce::Identifier parameterValue { "value" };
const juce::Identifier parameterType { "PARAM" };
const juce::String treatmentSlotParameter { "ab" };

/** Whether the leading integer of a text, as JUCE's getIntValue reads it (white space, an
    optional minus, digits wrapping at 32 bits), is not 0; without JUCE's signed negation, which
    overflows on "-2147483648". */
bool juceLeadingIntegerIsNonZero (const juce::String& text) noexcept
{
    auto p = text.getCharPointer().findEndOfWhitespace();
    if (*p == '-')
        ++p;

    std::uint32_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        value = value * 10u + (std::uint32_t) (*p - '0');
    return value != 0;
}

/** A parameter value as a finite float: a number, or a text of the number rule; anything else,
    or a value a float cannot hold, is the parameter's default. JUCE's own conversion of a text
    reads its exponent into an int that a long one overflows, and lets NaN through. */
float finiteParameterValue (const juce::ValueTree& child, float defaultValue)
{
    constexpr double largest = (double) std::numeric_limits<float>::max();
    return (float) pk::drop::readDouble (child, parameterValue, (double) defaultValue, -largest, largest);
}

/** The parameter tree for the restore (see Reading::parameters). */
juce::ValueTree cleanParameters (const juce::ValueTree& saved, const std::vector<ParameterDefault>& defaults)
{
    // In the order in which the saved tree first names each parameter; the last child naming it
    // gives the value, as in JUCE.
    std::vector<std::pair<juce::String, float>> values;
    for (const auto& child : saved)
    {
        const auto* id = child.getPropertyPointer (parameterId);
        if (id == nullptr || ! id->isString())
            continue;
        const auto text = id->toString();
        for (const auto& parameter : defaults)
        {
            if (parameter.id != text)
                continue;
            const float value = finiteParameterValue (child, parameter.defaultValue);
            auto known = std::find_if (values.begin(), values.end(), [&] (const auto& v) { return v.first == text; });
            if (known != values.end())
                known->second = value;
            else
                values.emplace_back (text, value);
        }
    }

    juce::ValueTree clean (saved.getType());
    for (const auto& [id, value] : values)
    {
        juce::ValueTree child (parameterType);
        child.setProperty (parameterId, id, nullptr);
        child.setProperty (parameterValue, (double) value, nullptr);
        clean.appendChild (child, nullptr);
    }
    return clean;
}

/** The treatment slot a parameter "ab" names (0 or 1); 0 without one. */
int treatmentSlotOf (const juce::ValueTree& saved)
{
    for (const auto& child : saved)
        if (const auto* id = child.getPropertyPointer (parameterId); id != nullptr && id->toString() == treatmentSlotParameter)
            return (int) pk::drop::readDouble (child, parameterValue, 0.0, 0.0, 1.0);
    return 0;
}

/** The "file" of a restored take, kept only as an absolute path to a ".wav" file: the take's
    file is later renamed, and a hostile state must not name any other file for that. */
juce::String takeFileOf (const juce::ValueTree& take)
{
    const auto* value = take.getPropertyPointer (ids::takeFile);
    if (value == nullptr || ! value->isString())
        return {};
    const auto text = value->toString();
    if (! isAbsolutePath (text) || ! text.endsWithIgnoreCase (".wav"))
        return {};
    return juce::File (text).getFullPathName();
}

std::optional<SavedTake> findTake (const juce::ValueTree& root, const juce::String& id)
{
    for (const auto& child : root)
    {
        const auto* childId = child.getPropertyPointer (ids::takeId);
        if (childId == nullptr || childId->isVoid() || childId->toString() != id)
            continue;

        // Only the first child with that id counts.
        const auto* bytes = child.getProperty (ids::flac).getBinaryData();
        if (! child.hasType (takeType) || bytes == nullptr || bytes->getSize() == 0)
            return std::nullopt;

        SavedTake take;
        take.child = child.createCopy();
        take.id = id;
        take.name = child.getProperty (ids::takeName).toString();
        take.file = takeFileOf (child);
        take.flac = std::make_shared<const juce::MemoryBlock> (*bytes);
        return take;
    }
    return std::nullopt;
}
} // namespace

//==============================================================================
bool readBool (const juce::ValueTree& tree, const juce::Identifier& property, bool defaultValue)
{
    const auto* value = tree.getPropertyPointer (property);
    if (value == nullptr || value->isVoid())
        return defaultValue;
    if (value->isString())
    {
        const auto text = value->toString();
        const auto trimmed = text.trim();
        return juceLeadingIntegerIsNonZero (text) || trimmed.equalsIgnoreCase ("true") || trimmed.equalsIgnoreCase ("yes");
    }
    return static_cast<bool> (*value);
}

std::optional<juce::String> takeIdOf (const juce::String& vocalPath)
{
    if (! vocalPath.startsWith (takePrefix))
        return std::nullopt;
    return vocalPath.substring ((int) std::char_traits<char>::length (takePrefix));
}

std::optional<Reading> read (const juce::ValueTree& root, const juce::Identifier& parameterTreeType,
                             const std::vector<ParameterDefault>& parameterDefaults)
{
    if (! root.isValid() || root.getType().toString() != rootType)
        return std::nullopt;

    Reading reading;
    reading.inputOn = readBool (root, ids::inputOn, true);
    reading.loop = readBool (root, ids::loop, false);

    // Any finite number, clamped; anything else is 0.
    constexpr double anyNumber = std::numeric_limits<double>::max();
    reading.inputTrimDb = (float) juce::jlimit ((double) minInputTrimDb, (double) maxInputTrimDb,
                                                pk::drop::readDouble (root, ids::inputTrimDb, 0.0, -anyNumber, anyNumber));

    // The parameter tree is found by its exact type.
    for (const auto& child : root)
    {
        if (child.getType() == parameterTreeType)
        {
            reading.treatmentSlot = treatmentSlotOf (child);
            reading.parameters = cleanParameters (child, parameterDefaults);
            break;
        }
    }

    if (const auto* path = root.getPropertyPointer (ids::vocalPath); path != nullptr && path->isString())
        reading.rootVocalPath = path->toString();

    const auto drop = root.getChildWithName ("Drop");
    if (drop.isValid())
    {
        auto document = pk::drop::readDrop (drop, reading.treatmentSlot);
        document.treatment.recipe = juce::jlimit (-1, pk::drop::numPresets - 1, document.treatment.recipe);
        reading.document = std::move (document);
    }

    if (const auto* scale = root.getPropertyPointer (ids::editorScale); scale != nullptr)
    {
        const double value = pk::drop::readDouble (root, ids::editorScale, -1.0, minEditorScale, maxEditorScale);
        if (value >= minEditorScale)
            reading.editorScale = (float) value;
    }

    reading.vocalPath = reading.rootVocalPath;
    if (reading.vocalPath.isEmpty() && reading.document.has_value())
        reading.vocalPath = juce::String::fromUTF8 (reading.document->vocalPath.data(), (int) reading.document->vocalPath.size());

    if (const auto id = takeIdOf (reading.vocalPath))
    {
        reading.take = findTake (root, *id);
        reading.takeMissing = ! reading.take.has_value();
    }

    return reading;
}

} // namespace Plonkwerk::SavedState
