#pragma once

#include <atomic>

namespace Plonkwerk
{

/** Auditions a chosen sample through the audio thread. This build holds the device rate that
    the processor hands it; nothing is auditioned yet. */
class SamplePreviewPlayer
{
public:
    void setDeviceRate (double rate) noexcept { deviceRate.store (rate > 0.0 ? rate : 48000.0); }
    double getDeviceRate() const noexcept { return deviceRate.load(); }

private:
    std::atomic<double> deviceRate { 48000.0 };
};

} // namespace Plonkwerk
