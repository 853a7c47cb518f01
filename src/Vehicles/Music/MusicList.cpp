/*
 * Plays a list of pieces through one or two MusicSource players and keeps a watch routine on the
 * current one. When a piece nears its end the watch starts Mix, which fades between the players;
 * without smooth mixing it waits for silence and calls ChangeMusic. Both paths start a new watch,
 * which keeps the music going. The stop flag ties this together: Stop raises it, Play clears it,
 * and the routines test it before moving on.
 */
#include "Vehicles/Music/MusicList.h"

#include "Vehicles/Music/MusicSource.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

#include <algorithm>

void MusicList::Awake() { Init(); }

MusicSource& MusicList::MakeSource(const std::string& name)
{
    // Sized for the largest piece of each kind, so one player can take any piece in the list:
    // pieces with 2 + 1 and 1 + 3 layers need 2 main and 3 intensity tracks.
    std::size_t mains = 0, intensities = 0;
    for (const auto& m : musics) {
        mains = std::max(mains, m.mainTracks.size());
        intensities = std::max(intensities, m.intensityTracks.size());
    }
    auto& source = Owner().CreateChild(name).AddComponent<MusicSource>();
    source.InitSources(static_cast<int>(mains), static_cast<int>(intensities), mixerGroup);
    return source;
}

void MusicList::Init()
{
    if (init) {
        return;
    }
    if (musics.empty()) {
        // init stays false here, so a later selection tries again once the list has been filled.
        SetEnabled(false);
        return;
    }
    currentMusic = std::uniform_int_distribution<int>(0, static_cast<int>(musics.size()) - 1)(random);
    auto& first = MakeSource("Source 0");
    first.SetMusic(musics[static_cast<std::size_t>(currentMusic)]);
    source0 = &first;
    currentSource = &first;
    if (isSmoothMix) {
        source1 = &MakeSource("Source 1");
    }
    // The players and currentSource must be in place before Play, which starts currentSource and
    // does not call Init.
    init = true;
    if (isPlayOnAwake) {
        Play();
    }
}

void MusicList::StartEndWatch()
{
    // The old watch goes first; two at once could each change the piece when it ends.
    StopRoutine(waitEndRoutine);
    waitEndRoutine = StartRoutine(WaitEndOfMusic());
}

void MusicList::Play()
{
    if (musics.empty()) {
        return;
    }
    stop = false;
    // source1 exists only with smooth mixing, hence the null test.
    for (auto* s : { source0.Get(), source1.Get() }) {
        if (s) {
            s->stop = false;
        }
    }
    if (auto* s = currentSource.Get()) {
        s->Play(-1.0f);
    }
    StopRoutine(stopRoutine);
    StartEndWatch();
}

void MusicList::Play(float delay)
{
    Invoke("Play", delay, [this] { Play(); });
}

void MusicList::Select(int index)
{
    Init();
    if (musics.empty()) {
        return;
    }
    // Out-of-range indices go to the nearest end: with three pieces, -1 selects 0 and 7 selects 2.
    currentMusic = std::clamp(index, 0, static_cast<int>(musics.size()) - 1);
    if (auto* s = source1.Get(); s && s->IsPlaying()) {
        s->Stop(-1.0f);
    }
    engine::Log::Info("[MusicList] Music ID : " + std::to_string(currentMusic));
    auto* s = source0.Get();
    if (!s) {
        return;
    }
    s->SetMusic(musics[static_cast<std::size_t>(currentMusic)]);
    if (s->IsPlaying()) {
        s->Play(-1.0f);
        currentSource = s;
        StartEndWatch();
    }
}

void MusicList::SetMusicByID(int index) { Select(index); }

void MusicList::SetMusicByID(const std::string& name)
{
    // Init picks a random piece, so it has to run before currentMusic is read as the fallback.
    Init();
    // An unknown name keeps the current piece, and the first of several equal names wins.
    int index = currentMusic;
    for (std::size_t i = 0; i < musics.size(); ++i) {
        if (musics[i].name == name) {
            index = static_cast<int>(i);
            break;
        }
    }
    Select(index);
}

