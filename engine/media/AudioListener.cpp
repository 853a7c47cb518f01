/*
 * Passes the object's position to the world's mixer, then asks the audio system to advance this
 * frame.
 */
#include "engine/media/AudioListener.h"

#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/media/AudioSystem.h"

namespace engine {

void AudioListener::LateUpdate()
{
    AudioSystem& audio = AudioSystem::Of(GetWorld());
    audio.Mixer().SetListenerPosition(GetTransform().Position());
    audio.AdvanceFrame(GetWorld().GetTime());
}

}
