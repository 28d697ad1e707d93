/*
 * plain_hanoi: the run of hanoi, written as plainly as C and OpenAL allow, as
 * a yardstick for what the program itself costs.
 *
 *   plain_hanoi [DISCS]                    as hanoi DISCS: played on the default device
 *   plain_hanoi --render FILE.wav [DISCS]  as hanoi --render FILE.wav DISCS, mixed in 16 bits
 *   plain_hanoi --render-float FILE.wav [DISCS]
 *                                          as hanoi --jobs 1 --render FILE.wav DISCS
 *
 * It lists the output devices, places the listener, and for every move prints
 * its line and plays the program's tone for the disc (the same samples,
 * declared at 44,100 Hz) on a fresh source and buffer, with the same calls as
 * the program, deleted again after the tone and its gap. Nothing else: no
 * stop requests, no beat, no check but the error tests after the three calls
 * that make a tone. A live run waits before its first move, as the program
 * does, until the device's clock moves, and sleeps the tone's length and then
 * the gap after it after each alSourcePlay. A render mixes the same spans of
 * the run on a loopback device instead (each span's end counted in
 * frames of the file from the run's start), 8,192 frames at a time, and
 * writes them with sf_writef_short into a 16-bit WAV file. With
 * --render-float it asks the loopback device for float frames instead and
 * writes them with sf_writef_float, libsndfile converting them to 16 bits
 * with clipping, and the file then holds what hanoi renders bit for bit.
 * bench/pace.py, bench/render.py and bench/parallel_render.py run it beside
 * the program and give the program's figures as multiples of its own.
 */

/* OpenAL Soft's extension functions by name, as the library exports them. */
#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <sndfile.h>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#define SYNTH_RATE 44000u
#define BUFFER_RATE 44100
/* The pace, which bench/CMakeLists.txt reads from src/pace.hpp. */
#if !defined(TONE_MS) || !defined(GAP_DIVISOR)
#error "build with -DTONE_MS=... -DGAP_DIVISOR=..., as bench/CMakeLists.txt does"
#endif
#define GAP_MS (TONE_MS / GAP_DIVISOR)
#define TONE_SAMPLES (TONE_MS * SYNTH_RATE / 1000u)
#define BLOCK_FRAMES 8192

static const float base_frequencies[11] = {261.63f, 277.18f, 293.66f, 311.13f, 329.63f, 349.23f,
                                           369.99f, 392.00f, 415.30f, 466.16f, 493.88f};

static ALCdevice *device;
static SNDFILE *file; /* null in a live run */
static unsigned long long run_ms;
static unsigned long long frames_written;
static int float_mix; /* --render-float */
static short block[BLOCK_FRAMES * 2];
static float float_block[BLOCK_FRAMES * 2];

static void fail(const char *what, int status) {
    fprintf(stderr, "plain_hanoi: %s\n", what);
    exit(status);
}

/* The pitch of disc `note`: its entry of the octave, an octave up every 12. */
static float note_frequency(unsigned note) {
    const float factor = ldexpf(1.0f, (int)(note / 12u));
    if (note % 12u == 11u) return 2.0f * base_frequencies[0] * factor;
    return base_frequencies[note % 12u] * factor;
}

/* A full-scale sine of `frequency` Hz at 44,000 samples a second whose last
 * eighth fades out, one single-precision operation at a time, truncated, and
 * saturated where the fade's first samples go a little beyond full scale. */
static void tone_samples(float frequency, short *samples) {
    const unsigned fade_start = TONE_SAMPLES * 7u / 8u;
    const float fade_length = (float)TONE_SAMPLES / 8.0f;
    for (unsigned i = 0; i < TONE_SAMPLES; ++i) {
        const float fade = i < fade_start ? 1.0f : (float)(TONE_SAMPLES - i) / fade_length;
        const float level = fade * 32767.0f;
        const float phase = (float)i * 6.2831855f * frequency / (float)SYNTH_RATE;
        const float value = level * sinf(phase);
        samples[i] = value >= 32767.0f ? 32767 : value <= -32768.0f ? -32768 : (short)value;
    }
}

/* Lets `ms` of the run pass: sleeps through them, or renders them. */
static void pass(unsigned ms) {
    run_ms += ms;
    if (file == NULL) {
        const struct timespec sleep = {(time_t)(ms / 1000u), (long)(ms % 1000u) * 1000000L};
        nanosleep(&sleep, NULL);
        return;
    }
    const unsigned long long until = run_ms * 44100u / 1000u;
    while (frames_written < until) {
        const ALCsizei count = until - frames_written < BLOCK_FRAMES ? (ALCsizei)(until - frames_written) : BLOCK_FRAMES;
        if (float_mix) {
            alcRenderSamplesSOFT(device, float_block, count);
            if (sf_writef_float(file, float_block, count) != count) fail(sf_strerror(file), 1);
        } else {
            alcRenderSamplesSOFT(device, block, count);
            if (sf_writef_short(file, block, count) != count) fail(sf_strerror(file), 1);
        }
        frames_written += (unsigned long long)count;
    }
}

