/*
 * Works out the moves of a tower from a counter, so that no recursion or list of past moves is
 * kept. The counting functions and TowerMoves both take their limit from number_of_moves, which
 * stops at what 64 bits hold. Each Move that next() gives can then be put into words by
 * format_move_line, in a buffer that the caller owns.
 */
#include "tower_moves.hpp"

#include <algorithm>
#include <bit>
#include <charconv>
#include <limits>

namespace hanoi {

namespace {

char* append(char* out, std::string_view text) { return std::copy(text.begin(), text.end(), out); }

char* append(char* out, char* end, std::uint32_t number) {
  return std::to_chars(out, end, number).ptr;
}

}  // namespace

std::uint64_t number_of_moves(std::uint32_t count) {
  // A shift by 64 is undefined, so 64 discs are caught here too; for them the maximum, 2^64 - 1,
  // is still the exact count.
  if (count >= std::numeric_limits<std::uint64_t>::digits) {
    return std::numeric_limits<std::uint64_t>::max();
  }
  return (std::uint64_t{1} << count) - 1;
}

std::string number_of_moves_text(std::uint32_t count) {
  // 2^64 - 1 is the largest count that 64 bits hold.
  if (count > std::numeric_limits<std::uint64_t>::digits) {
    return "2^" + std::to_string(count) + " - 1";
  }
  return std::to_string(number_of_moves(count));
}

std::uint64_t moves_in(std::uint32_t count, MoveRange range) { return moves_after(count, range.made_before(), range.last); }

std::uint64_t moves_after(std::uint32_t count, std::uint64_t made, std::uint64_t last) {
  const std::uint64_t end = std::min(last, number_of_moves(count));
  // A `made` at or past the end gives 0, where the subtraction would wrap round.
  return end > made ? end - made : 0;
}

Peg spare_peg(Peg a, Peg b) {
  const bool both_pegs = a >= 1 && a <= 3 && b >= 1 && b <= 3;
  if (!both_pegs || a == b) {
    return 0;
  }
  // The pegs add up to 6, so pegs 1 and 3 leave 2.
  return static_cast<Peg>(6 - a - b);
}

TowerMoves::TowerMoves(std::uint32_t count, Peg from, Peg to, std::uint32_t smallest, std::uint64_t moves_made)
    : count_(count),
      smallest_(smallest),
      last_move_(number_of_moves(count)),
      moves_made_(std::min(moves_made, last_move_)),
      via_target_{from, to, spare_peg(from, to)},
      via_spare_{from, via_target_[2], to} {}

std::optional<Move> TowerMoves::next() {
  if (moves_made_ == last_move_) {
    return std::nullopt;
  }
  // Of 3 discs going from peg 1 to 3, move 6 is binary 110: disc index 1, moved once before. Its
  // parity differs from the largest disc's, so it walks {1, 2, 3} and now goes from 2 to 3.
  const std::uint64_t move = ++moves_made_;
  const auto disc_index = static_cast<std::uint32_t>(std::countr_zero(move));
  // Two shifts, as move 2^63 has 63 trailing zeros and a shift by 64 is undefined.
  const std::uint64_t earlier_moves_of_disc = (move >> disc_index) >> 1U;
  const bool same_parity_as_largest = (count_ - 1 - disc_index) % 2 == 0;
  const auto& cycle = same_parity_as_largest ? via_target_ : via_spare_;
  return Move{.disc = smallest_ + disc_index,
              .from = cycle[earlier_moves_of_disc % 3],
              .to = cycle[(earlier_moves_of_disc + 1) % 3]};
}

// The returned view points into `buffer` and lasts only until that is reused. The longest line
// takes 54 of its 64 characters.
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

}  // namespace hanoi
