// The speaker thread. Tones wait in a queue; one thread renders them to the
// chosen output, so a signal never holds up a key. Only this file knows ALSA,
// the console speaker ioctl and the WAV layout.
#include "platform/devices/audio.h"

#include <alsa/asoundlib.h>
#include <fcntl.h>
#include <linux/kd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

enum class Output { off, paced_silence, alsa, wav, console };

constexpr double kAmplitude = 8000.0;   // a square wave is loud; keep it modest
constexpr double kShutdownGrace = 3.0;  // seconds a real device may play on at exit
constexpr int kChunkFrames = 1024;      // frames per ALSA write, between stop checks
constexpr uint32_t kWavDataLimit = 0x7FFFFF00u;
constexpr double kPitClock = 1193180.0;  // the PC timer the console speaker divides

struct AudioState {
    std::mutex lock;                    // guards queue, busy, configured, started
    std::condition_variable wake;       // queue filled or stop requested
    std::condition_variable idle;       // queue played out
    std::deque<AudioTone> queue;        // tones still to play
    bool busy = false;                  // the thread is playing a batch
    bool configured = false;            // GEDAN_SOUND has been read
    bool started = false;               // the thread runs
    std::atomic<bool> stopping{false};  // shutdown asked; play out, then end
    Clock::time_point stop_deadline;    // after this a stopping device goes quiet
    std::thread thread;                 // the player
    Output output = Output::off;        // what GEDAN_SOUND asked for (caller's side)
    Output playing = Output::off;       // what the thread really feeds (thread's side)
    std::string wav_path;               // host path for Output::wav
    snd_pcm_t* pcm = nullptr;           // ALSA handle
    FILE* wav = nullptr;                // open WAV file
    uint32_t wav_bytes = 0;             // sample bytes written so far
    int console_fd = -1;                // a virtual console
    double time_pos = 0.0;              // seconds rendered since the output opened
    int64_t sample_pos = 0;             // samples rendered since the output opened
    Clock::time_point paced_until;      // end of what the paced outputs have "played"
};

AudioState audio;

void silent_alsa_error(const char*, int, const char*, int, const char*, ...) {}

// ---- output selection and opening (on the player thread) ----

Output output_from_environment(std::string& wav_path) {
    const char* v = std::getenv("GEDAN_SOUND");
    std::string s = v ? v : "";
    if (s == "off") return Output::off;
    if (s.rfind("wav:", 0) == 0) {
        wav_path = s.substr(4);
        return wav_path.empty() ? Output::off : Output::wav;
    }
    if (s == "console") return Output::console;
    return Output::alsa;
}

