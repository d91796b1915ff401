// libasound, loaded when the speaker first opens the ALSA device.
//
// Linking it maps the library and its relocations into every start, although
// most sessions never sound (and GEDAN_SOUND=off never does). So the program
// does not link it: the few ALSA calls the speaker makes are defined here and
// forwarded to the real library, opened with dlopen on first use. Without
// libasound opening a device fails as when there is none, and the speaker
// goes on paced by the clock.
#include <alsa/asoundlib.h>

#include <cerrno>

#include "platform/devices/lazy_library.h"

namespace {

LazyLibrary alsa{"libasound.so.2"};

}  // namespace

extern "C" {

int snd_lib_error_set_handler(snd_lib_error_handler_t handler) {
    static auto* fn = lazy_symbol<decltype(snd_lib_error_set_handler)>(alsa, "snd_lib_error_set_handler");
    return fn ? fn(handler) : 0;
}

int snd_config_update_free_global(void) {
    static auto* fn = lazy_symbol<decltype(snd_config_update_free_global)>(alsa, "snd_config_update_free_global");
    return fn ? fn() : 0;
}

int snd_pcm_open(snd_pcm_t** pcm, const char* name, snd_pcm_stream_t stream, int mode) {
    static auto* fn = lazy_symbol<decltype(snd_pcm_open)>(alsa, "snd_pcm_open");
    if (fn) return fn(pcm, name, stream, mode);
    *pcm = nullptr;
    return -ENOENT;
}

int snd_pcm_close(snd_pcm_t* pcm) {
    static auto* fn = lazy_symbol<decltype(snd_pcm_close)>(alsa, "snd_pcm_close");
    return fn ? fn(pcm) : -ENOSYS;
}

int snd_pcm_nonblock(snd_pcm_t* pcm, int nonblock) {
    static auto* fn = lazy_symbol<decltype(snd_pcm_nonblock)>(alsa, "snd_pcm_nonblock");
    return fn ? fn(pcm, nonblock) : -ENOSYS;
}

int snd_pcm_set_params(snd_pcm_t* pcm, snd_pcm_format_t format, snd_pcm_access_t access, unsigned int channels,
                       unsigned int rate, int soft_resample, unsigned int latency) {
    static auto* fn = lazy_symbol<decltype(snd_pcm_set_params)>(alsa, "snd_pcm_set_params");
    return fn ? fn(pcm, format, access, channels, rate, soft_resample, latency) : -ENOSYS;
}

int snd_pcm_prepare(snd_pcm_t* pcm) {
    static auto* fn = lazy_symbol<decltype(snd_pcm_prepare)>(alsa, "snd_pcm_prepare");
    return fn ? fn(pcm) : -ENOSYS;
}

int snd_pcm_drop(snd_pcm_t* pcm) {
    static auto* fn = lazy_symbol<decltype(snd_pcm_drop)>(alsa, "snd_pcm_drop");
    return fn ? fn(pcm) : -ENOSYS;
}

int snd_pcm_drain(snd_pcm_t* pcm) {
    static auto* fn = lazy_symbol<decltype(snd_pcm_drain)>(alsa, "snd_pcm_drain");
    return fn ? fn(pcm) : -ENOSYS;
}

snd_pcm_sframes_t snd_pcm_writei(snd_pcm_t* pcm, const void* buffer, snd_pcm_uframes_t size) {
    static auto* fn = lazy_symbol<decltype(snd_pcm_writei)>(alsa, "snd_pcm_writei");
    return fn ? fn(pcm, buffer, size) : -ENOSYS;
}

int snd_pcm_recover(snd_pcm_t* pcm, int err, int silent) {
    static auto* fn = lazy_symbol<decltype(snd_pcm_recover)>(alsa, "snd_pcm_recover");
    return fn ? fn(pcm, err, silent) : err;
}

}  // extern "C"
