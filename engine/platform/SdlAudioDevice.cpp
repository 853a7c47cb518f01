#include "engine/platform/SdlAudioDevice.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/media/AudioMixer.h"
#include "engine/media/AudioSystem.h"

#include <SDL.h> // audio output


namespace engine {

std::unique_ptr<SdlAudioDevice> SdlAudioDevice::Open(AudioMixer& mixer, std::string& error)
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("SDL audio unavailable: ") + SDL_GetError();
        return nullptr;
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    std::string name = driver ? driver : "";
    if (name.empty() || name == "dummy" || name == "disk") {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        error = "no audio output driver" + (name.empty() ? std::string() : " (" + name + ")");
        return nullptr;
    }
    SDL_AudioSpec want {};
    want.freq = mixer.sampleRate();
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &SdlAudioDevice::Callback;
    // The device object does not exist yet; the callback starts only after
    // unpausing, by which time userdata points at it.
    std::unique_ptr<SdlAudioDevice> device(new SdlAudioDevice(mixer, 0));
    want.userdata = device.get();
    SDL_AudioSpec have {};
    // No allowed changes: SDL converts to the device's own format for us.
    SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (id == 0) {
        error = std::string("cannot open the audio device: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    device->id_ = id;
    SDL_PauseAudioDevice(id, 0);
    return device;
}

SdlAudioDevice::SdlAudioDevice(AudioMixer& mixer, uint32_t id)
    : mixer_(mixer)
    , id_(id)
{
}

SdlAudioDevice::~SdlAudioDevice()
{
    if (id_ != 0) {
        // Waits for a running callback, so the mixer is never used after this.
        SDL_CloseAudioDevice(id_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

void SdlAudioDevice::Callback(void* self, uint8_t* stream, int bytes)
{
    auto* device = static_cast<SdlAudioDevice*>(self);
    int frames = bytes / static_cast<int>(2 * sizeof(float));
    device->mixer_.Mix(reinterpret_cast<float*>(stream), frames);
}

bool SdlAudioDevice::Install(World& world)
{
    auto& audio = AudioSystem::Of(world);
    std::string error;
    auto device = Open(audio.Mixer(), error);
    if (!device) {
        Log::Info("[Audio] no audio output (" + error + "), sound is silent");
        return false;
    }
    audio.SetDevice(std::move(device));
    return true;
}

}