// Wraps round: after index 2 of three comes 0. The empty case avoids a remainder by zero.
int MusicList::NextMusicId() const { return musics.empty() ? 0 : (currentMusic + 1) % static_cast<int>(musics.size()); }

void MusicList::ChangeMusic()
{
    engine::Log::Info("[Music List] Change music");
    if (switchTrack) {
        currentMusic = NextMusicId();
    }
    if (auto* s = source0.Get()) {
        s->SetMusic(musics[static_cast<std::size_t>(currentMusic)]);
        s->Play(-1.0f);
        currentSource = s;
    }
    StartEndWatch();
}

engine::Routine MusicList::WaitEndOfMusic()
{
    if (stop) {
        co_return;
    }
    co_await engine::RealSeconds { 2.0f };
    while (auto* s = currentSource.Get()) {
        if (!s->IsPlaying()) {
            break;
        }
        // With a 180 second clip and a mixTime of 3, the mix starts at the first check past 177
        // seconds.
        if (isSmoothMix && s->GetCurrentTime() > s->GetClipLength() - mixTime) {
            if (!stop) {
                StopRoutine(mixRoutine);
                mixRoutine = StartRoutine(Mix());
            }
            co_return;
        }
        co_await engine::RealSeconds { MusicSource::FadeTick };
    }
    if (!isSmoothMix && !stop) {
        ChangeMusic();
    }
}

engine::Routine MusicList::Mix()
{
    engine::Log::Info("[Music List] Start mix");
    isMixInProgress = true;
    auto* current = currentSource.Get();
    // Takes source0 when it is idle, otherwise source1, so the players swap roles from mix to mix.
    auto* next = source0.Get() && source0->IsPlaying() ? source1.Get() : source0.Get();
    if (!current || !next) {
        isMixInProgress = false;
        co_return;
    }
    currentMusic = NextMusicId();
    // Both fades last as long as the outgoing clip has left, so it reaches silence as it ends.
    // This is slightly under mixTime, because the watch checks at intervals.
    const float remaining = std::max(0.0f, current->GetClipLength() - current->GetCurrentTime());
    next->SetMusic(musics[static_cast<std::size_t>(currentMusic)]);
    next->stop = false;
    next->Play(remaining);
    current->Stop(remaining);
    // Held as a reference across the wait, so a player that has gone by then is noticed by the
    // test below. Until that point currentSource is still the outgoing player.
    engine::Ref<MusicSource> incoming(next);
    co_await engine::RealSeconds { remaining };
    engine::Log::Info("[Music List] Mix end");
    // The piece loaded for the next car becomes the current one, so its music is the one heard.
    if (!stop && incoming) {
        currentSource = incoming;
        StartEndWatch();
    }
    isMixInProgress = false;
}

void MusicList::Stop()
{
    stop = true;
    for (auto* s : { source0.Get(), source1.Get() }) {
        if (s) {
            s->stop = true;
        }
    }
    // A second Stop replaces the fade already waiting.
    StopRoutine(stopRoutine);
    stopRoutine = StartRoutine(FadeAllOut());
}

engine::Routine MusicList::FadeAllOut()
{
    for (auto* s : { source0.Get(), source1.Get() }) {
        if (s) {
            s->Stop(2.0f);
        }
    }
    co_await engine::RealSeconds { 2.0f };
    stopRoutine.Reset();
}

void MusicList::SetPressure(float pressure)
{
    // Tested from the highest threshold down, each one exclusive: by default 250 gives intensity 1
    // and 251 gives 2.
    SetIntensity(pressure > pressureIntensity3 ? 3 : pressure > pressureIntensity2 ? 2 : pressure > pressureIntensity1 ? 1 : 0);
}

void MusicList::SetIntensity(int intensity)
{
    // Pressure may be reported often, so an unchanged level is not passed on to the player.
    if (static_cast<float>(intensity) == currentIntensity) {
        return;
    }
    currentIntensity = static_cast<float>(intensity);
    if (auto* s = currentSource.Get()) {
        s->SetIntensity(intensity);
    }
}

void MusicList::SetMainVolume(float volume, float delay)
{
    for (auto* s : { source0.Get(), source1.Get() }) {
        if (s) {
            s->SetVolume(volume, delay);
        }
    }
}
