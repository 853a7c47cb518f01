/*
 * Chooses the output for a mixer: SDL unless the run is headless, otherwise the silent device. A
 * failed SDL open is only logged, so playback time still advances.
 */
#include "engine/media/AudioDevice.h"

#include "engine/core/Log.h"
#include "engine/media/SilentAudioDevice.h"
#include "engine/platform/SdlAudioDevice.h"

#include <string>

namespace engine {

std::unique_ptr<AudioDevice> AudioDevice::Open(AudioMixer& mixer, bool headless)
{
    if (!headless) {
        std::string error;
        if (auto device = SdlAudioDevice::Open(mixer, error)) {
            return device;
        }
        Log::Info("[Audio] no audio output (" + error + "), sound is silent");
    }
    return std::make_unique<SilentAudioDevice>(mixer);
}

}
