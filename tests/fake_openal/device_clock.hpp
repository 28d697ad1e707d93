// The fake's device and its clock: what it offers unless a test sets it
// otherwise (settings.hpp), how many mixes it has made by a time of the
// program's, and how its clock reads them, as OpenAL Soft's does. The fake
// (fake_state.cpp) plays by it, and the tests (tests/support/fake_openal.hpp)
// read it to move its clock against a run's.
#pragma once

namespace fake_openal {

// What ALC_DEVICE_LATENCY_SOFT reads, in nanoseconds.
inline constexpr long long DEFAULT_LATENCY_NS = 25'000'000;
// The device's rate, ALC_FREQUENCY.
inline constexpr int DEFAULT_FREQUENCY = 44'100;
// The frames of each of its mixes.
inline constexpr int DEFAULT_UPDATE = 1'024;

// The mixes a second that ALC_REFRESH reads: the rate over the mix, rounded
// down, as OpenAL Soft's does.
constexpr int refresh_of(int frequency, int update) { return frequency / update; }

// The whole mixes of `update` frames at `frequency` that the time from 0 to
// `milliseconds` holds; none before 0.
constexpr long long mixes_in(long long milliseconds, int frequency, int update) {
  return (milliseconds > 0 ? milliseconds : 0) * frequency / 1'000 / update;
}

// The mixes made by the program's time `milliseconds` on a device that plays
// from the start: it has always mixed the one that the time is in.
constexpr long long mixes_made_by(long long milliseconds, int frequency, int update) {
  return mixes_in(milliseconds, frequency, update) + 1;
}

// A reading of the device clock once it has mixed `mixes`: their frames in
// nanoseconds, rounded down.
constexpr long long clock_reading(long long mixes, int frequency, int update) {
  return mixes * update * 1'000'000'000 / frequency;
}

}  // namespace fake_openal
