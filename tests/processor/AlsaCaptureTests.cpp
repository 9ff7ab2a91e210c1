// The default capture device's name: the choice over the cards ALSA lists, and the real walk.

#include "processor/host/AlsaCapture.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace Plonkwerk;

TEST (AlsaCapture, ChoosesTheFirstCardThatCanCaptureFromTheDefaultOn)
{
    struct Case
    {
        const char* name;
        std::vector<AlsaCard> cards;
        int defaultCard;
        const char* expected;
    };
    const AlsaCard hdmi { 0, "HDA Intel HDMI", false };
    const AlsaCard pch { 1, "HDA Intel PCH", true };
    const AlsaCard usb { 2, "USB Audio CODEC", true };
    const AlsaCard loopOut { 3, "Loopback", false };
    const Case cases[] = {
        { "no cards", {}, -1, "" },
        { "no cards, default named", {}, 0, "" },
        { "cards without capture", { hdmi, loopOut }, 0, "" },
        { "the second card captures", { hdmi, pch }, 0, "HDA Intel PCH" },
        { "the default card first", { hdmi, pch, usb }, 2, "USB Audio CODEC" },
        { "after the default, then from the start", { AlsaCard { 0, "A", true }, AlsaCard { 1, "B", false }, AlsaCard { 2, "C", false } }, 1, "A" },
        { "the default cannot capture", { AlsaCard { 0, "A", true }, AlsaCard { 1, "B", false }, AlsaCard { 2, "C", true } }, 1, "C" },
        { "unknown default", { hdmi, usb, pch }, -1, "USB Audio CODEC" },
        { "default not among the cards", { hdmi, usb }, 7, "USB Audio CODEC" },
        { "card numbers with gaps", { AlsaCard { 0, "A", true }, AlsaCard { 5, "B", true } }, 5, "B" },
        { "a nameless card is passed over", { AlsaCard { 0, "  ", true }, usb }, 0, "USB Audio CODEC" },
        { "names are trimmed", { AlsaCard { 0, " Desk Card \n", true } }, 0, "Desk Card" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (chooseCaptureCardName (c.cards, c.defaultCard), juce::String (c.expected)) << c.name;
}

TEST (AlsaCapture, TheRealWalkReturnsANameOrNothing)
{
    // On a machine without sound cards every step fails quietly and the name is empty; with
    // cards, whatever is chosen is one of the listed cards' names.
    const auto cards = listAlsaCards();
    const auto name = defaultCaptureDeviceName();
    const auto defaultCard = alsaDefaultCardNumber();
    EXPECT_GE (defaultCard, -1);
    if (cards.empty())
        EXPECT_TRUE (name.isEmpty());
    else
        EXPECT_EQ (name, chooseCaptureCardName (cards, defaultCard));
    for (const auto& card : cards)
        EXPECT_GE (card.number, 0);

    // Asking again gives the same answer.
    EXPECT_EQ (defaultCaptureDeviceName(), name);
}
