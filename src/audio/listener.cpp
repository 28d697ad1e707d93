#include "audio/listener.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace hanoi {

namespace {

// The geometry in double precision, rounded to OpenAL's floats once at the end.
struct Direction {
  double x;
  double y;
  double z;
};

Direction operator+(const Direction& a, const Direction& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Direction operator*(double factor, const Direction& a) { return {factor * a.x, factor * a.y, factor * a.z}; }

Direction cross(const Direction& a, const Direction& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

double length(const Direction& a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }

Direction normalized(const Direction& a) { return (1.0 / length(a)) * a; }

Direction direction_of(float x, float y, float z) { return {x, y, z}; }

}  // namespace

Vector3 peg_place(Peg peg, const Vector3& position, const Orientation& orientation, double distance) {
  const Direction at = normalized(direction_of(orientation[0], orientation[1], orientation[2]));
  const Direction up = direction_of(orientation[3], orientation[4], orientation[5]);
  // At x up points to the listener's right, as OpenAL's own frame has it
  // (at -z, up +y: right +x), whichever way the at-vector points.
  const Direction right = normalized(cross(at, up));
  const int side = std::clamp(static_cast<int>(peg) - 2, -1, 1);
  const double angle = side * PEG_ANGLE_DEGREES * std::numbers::pi / 180.0;
  const Direction place =
      direction_of(position[0], position[1], position[2]) + distance * (std::cos(angle) * at + std::sin(angle) * right);
  return {static_cast<float>(place.x), static_cast<float>(place.y), static_cast<float>(place.z)};
}

Vector3 peg_place(Peg peg) {
  const double distance_from_origin =
      length(direction_of(LISTENER_POSITION[0], LISTENER_POSITION[1], LISTENER_POSITION[2]));
  return peg_place(peg, LISTENER_POSITION, LISTENER_ORIENTATION, distance_from_origin);
}

}  // namespace hanoi
