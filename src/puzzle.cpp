#include "puzzle.hpp"

#include <algorithm>
#include <bit>
#include <charconv>
#include <limits>
#include <string>

#include "audio/playback.hpp"
#include "console.hpp"
#include "tones.hpp"

namespace hanoi {

namespace {

// A tower of 64 or more discs needs more moves than a 64-bit counter holds, but
// no run gets there: even at a billion moves a second the first 2^64 - 1 take
// 584 years, and a run sounds six moves a second.
std::uint64_t number_of_moves(std::uint32_t count) {
  if (count >= std::numeric_limits<std::uint64_t>::digits) {
    return std::numeric_limits<std::uint64_t>::max();
  }
  return (std::uint64_t{1} << count) - 1;
}

char* append(char* out, std::string_view text) { return std::copy(text.begin(), text.end(), out); }

char* append(char* out, char* end, std::uint32_t number) {
  return std::to_chars(out, end, number).ptr;
}

}  // namespace

TowerMoves::TowerMoves(std::uint32_t count, Peg from, Peg to, std::uint32_t smallest)
    : count_(count),
      smallest_(smallest),
      last_move_(number_of_moves(count)),
      via_target_{from, to, PuzzleRun::third_peg(from, to)},
      via_spare_{from, via_target_[2], to} {}

std::optional<Move> TowerMoves::next() {
  if (moves_made_ == last_move_) {
    return std::nullopt;
  }
  const std::uint64_t move = ++moves_made_;
  const auto disc_index = static_cast<std::uint32_t>(std::countr_zero(move));
  const std::uint64_t earlier_moves_of_disc = move >> (disc_index + 1);
  const bool same_parity_as_largest = (count_ - 1 - disc_index) % 2 == 0;
  const auto& cycle = same_parity_as_largest ? via_target_ : via_spare_;
  return Move{.disc = smallest_ + disc_index,
              .from = cycle[earlier_moves_of_disc % 3],
              .to = cycle[(earlier_moves_of_disc + 1) % 3]};
}

std::string_view format_move_line(MoveLineBuffer& buffer, const Move& move) {
  char* const end = buffer.data() + buffer.size();
  char* out = append(buffer.data(), "Moving disc size ");
  out = append(out, end, move.disc);
  out = append(out, "/");
  out = append(out, end, move.disc);
  out = append(out, " from ");
  out = append(out, end, move.from);
  out = append(out, " to ");
  out = append(out, end, move.to);
  return {buffer.data(), static_cast<std::size_t>(out - buffer.data())};
}

Peg PuzzleRun::third_peg(Peg a, Peg b) {
  const bool both_pegs = a >= 1 && a <= 3 && b >= 1 && b <= 3;
  if (!both_pegs || a == b) {
    return 0;
  }
  return static_cast<Peg>(6 - a - b);
}

// `largest` follows from `count` and `smallest`; the moves are worked out from those.
void PuzzleRun::move_tower(std::uint32_t count, Peg from, Peg to, std::uint32_t smallest,
                           std::uint32_t /*largest*/) const {
  MoveLineBuffer line;
  TowerMoves moves(count, from, to, smallest);
  while (const auto move = moves.next()) {
    print_line(format_move_line(line, *move));
    sound_move(note_frequency(move->disc), TONE_MS);
  }
}

void PuzzleRun::sound_move(float frequency, std::uint32_t duration) const {
  const auto played = play_tone(audio, frequency, duration);
  if (!played) {
    std::string line = "Failed to play sound: ";
    line += played.error().text();
    print_line(line);
    exit_now(EXIT_TONE_FAILED);
  }
}

}  // namespace hanoi
