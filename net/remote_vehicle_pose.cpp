// The remote vehicles' blended poses.
#include "net/remote_vehicle_pose.h"

#include <cmath>

#include "physics/chip.h"

namespace {

constexpr float kHalfPi = 1.57079632679489662f;

Vector3 Offset(const StateEntry& e) {
  return {static_cast<float>(e.Offset(0)) * 0.01f, static_cast<float>(e.Offset(1)) * 0.01f,
          static_cast<float>(e.Offset(2)) * 0.01f};
}

Quaternion EntryQuaternion(const StateEntry& e) {
  return {e.QuaternionPart(0) * 0.01f, e.QuaternionPart(1) * 0.01f, e.QuaternionPart(2) * 0.01f,
          e.QuaternionPart(3) * 0.01f};
}

// The blend from the latest towards the previous orientation. Sent quaternions are not unit length
// and may even be zero; a blend that comes out non-finite draws the chip unturned.
Matrix4 BlendedRotation(const StateEntry& e, const StateEntry& f, float u) {
  const Quaternion q = EntryQuaternion(e).Slerp(EntryQuaternion(f), u);
  if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z) || !std::isfinite(q.w)) return Matrix4();
  return q.ToMatrix();
}

// A root position for an index from an entry: positions beyond the table fall back to `fallback`.
const Vector3& PositionAt(const RemotePlayer& slot, int index, const Vector3& fallback) {
  return index >= 0 && index < kRemotePositionCount ? slot.positions[index] : fallback;
}

float ColourPart(std::uint16_t c, int part) {
  switch (part) {
    case 0:
      return static_cast<float>(static_cast<std::int16_t>(c) >> 10) / 32.0f;
    case 1:
      return static_cast<float>((c >> 5) & 31) / 32.0f;
    default:
      return static_cast<float>(c & 31) / 32.0f;
  }
}

}  // namespace

float RemoteBlendWeight(const RemotePlayer& latest, const RemotePlayer& previous, std::uint32_t now) {
  const std::uint32_t elapsed = now - latest.arrivalTime;
  const std::uint32_t gap = latest.arrivalTime - previous.arrivalTime;
  if (previous.size == latest.size && elapsed < gap) return static_cast<float>(elapsed) / static_cast<float>(gap);
  return 1.0f;
}

void ComputeRemotePose(RemotePlayer& L, const RemotePlayer& P, std::uint32_t now, const RemoteDrawOptions& options,
                       RemotePose& out) {
  out.count = 0;
  if (L.id == 0) return;
  int n = L.EntryCount();
  if (n > static_cast<int>(kMaxStateEntries)) n = static_cast<int>(kMaxStateEntries);
  L.highestY = -1000000.0f;
  const float t = RemoteBlendWeight(L, P, now);
  const float u = 1.0f - t;
  L.prevWeight = u;
  L.curWeight = t;
  L.drawnCount = 0;
  // The first state since the slot was (re)filled or cleared has no earlier state of this player: its
  // previous record holds zeros or another player's positions, and continuing the line from there
  // would throw the car across the world for a message gap. It stands at its reported place instead.
  const bool continued = P.size != 0;

  for (int k = 0; k < n; ++k) {
    const StateEntry& e = L.entries[k];
    const StateEntry& f = P.entries[k];
    const int index = e.Index();
    if (index >= kAbsoluteEntryBase) {
      if (index - kAbsoluteEntryBase < kRemotePositionCount)
        L.positions[index - kAbsoluteEntryBase] = {e.Position(0), e.Position(1), e.Position(2)};
      continue;
    }
    const int type = e.Kind() & kKindTypeMask;
    const bool flag = (e.Kind() & kKindFlag40) != 0;
    if (type == static_cast<int>(ChipType::kCowl) && !options.showCowl) continue;
    // A message of 532 chip entries counts more chips than the position table holds.
    if (L.drawnCount >= kRemotePositionCount) break;

    const Vector3 R = L.positions[index];
    const Vector3 Rp = continued ? P.positions[index] : R;
    const Vector3 S = continued ? L.smoothed[index] : R;
    const Vector3 base = ((R + (R - Rp) * t) + S) * 0.5f;
    L.positions[L.drawnCount] = R + Offset(e);
    const Vector3 p = (base + Offset(f)) * u + (base + Offset(e)) * t;
    if (L.drawnCount == 0) L.anchor = p;
    if (p.y > L.highestY) L.highestY = p.y;

    const Matrix4 w = BlendedRotation(e, f, u).Translate(p);
    const int dir = e.Direction();
    const float turn = dir >= 1 && dir <= 3 ? static_cast<float>(dir) * kHalfPi : 0.0f;

    RemoteChipDraw& draw = out.chips[out.count++];
    draw.type = type;
    draw.flag = flag;
    draw.value = e.Value();
    draw.world = Matrix4().RotateY(turn) * w;
    draw.hidden = type >= static_cast<int>(ChipType::kFrame) && type <= static_cast<int>(ChipType::kTrimF) &&
                  e.Value() >= 1 && !options.showGhost;
    draw.jetScale = 0.0f;
    L.jetEntries[L.drawnCount] = 0;
    if (type == static_cast<int>(ChipType::kJet)) {
      if (flag) draw.jetScale = (e.Value() * t + f.Value() * u) * 0.1f;
      else L.jetEntries[L.drawnCount] = k;
    }
    draw.red = ColourPart(f.Colour(), 0) * u + ColourPart(e.Colour(), 0) * t;
    draw.green = ColourPart(f.Colour(), 1) * u + ColourPart(e.Colour(), 1) * t;
    draw.blue = ColourPart(f.Colour(), 2) * u + ColourPart(e.Colour(), 2) * t;
    L.drawnCount += 1;
  }
  for (int j = 0; j < L.drawnCount; ++j)
    L.smoothed[j] = continued ? L.positions[j] + (L.positions[j] - P.positions[j]) * t : L.positions[j];
}

void ComputeRemoteJetFlames(const RemotePlayer& L, const RemotePlayer& P, RemoteJetFlames& out) {
  out.count = 0;
  if (L.id == 0) return;
  const float t = L.curWeight;
  const float u = L.prevWeight;
  const int drawn = L.drawnCount < kRemotePositionCount ? L.drawnCount : kRemotePositionCount;
  for (int j = 0; j < drawn; ++j) {
    const int g = L.jetEntries[j];
    if (g <= 0 || g >= static_cast<int>(kMaxStateEntries)) continue;
    const StateEntry& e = L.entries[g];
    const StateEntry& f = P.entries[g];
    // A state that arrived after the draw may hold another entry here.
    if (e.IsAbsolute()) continue;
    const Vector3 R = L.positions[e.Index()];
    const Vector3 Rp = P.size != 0 ? PositionAt(P, f.Index(), R) : R;
    const Vector3 base = R + (R - Rp) * t;
    const Vector3 p = (base + Offset(f)) * u + (base + Offset(e)) * t;
    RemoteJetFlame& flame = out.flames[out.count++];
    flame.world = BlendedRotation(e, f, u).Translate(p);
    flame.scale = e.Value() * 0.02f;
    if ((e.Kind() & kKindFlag80) != 0) flame.scale = -flame.scale;
  }
}

Vector3 RemoteMarkerPosition(const RemotePlayer& L) {
  const float lift = std::pow(static_cast<float>(L.drawnCount), 0.333f) * 0.3333333f + 1.2f;
  return {L.anchor.x, L.anchor.y + lift, L.anchor.z};
}
