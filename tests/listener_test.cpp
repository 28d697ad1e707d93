#include "audio/listener.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <string>

namespace hanoi {
namespace {

constexpr double PRECISION = 1e-5;

double dot(const std::array<double, 3>& a, const std::array<double, 3>& b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// From the listener to the place, in double precision.
std::array<double, 3> offset_of(const Vector3& place) {
  return {place[0] - LISTENER_POSITION[0], place[1] - LISTENER_POSITION[1], place[2] - LISTENER_POSITION[2]};
}

// The program's listener faces +z with +y up, so that its right, at x up,
// is -x.
constexpr std::array<double, 3> AT{0.0, 0.0, 1.0};
constexpr std::array<double, 3> UP{0.0, 1.0, 0.0};
constexpr std::array<double, 3> RIGHT{-1.0, 0.0, 0.0};

struct PegCase {
  Peg peg;
  double side;  // -1 on the listener's left, 0 ahead, 1 on its right
};

class PegPlace : public ::testing::TestWithParam<PegCase> {};

// Each peg at the distance of the origin from the listener, where a tone
// stands without its peg, level with the listener's ears, PEG_ANGLE_DEGREES
// off straight ahead on its side.
TEST_P(PegPlace, StandsAsFarAsTheOriginOnItsSideOfTheListener) {
  const auto offset = offset_of(peg_place(GetParam().peg));
  const double distance = std::sqrt(dot(offset, offset));
  EXPECT_NEAR(distance, std::sqrt(42.0), PRECISION);
  EXPECT_NEAR(dot(offset, UP), 0.0, PRECISION);
  const double angle = std::acos(dot(offset, AT) / distance) * 180.0 / std::numbers::pi;
  EXPECT_NEAR(angle, std::abs(GetParam().side) * PEG_ANGLE_DEGREES, 1e-3);
  EXPECT_NEAR(dot(offset, RIGHT) / distance, GetParam().side * std::sin(PEG_ANGLE_DEGREES * std::numbers::pi / 180.0),
              PRECISION);
}

INSTANTIATE_TEST_SUITE_P(Listener, PegPlace,
                         ::testing::Values(PegCase{1, -1.0}, PegCase{2, 0.0}, PegCase{3, 1.0}),
                         [](const auto& test) { return "Peg" + std::to_string(test.param.peg); });

void expect_place(const Vector3& place, const Vector3& expected) {
  for (std::size_t axis = 0; axis < 3; ++axis) {
    EXPECT_NEAR(place[axis], expected[axis], PRECISION) << "axis " << axis;
  }
}

// For the program's listener, at (1, 4, 5) facing +z: peg 1 towards +x.
TEST(PegPlace, OfTheProgramsListenerLeftAheadAndRight) {
  const double across = std::sqrt(42.0) * std::sin(std::numbers::pi / 3.0);
  const double along = std::sqrt(42.0) * std::cos(std::numbers::pi / 3.0);
  expect_place(peg_place(1), {static_cast<float>(1.0 + across), 4.0F, static_cast<float>(5.0 + along)});
  expect_place(peg_place(2), {1.0F, 4.0F, static_cast<float>(5.0 + std::sqrt(42.0))});
  expect_place(peg_place(3), {static_cast<float>(1.0 - across), 4.0F, static_cast<float>(5.0 + along)});
}

// The frame is the listener's own: in OpenAL's default orientation, facing
// -z, the left is -x; an at-vector that is not of unit length, and an
// up-vector that leans forward, change nothing.
TEST(PegPlace, FollowsTheListenersOrientation) {
  const Vector3 origin{0.0F, 0.0F, 0.0F};
  const double across = std::sin(std::numbers::pi / 3.0);
  expect_place(peg_place(1, origin, {0.0F, 0.0F, -1.0F, 0.0F, 1.0F, 0.0F}, 1.0),
               {static_cast<float>(-across), 0.0F, -0.5F});
  expect_place(peg_place(3, origin, {0.0F, 0.0F, -3.0F, 0.0F, 1.0F, -1.0F}, 2.0),
               {static_cast<float>(2.0 * across), 0.0F, -1.0F});
  // Facing +x with +z up, the right is -y.
  expect_place(peg_place(3, {1.0F, 1.0F, 1.0F}, {1.0F, 0.0F, 0.0F, 0.0F, 0.0F, 1.0F}, 1.0),
               {1.5F, static_cast<float>(1.0 - across), 1.0F});
}

TEST(PegPlace, AnyOtherPegCountsAsTheNearestOfTheThree) {
  expect_place(peg_place(0), peg_place(1));
  expect_place(peg_place(4), peg_place(3));
  expect_place(peg_place(255), peg_place(3));
}

}  // namespace
}  // namespace hanoi
