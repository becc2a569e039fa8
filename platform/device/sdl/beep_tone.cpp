/*
 * Synthesises a short sine tone and queues it on an SDL audio device that is opened at the first
 * beep and kept until the BeepTone is destroyed.
 */
#include "platform/device/sdl/beep_tone.h"

#include <algorithm>
#include <cmath>

namespace ov::sdl {
namespace {

constexpr int kRate = 44100;
constexpr int kFrequency = 880;
constexpr int kMilliseconds = 120;

}  // namespace

std::vector<Sint16> MakeTone(int rate, int frequency, int milliseconds) {
    const int count = rate * milliseconds / 1000;
    const int fade = std::max(1, rate / 200);  // 5 ms
    std::vector<Sint16> samples(size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
        // At 44100 Hz and 120 ms there are 5292 samples and a fade of 220. The gain is 0 at sample
        // 0, 0.5 at 110, 1 from 220 to 5071, and 0 again at 5291.
        double gain = std::min({1.0, double(i) / fade, double(count - 1 - i) / fade});
        samples[size_t(i)] = Sint16(std::lround(9000.0 * gain * std::sin(2.0 * M_PI * frequency * i / rate)));
    }
    return samples;
}

BeepTone::~BeepTone() {
    if (device_) SDL_CloseAudioDevice(device_);
}

bool BeepTone::open() {
    // Set before anything can fail, so a failed open is not tried again at every beep.
    tried_ = true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec want{};
    want.freq = kRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 1024;
    SDL_AudioSpec have{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!device_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    samples_ = MakeTone(kRate, kFrequency, kMilliseconds);
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void BeepTone::play() {
    if (!tried_) open();
    if (!device_) return;
    // Dropping what is still queued makes a new beep restart the tone instead of lining up behind
    // the old one.
    SDL_ClearQueuedAudio(device_);
    SDL_QueueAudio(device_, samples_.data(), Uint32(samples_.size() * sizeof(Sint16)));
}

}  // namespace ov::sdl