void put_le(unsigned char* p, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

// Writes the 44-byte header with the current sizes; the file is then valid.
void wav_write_header() {
    unsigned char h[44];
    std::memcpy(h, "RIFF", 4);
    put_le(h + 4, 36 + audio.wav_bytes, 4);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    put_le(h + 16, 16, 4);
    put_le(h + 20, 1, 2);  // PCM
    put_le(h + 22, 1, 2);  // mono
    put_le(h + 24, kAudioSampleRate, 4);
    put_le(h + 28, kAudioSampleRate * 2, 4);  // bytes per second
    put_le(h + 32, 2, 2);                     // block align
    put_le(h + 34, 16, 2);                    // bits per sample
    std::memcpy(h + 36, "data", 4);
    put_le(h + 40, audio.wav_bytes, 4);
    std::fseek(audio.wav, 0, SEEK_SET);
    std::fwrite(h, 1, sizeof h, audio.wav);
    std::fseek(audio.wav, 0, SEEK_END);
    std::fflush(audio.wav);
}

bool open_wav() {
    audio.wav = std::fopen(audio.wav_path.c_str(), "wb");
    if (!audio.wav) return false;
    audio.wav_bytes = 0;
    wav_write_header();
    return true;
}

bool open_alsa() {
    snd_lib_error_set_handler(silent_alsa_error);
    if (snd_pcm_open(&audio.pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) {
        audio.pcm = nullptr;
        snd_config_update_free_global();
        return false;
    }
    if (snd_pcm_nonblock(audio.pcm, 0) < 0 ||
        snd_pcm_set_params(audio.pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 1, kAudioSampleRate, 1,
                           100000) < 0) {
        snd_pcm_close(audio.pcm);
        audio.pcm = nullptr;
        snd_config_update_free_global();
        return false;
    }
    return true;
}

bool open_console() {
    int fd = ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    char type = 0;
    if (::ioctl(fd, KDGKBTYPE, &type) != 0) {
        ::close(fd);
        return false;
    }
    audio.console_fd = fd;
    return true;
}

void open_output() {
    audio.playing = audio.output;
    audio.time_pos = 0.0;
    audio.sample_pos = 0;
    audio.paced_until = Clock::now();
    bool ok = true;
    switch (audio.playing) {
    case Output::wav: ok = open_wav(); break;
    case Output::alsa: ok = open_alsa(); break;
    case Output::console: ok = open_console(); break;
    default: break;
    }
    if (!ok) audio.playing = audio.playing == Output::wav ? Output::off : Output::paced_silence;
}

void close_output() {
    if (audio.wav) {
        wav_write_header();
        std::fclose(audio.wav);
        audio.wav = nullptr;
    }
    if (audio.pcm) {
        snd_pcm_drop(audio.pcm);
        snd_pcm_close(audio.pcm);
        audio.pcm = nullptr;
        snd_config_update_free_global();
    }
    if (audio.console_fd >= 0) {
        ::ioctl(audio.console_fd, KDMKTONE, 0);
        ::close(audio.console_fd);
        audio.console_fd = -1;
    }
}

// ---- rendering ----

// At shutdown silence ends at once and a device gets a short grace period.
bool should_cut() {
    if (!audio.stopping) return false;
    if (audio.playing == Output::paced_silence || audio.playing == Output::off) return true;
    return audio.playing != Output::wav && Clock::now() > audio.stop_deadline;
}

// Sample count of the next stretch, rounded on the running total so that
// no drift builds up over many notes.
int64_t samples_for(double seconds) {
    audio.time_pos += seconds;
    int64_t end = std::llround(audio.time_pos * kAudioSampleRate);
    int64_t n = end - audio.sample_pos;
    audio.sample_pos = end;
    return n > 0 ? n : 0;
}

void render_tone(const AudioTone& t, std::vector<int16_t>& out) {
    int64_t on = samples_for(t.frequency > 0 ? t.sound_seconds : 0.0);
    double step = t.frequency / kAudioSampleRate;
    for (int64_t i = 0; i < on; ++i) {
        double phase = std::fmod(static_cast<double>(i) * step, 1.0);
        out.push_back(static_cast<int16_t>(phase < 0.5 ? kAmplitude : -kAmplitude));
    }
    int64_t off = samples_for(t.frequency > 0 ? t.silent_seconds : t.sound_seconds + t.silent_seconds);
    out.insert(out.end(), static_cast<size_t>(off), 0);
}

void write_wav(const std::vector<int16_t>& samples) {
    if (!audio.wav) return;
    size_t room = (kWavDataLimit - audio.wav_bytes) / 2;
    size_t count = std::min(samples.size(), room);
    std::string bytes(count * 2, '\0');
    for (size_t i = 0; i < count; ++i)
        put_le(reinterpret_cast<unsigned char*>(&bytes[2 * i]), static_cast<uint16_t>(samples[i]), 2);
    std::fwrite(bytes.data(), 1, bytes.size(), audio.wav);
    audio.wav_bytes += static_cast<uint32_t>(bytes.size());
}

void write_alsa(const std::vector<int16_t>& samples) {
    size_t done = 0;
    while (audio.pcm && done < samples.size() && !should_cut()) {
        size_t n = std::min<size_t>(kChunkFrames, samples.size() - done);
        snd_pcm_sframes_t w = snd_pcm_writei(audio.pcm, samples.data() + done, n);
        if (w < 0) w = snd_pcm_recover(audio.pcm, static_cast<int>(w), 1);
        if (w < 0) {
            // The device went away: carry on in silence.
            snd_pcm_close(audio.pcm);
            audio.pcm = nullptr;
            snd_config_update_free_global();
            audio.playing = Output::paced_silence;
            return;
        }
        done += static_cast<size_t>(w);
    }
}

// Waits in short slices until the paced clock reaches the end of a stretch.
void pace(double seconds) {
    auto now = Clock::now();
    if (audio.paced_until < now) audio.paced_until = now;
    audio.paced_until += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    while (!should_cut() && Clock::now() < audio.paced_until)
        std::this_thread::sleep_for(
            std::min<Clock::duration>(audio.paced_until - Clock::now(), std::chrono::milliseconds(20)));
}

void sound_console(const AudioTone& t) {
    int ms = static_cast<int>(std::lround(t.sound_seconds * 1000));
    if (t.frequency > 0 && ms > 0 && audio.console_fd >= 0) {
        unsigned long count = static_cast<unsigned long>(std::lround(kPitClock / t.frequency));
        ::ioctl(audio.console_fd, KDMKTONE, (static_cast<unsigned long>(ms) << 16) | (count & 0xFFFF));
    }
    pace(t.sound_seconds + t.silent_seconds);
}

void play_batch(const std::deque<AudioTone>& batch) {
    std::vector<int16_t> samples;
    for (const AudioTone& t : batch) {
        if (should_cut()) return;
        switch (audio.playing) {
        case Output::wav:
        case Output::alsa:
            samples.clear();
            render_tone(t, samples);
            if (audio.playing == Output::wav) write_wav(samples);
            else write_alsa(samples);
            break;
        case Output::console: sound_console(t); break;
        case Output::paced_silence: pace(t.sound_seconds + t.silent_seconds); break;
        case Output::off: break;
        }
    }
}

// After a batch, with nothing else waiting: make the output complete.
void settle_output() {
    if (audio.wav) wav_write_header();
    if (audio.pcm && !should_cut()) {
        snd_pcm_drain(audio.pcm);
        snd_pcm_prepare(audio.pcm);
    }
}

void player_loop() {
    open_output();
    std::unique_lock<std::mutex> guard(audio.lock);
    for (;;) {
        audio.wake.wait(guard, [] { return !audio.queue.empty() || audio.stopping; });
        if (audio.queue.empty()) break;
        std::deque<AudioTone> batch;
        batch.swap(audio.queue);
        audio.busy = true;
        guard.unlock();
        play_batch(batch);
        guard.lock();
        if (audio.queue.empty()) {
            guard.unlock();
            settle_output();
            guard.lock();
        }
        audio.busy = false;
        if (audio.queue.empty()) audio.idle.notify_all();
    }
    guard.unlock();
    close_output();
}

// Ends the program's player at exit even when nobody called audio_shutdown.
struct AudioExitGuard {
    ~AudioExitGuard() { audio_shutdown(); }
};
AudioExitGuard exit_guard;

}  // namespace

void audio_play(const std::vector<AudioTone>& tones) {
    if (tones.empty()) return;
    std::lock_guard<std::mutex> guard(audio.lock);
    if (!audio.configured) {
        audio.output = output_from_environment(audio.wav_path);
        audio.configured = true;
    }
    if (audio.output == Output::off) return;
    if (!audio.started) {
        audio.stopping = false;
        audio.thread = std::thread(player_loop);
        audio.started = true;
    }
    audio.queue.insert(audio.queue.end(), tones.begin(), tones.end());
    audio.wake.notify_all();
}

void audio_drain() {
    std::unique_lock<std::mutex> guard(audio.lock);
    if (!audio.started) return;
    audio.idle.wait(guard, [] { return audio.queue.empty() && !audio.busy; });
}

void audio_shutdown() {
    {
        std::lock_guard<std::mutex> guard(audio.lock);
        audio.configured = false;
        if (!audio.started) return;
        audio.stop_deadline =
            Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kShutdownGrace));
        audio.stopping = true;
        audio.wake.notify_all();
    }
    audio.thread.join();
    std::lock_guard<std::mutex> guard(audio.lock);
    audio.queue.clear();
    audio.started = false;
    audio.busy = false;
    audio.stopping = false;
    audio.output = Output::off;
    audio.playing = Output::off;
}