static void test_al_error(void) {
    if (alGetError() != AL_NO_ERROR) {
        printf("Failed to play sound\n");
        exit(2);
    }
}

static void play_tone(unsigned disc) {
    static short samples[TONE_SAMPLES];
    ALuint source = 0;
    ALuint buffer = 0;
    alGenSources(1, &source);
    test_al_error();
    tone_samples(note_frequency(disc), samples);
    alGenBuffers(1, &buffer);
    test_al_error();
    alBufferData(buffer, AL_FORMAT_MONO16, samples, (ALsizei)sizeof samples, BUFFER_RATE);
    test_al_error();
    alSourcei(source, AL_BUFFER, (ALint)buffer);
    alSourcePlay(source);
    pass(TONE_MS);
    pass(GAP_MS);
    alDeleteSources(1, &source);
    alDeleteBuffers(1, &buffer);
}

/* Until the device's clock moves, read every millisecond for at most 5 s,
 * where the device has one: the program's wait for an output that does not
 * play yet. */
static void wait_until_playing(void) {
    if (alcIsExtensionPresent(device, "ALC_SOFT_device_clock") != ALC_TRUE) return;
    const struct timespec look = {0, 1000000L};
    ALCint64SOFT first = 0;
    alcGetInteger64vSOFT(device, ALC_DEVICE_CLOCK_SOFT, 1, &first);
    for (int looks = 0; looks < 5000; ++looks) {
        nanosleep(&look, NULL);
        ALCint64SOFT now = 0;
        alcGetInteger64vSOFT(device, ALC_DEVICE_CLOCK_SOFT, 1, &now);
        if (now != first) return;
    }
}

static void move_tower(unsigned disc, int from, int to) {
    if (disc == 0) return;
    move_tower(disc - 1, from, 6 - from - to);
    printf("Moving disc size %u/%u from %d to %d\n", disc, disc, from, to);
    play_tone(disc);
    move_tower(disc - 1, 6 - from - to, to);
}

static void list_devices(void) {
    const ALCenum specifier = alcIsExtensionPresent(NULL, "ALC_ENUMERATE_ALL_EXT") == ALC_TRUE
                                  ? alcGetEnumValue(NULL, "ALC_ALL_DEVICES_SPECIFIER")
                                  : ALC_DEVICE_SPECIFIER;
    for (const char *name = alcGetString(NULL, specifier); name != NULL && *name != '\0'; name += strlen(name) + 1) {
        printf("Found device: %s\n", name);
    }
}

/* A loopback device that mixes stereo at 44,100 Hz, in 16 bits or in floats,
 * without the output limiter, as the program's, and the file it goes into.
 * The float mix has no auxiliary sends either, as the program's. */
static ALCcontext *open_render(const char *path) {
    if (alcIsExtensionPresent(NULL, "ALC_SOFT_loopback") != ALC_TRUE) fail("no ALC_SOFT_loopback", 1);
    device = alcLoopbackOpenDeviceSOFT(NULL);
    if (device == NULL) fail("no loopback device", 1);
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT,
                                 float_mix ? ALC_FLOAT_SOFT : ALC_SHORT_SOFT, ALC_FREQUENCY, 44100,
                                 ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE,
                                 float_mix ? ALC_MAX_AUXILIARY_SENDS : 0, 0, 0};
    SF_INFO info = {0};
    info.samplerate = 44100;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    file = sf_open(path, SFM_WRITE, &info);
    if (file == NULL) fail(sf_strerror(NULL), 1);
    if (float_mix) sf_command(file, SFC_SET_CLIPPING, NULL, SF_TRUE);
    return alcCreateContext(device, attributes);
}

int main(int argc, char **argv) {
    float_mix = argc > 2 && strcmp(argv[1], "--render-float") == 0;
    const int render = argc > 2 && (strcmp(argv[1], "--render") == 0 || float_mix);
    const unsigned discs = argc > 1 + 2 * render ? (unsigned)strtoul(argv[1 + 2 * render], NULL, 10) : 8u;
    setvbuf(stdout, NULL, _IOLBF, 0);
    list_devices();
    ALCcontext *context = NULL;
    if (render) {
        context = open_render(argv[2]);
    } else {
        device = alcOpenDevice(NULL);
        if (device != NULL) context = alcCreateContext(device, NULL);
    }
    if (context == NULL) fail("no audio output", 1);
    alcMakeContextCurrent(context);
    const ALfloat position[] = {1.0f, 4.0f, 5.0f};
    const ALfloat velocity[] = {2.5f, 0.0f, 0.0f};
    const ALfloat orientation[] = {0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f};
    alListenerfv(AL_POSITION, position);
    alListenerfv(AL_VELOCITY, velocity);
    alListenerfv(AL_ORIENTATION, orientation);
    if (!render && discs > 0) wait_until_playing();
    move_tower(discs, 1, 3);
    alcMakeContextCurrent(NULL);
    alcDestroyContext(context);
    alcCloseDevice(device);
    if (file != NULL && sf_close(file) != 0) fail("the file could not be closed", 1);
    return 0;
}
