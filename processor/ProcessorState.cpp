// The plug-in state a host saves and restores.

#include "processor/PluginProcessor.h"

#include "processor/files/UntrustedXml.h"

void PlonkwerkAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    if (auto xml = parameters.copyState().createXml())
        copyXmlToBinary (*xml, destData);
}

void PlonkwerkAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // A host's chunk is outside input: it is read only through the checked reader, and only a
    // tree of exactly the parameters' type replaces them.
    const auto read = Plonkwerk::UntrustedXml::readStateChunkTree (data, sizeInBytes);
    if (read.ok() && read.tree.getType() == parameters.state.getType())
        parameters.replaceState (read.tree);
}
