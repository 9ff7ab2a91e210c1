#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace Plonkwerk
{

/** Reads Ogg Opus files (".opus", and Opus streams in ".ogg" files that the Vorbis reader
    refuses) through libopusfile. Opus always decodes at 48 kHz; the reader gives 32-bit float
    samples with the stream's output gain applied. Writing is not offered. */
class OpusAudioFormat : public juce::AudioFormat
{
public:
    OpusAudioFormat();

    juce::Array<int> getPossibleSampleRates() override;
    juce::Array<int> getPossibleBitDepths() override;
    bool canDoStereo() override;
    bool canDoMono() override;
    bool isCompressed() override;

    juce::AudioFormatReader* createReaderFor (juce::InputStream* sourceStream, bool deleteStreamIfOpeningFails) override;

    /** Always null: Opus is read only. */
    juce::AudioFormatWriter* createWriterFor (juce::OutputStream*, double, unsigned int, int,
                                              const juce::StringPairArray&, int) override;
    using juce::AudioFormat::createWriterFor;
};

} // namespace Plonkwerk
