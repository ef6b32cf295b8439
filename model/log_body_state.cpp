// Reading and writing one chip's logged state.
#include "model/log_body_state.h"

#include <initializer_list>

#include "model/text_scanner.h"
#include "physics/chip.h"

namespace {

// Lines 1 to 28 of the state in file order, each as the list of pointers to its fields; lines 29 to 31
// (the body kind line, the largest impulse and the colour) follow them.
template <typename C, typename F>
void ForEachFloatLine(C& chip, F line) {
  // Row r selects one row of a 4x4 matrix; any r above 2 selects the fourth row. The order of
  // calls below is the file format for both writing and reading. Reordering them changes both
  // sides together and misreads logs written before the change.
  auto row4 = [&](auto& m, int r) {
    switch (r) {
      case 0:
        line({&m.m11, &m.m12, &m.m13, &m.m14});
        break;
      case 1:
        line({&m.m21, &m.m22, &m.m23, &m.m24});
        break;
      case 2:
        line({&m.m31, &m.m32, &m.m33, &m.m34});
        break;
      default:
        line({&m.m41, &m.m42, &m.m43, &m.m44});
        break;
    }
  };
  auto matrix3 = [&](auto& m) {
    line({&m.m11, &m.m12, &m.m13});
    line({&m.m21, &m.m22, &m.m23});
    line({&m.m31, &m.m32, &m.m33});
  };
  auto vector = [&](auto& v) { line({&v.x, &v.y, &v.z}); };
  // The line order is: position (1), rotation (2–5), inverse rotation (6–9), orientation
  // quaternion x y z w (10), seven vectors (11–17), inertia (18–20), inverse inertia (21–23),
  // world matrix (24–27) and power (28).
  vector(chip.position);
  for (int r = 0; r < 4; ++r) row4(chip.rotation, r);
  for (int r = 0; r < 4; ++r) row4(chip.inverseRotation, r);
  line({&chip.orientation.x, &chip.orientation.y, &chip.orientation.z, &chip.orientation.w});
  vector(chip.momentum);
  vector(chip.angularMomentum);
  vector(chip.impulseSum);
  vector(chip.angularImpulseSum);
  vector(chip.velocity);
  vector(chip.previousVelocity);
  vector(chip.angularVelocity);
  matrix3(chip.inertiaWorld);
  matrix3(chip.inverseInertiaWorld);
  for (int r = 0; r < 4; ++r) row4(chip.worldMatrix, r);
  line({&chip.power, &chip.releasedPower, &chip.filePower});
}

// The code is cast and matched against the listed kinds. Every listed kind except the land returns
// true, and any other code falls through to false.
bool IsBodyKind(int code) {
  switch (static_cast<BodyKind>(code)) {
    case BodyKind::kLand:
    case BodyKind::kCore:
    case BodyKind::kChip:
    case BodyKind::kWheel:
    case BodyKind::kRlw:
    case BodyKind::kRudder:
    case BodyKind::kTrim:
    case BodyKind::kHub:
    case BodyKind::kFrame:
    case BodyKind::kJet:
    case BodyKind::kRudderF:
    case BodyKind::kTrimF:
    case BodyKind::kWeight:
    case BodyKind::kCowl:
    case BodyKind::kArm:
      return code != static_cast<int>(BodyKind::kLand);  // a model chip is never the land
  }
  return false;
}

}  // namespace

void WriteBodyState(std::string& out, const Chip& chip) {
  // Values on a line are separated by single spaces, and each line ends with a newline.
  ForEachFloatLine(chip, [&](std::initializer_list<const float*> values) {
    bool first = true;
    for (const float* value : values) {
      if (!first) out += ' ';
      out += FormatLogFloat(*value);
      first = false;
    }
    out += '\n';
  });
  out += std::to_string(static_cast<int>(chip.bodyKind)) + ' ' + std::to_string(chip.variant) + ' ' +
         (chip.parent == nullptr ? "1" : "0") + '\n';
  out += FormatLogFloat(chip.largestImpulse) + '\n';
  out += FormatLogFloat(chip.color) + '\n';
}

int ReadBodyState(TextScanner& scan, Chip& chip) {
  ForEachFloatLine(chip, [&](std::initializer_list<float*> values) {
    for (float* value : values) scan.Float(*value);
  });
  // The body kind starts as the chip's own, so a failed read or an unknown code leaves it in
  // place. The parent flag starts at 0 for when it cannot be read.
  int bodyKind = static_cast<int>(chip.bodyKind);
  int noParent = 0;
  if (scan.Int(bodyKind) && IsBodyKind(bodyKind)) chip.bodyKind = static_cast<BodyKind>(bodyKind);
  // The variant and the later fields are still read even when the body kind was rejected.
  scan.Int(chip.variant);
  scan.Int(noParent);
  scan.Float(chip.largestImpulse);
  scan.Float(chip.color);
  return noParent;
}
