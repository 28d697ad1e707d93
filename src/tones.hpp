// What a move sounds like: the pitch of a disc and the samples of one tone.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "pace.hpp"
#include "tower_moves.hpp"

namespace hanoi {

// Samples per second by which a tone is counted and phased. The buffers are
// declared to OpenAL at 44,100 (BUFFER_RATE): the mismatch is the program's
// sound, a little short and sharp, and no slip to be put right here.
inline constexpr std::uint32_t SYNTH_RATE = 44'000;

// The last 1/FADE_DIVISOR of a tone fades out.
inline constexpr std::uint32_t FADE_DIVISOR = 8;

// The longest tone whose sample count fits in 32 bits, in milliseconds.
inline constexpr std::uint32_t MAX_TONE_MS = 97'612;

// The pitches of one octave, in hertz. There are eleven, not twelve: 415.30 is
// followed by 466.16, and the twelfth position has no entry of its own. The
// table is the program's scale; it is not a chromatic scale with a note
// missing by mistake.
inline constexpr std::array<float, 11> base_frequencies{
    261.63F, 277.18F, 293.66F, 311.13F, 329.63F, 349.23F,
    369.99F, 392.00F, 415.30F, 466.16F, 493.88F};

// The pitch of a note, in hertz: its entry in base_frequencies, one octave up
// for every 12 notes. The octave comes from the note's bits read as signed and
// the position from its unsigned value, on purpose, so the top half of the
// range sounds in negative octaves. Beyond octave 127 the pitch is infinite, below -127 zero.
// Position 11 sounds as position 0 an octave up.
[[nodiscard]] float note_frequency(std::uint32_t note);

// The signed 16-bit mono samples of a tone of `frequency` hertz lasting
// `duration` milliseconds at SYNTH_RATE: a full-scale sine whose last eighth
// fades out linearly. Values beyond 16 bits saturate and a NaN gives 0.
// Throws std::length_error for a duration above MAX_TONE_MS.
[[nodiscard]] std::vector<std::int16_t> tone_samples(float frequency, std::uint32_t duration);

// The samples of a move's tone at `pace`, at SYNTH_RATE: the share of the
// move that TONE_MS has of MOVE_MS, rounded down to a whole sample, which at
// the default pace is just TONE_MS of them.
[[nodiscard]] std::uint32_t tone_sample_count(Pace pace);

// The tone of a move at `pace`: as tone_samples, with tone_sample_count
// samples, the last eighth of them fading, so that the default pace's tone is
// tone_samples(frequency, TONE_MS) to the bit.
[[nodiscard]] std::vector<std::int16_t> move_tone_samples(float frequency, Pace pace);

// One move's tone as the run hands it down to its output: the move it sounds,
// its pitch, the pace that gives its length, and the peg it stands at, on a
// stage that places the tones; none where it stands at the origin.
struct Tone {
  Move move;
  float frequency;
  Pace pace;
  std::optional<Peg> place;
};

// The tone of `move` at `pace`: pitched by its disc, and standing at the peg
// it lands on where the stage is `spatial`.
[[nodiscard]] Tone tone_of(const Move& move, Pace pace, bool spatial);

}  // namespace hanoi
