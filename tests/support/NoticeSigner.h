#pragma once

// Signs update notices for tests with an Ed25519 key pair made from a fixed seed, so every run
// signs the same bytes the same way. Envelopes and payloads it makes are also added to the
// "signed_notice" fuzz corpus (FuzzCorpus.h).

#include "FuzzCorpus.h"

#include <juce_core/juce_core.h>
#include <sodium.h>

#include <array>
#include <cstdint>
#include <stdexcept>

namespace pk::test
{

class NoticeSigner
{
public:
    /** A key pair from a seed of 32 bytes that all equal `seedByte`. */
    explicit NoticeSigner (std::uint8_t seedByte = 0x24)
    {
        if (sodium_init() < 0)
            throw std::runtime_error ("libsodium did not start");
        std::array<unsigned char, crypto_sign_SEEDBYTES> seed {};
        seed.fill (seedByte);
        crypto_sign_seed_keypair (publicKeyBytes.data(), secretKeyBytes.data(), seed.data());
    }

    const std::uint8_t* publicKey() const noexcept { return publicKeyBytes.data(); }

    /** The 64-byte signature of "PKN1\n" followed by `payload`. */
    juce::MemoryBlock signatureOf (const juce::MemoryBlock& payload) const
    {
        juce::MemoryBlock message ("PKN1\n", 5);
        message.append (payload.getData(), payload.getSize());
        juce::MemoryBlock signature (crypto_sign_BYTES);
        crypto_sign_detached (static_cast<unsigned char*> (signature.getData()), nullptr,
                              static_cast<const unsigned char*> (message.getData()), message.getSize(),
                              secretKeyBytes.data());
        return signature;
    }

    /** The signature in small hexadecimal digits. */
    juce::String signatureHexOf (const juce::MemoryBlock& payload) const
    {
        const auto signature = signatureOf (payload);
        return juce::String::toHexString (signature.getData(), (int) signature.getSize(), 0);
    }

    /** An envelope of the given fields, exactly as written (no checks). */
    static juce::String envelopeOf (const juce::String& payloadBase64, const juce::String& signatureText)
    {
        return "{\"payload\":\"" + payloadBase64 + "\",\"signature\":\"" + signatureText + "\"}";
    }

    /** A signed envelope of the payload bytes, in standard padded Base64. */
    juce::String envelope (const juce::MemoryBlock& payload) const
    {
        addToFuzzCorpus ("signed_notice", payload.getData(), payload.getSize());
        const auto text = envelopeOf (juce::Base64::toBase64 (payload.getData(), payload.getSize()), signatureHexOf (payload));
        addToFuzzCorpus ("signed_notice", text.toRawUTF8(), text.getNumBytesAsUTF8());
        return text;
    }

    /** A signed envelope of a payload text, sent as UTF-8. */
    juce::String envelope (const juce::String& payloadText) const
    {
        return envelope (juce::MemoryBlock (payloadText.toRawUTF8(), payloadText.getNumBytesAsUTF8()));
    }

private:
    std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> publicKeyBytes {};
    std::array<unsigned char, crypto_sign_SECRETKEYBYTES> secretKeyBytes {};
};

} // namespace pk::test
