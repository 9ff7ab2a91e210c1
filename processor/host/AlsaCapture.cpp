/*
 * Finds the name of the sound card to record from: it walks ALSA's cards, notes which can capture,
 * and takes the configured default or the next suitable one after it. The choice itself works on
 * plain data, apart from the functions that query ALSA. Their failures shrink to an empty list, a
 * card without capture or a default of -1, so the final caller sees at worst an empty name.
 */
#include "processor/host/AlsaCapture.h"
#include "processor/host/HostText.h"

#include <alsa/asoundlib.h>

#include <memory>
#include <string>

namespace Plonkwerk
{

// Starts at the default card and wraps round: with cards 0, 1, 2 and default 1, the order tried is
// 1, 2, 0. An unknown or negative default starts at the first entry. Card numbers can have gaps,
// so the number is matched to a list index first.
juce::String chooseCaptureCardName (const std::vector<AlsaCard>& cards, int defaultCard)
{
    size_t start = 0;
    for (size_t i = 0; i < cards.size(); ++i)
        if (defaultCard >= 0 && cards[i].number == defaultCard)
            start = i;

    for (size_t step = 0; step < cards.size(); ++step)
    {
        const auto& card = cards[(start + step) % cards.size()];
        const auto name = card.name.trim();
        // A card that can capture but has a blank name is passed over, as an empty result means
        // that nothing was found.
        if (card.hasCapture && name.isNotEmpty())
            return name;
    }
    return {};
}

namespace
{
struct CtlCloser
{
    void operator() (snd_ctl_t* ctl) const noexcept { snd_ctl_close (ctl); }
};
struct CardInfoFreer
{
    void operator() (snd_ctl_card_info_t* info) const noexcept { snd_ctl_card_info_free (info); }
};
struct PcmInfoFreer
{
    void operator() (snd_pcm_info_t* info) const noexcept { snd_pcm_info_free (info); }
};

bool cardHasCapture (snd_ctl_t* ctl)
{
    snd_pcm_info_t* rawInfo = nullptr;
    if (snd_pcm_info_malloc (&rawInfo) < 0 || rawInfo == nullptr)
        return false;
    std::unique_ptr<snd_pcm_info_t, PcmInfoFreer> info (rawInfo);

    // ALSA takes -1 as a request for the first device and sets it to -1 again after the last.
    int device = -1;
    // A card has at most a few dozen PCM devices; the bound only guards against a driver that
    // never ends the list.
    for (int guard = 0; guard < 256; ++guard)
    {
        if (snd_ctl_pcm_next_device (ctl, &device) < 0 || device < 0)
            return false;
        // The info block carries the question as well as the answer: device, subdevice and
        // direction must be set before the query, which fails if the device has no capture stream.
        snd_pcm_info_set_device (info.get(), (unsigned int) device);
        snd_pcm_info_set_subdevice (info.get(), 0);
        snd_pcm_info_set_stream (info.get(), SND_PCM_STREAM_CAPTURE);
        if (snd_ctl_pcm_info (ctl, info.get()) >= 0)
            return true;
    }
    return false;
}

} // namespace

std::vector<AlsaCard> listAlsaCards()
{
    std::vector<AlsaCard> cards;

    snd_ctl_card_info_t* rawCardInfo = nullptr;
    if (snd_ctl_card_info_malloc (&rawCardInfo) < 0 || rawCardInfo == nullptr)
        return cards;
    std::unique_ptr<snd_ctl_card_info_t, CardInfoFreer> cardInfo (rawCardInfo);

    int number = -1;
    // ALSA numbers at most 32 cards; the bound guards against a list that never ends.
    for (int guard = 0; guard < 64; ++guard)
    {
        if (snd_card_next (&number) < 0 || number < 0)
            break;

        AlsaCard card;
        card.number = number;

        const auto deviceName = "hw:" + std::to_string (number);
        snd_ctl_t* rawCtl = nullptr;
        // Non-blocking, so a busy card can't stall the listing. One that won't open is still added
        // with its number.
        if (snd_ctl_open (&rawCtl, deviceName.c_str(), SND_CTL_NONBLOCK) >= 0 && rawCtl != nullptr)
        {
            std::unique_ptr<snd_ctl_t, CtlCloser> ctl (rawCtl);
            if (snd_ctl_card_info (ctl.get(), cardInfo.get()) >= 0)
                card.name = textFromHostBytes (snd_ctl_card_info_get_name (cardInfo.get()), 256);
            card.hasCapture = cardHasCapture (ctl.get());
        }
        cards.push_back (card);
    }
    return cards;
}

int alsaDefaultCardNumber()
{
    // The reference keeps this configuration tree alive while it is read; node and id point into
    // it, so it is released only after their last use.
    snd_config_t* top = nullptr;
    if (snd_config_update_ref (&top) < 0 || top == nullptr)
        return -1;

    int number = -1;
    snd_config_t* node = nullptr;
    if (snd_config_search (top, "defaults.pcm.card", &node) >= 0 && node != nullptr)
    {
        long value = -1;
        const char* id = nullptr;
        // The range is tested while the value is still a long, before the cast could cut it down
        // to a plausible card number.
        if (snd_config_get_integer (node, &value) >= 0)
            number = (value >= 0 && value < 64) ? (int) value : -1;
        else if (snd_config_get_string (node, &id) >= 0 && id != nullptr)
            number = snd_card_get_index (id); // a card named by its id; negative when absent
    }
    snd_config_unref (top);
    // A failed lookup by id gives a negative error code, folded here into the single value -1.
    return number < 0 ? -1 : number;
}

juce::String defaultCaptureDeviceName()
{
    const auto cards = listAlsaCards();
    if (cards.empty())
        return {};
    return chooseCaptureCardName (cards, alsaDefaultCardNumber());
}

} // namespace Plonkwerk
