// Where and how each chip of a remote vehicle is drawn this frame, worked out from the slot's two latest
// vehicle states: the root continued along its last two reported positions (averaged with the previous
// draw's extrapolation), each chip's relative pose blended from the previous to the latest report. The
// drawing turns the result into mesh draws; this part needs no device, so it is tested headless.
#pragma once

#include <array>
#include <cstdint>

#include "net/remote_player.h"
#include "base/matrix4.h"

struct RemoteDrawOptions {
  bool showCowl = true;    // cowls drawn and counted
  bool showGhost = false;  // ghost frames drawn (they are counted either way)
};

struct RemoteChipDraw {
  int type = 0;           // ChipType value: the kind byte's low six bits
  bool flag = false;      // the kind byte's 0x40: spinning wheel, option jet
  std::uint8_t value = 0;
  bool hidden = false;    // a ghost frame while ghosts are hidden: counted, not drawn
  Matrix4 world;          // the chip's direction turn × its blended pose (before the world transform)
  float red = 0.0f, green = 0.0f, blue = 0.0f;
  float jetScale = 0.0f;  // an option jet's blended size
};

struct RemotePose {
  int count = 0;
  std::array<RemoteChipDraw, kMaxStateEntries> chips;
};

struct RemoteJetFlame {
  Matrix4 world;
  float scale = 0.0f;  // negative for a reversing jet
};

struct RemoteJetFlames {
  int count = 0;
  std::array<RemoteJetFlame, kRemotePositionCount> flames;
};

// The blend weight t of the latest state: 1 unless both states have the same size and less than one
// message gap has passed since the latest arrived.
float RemoteBlendWeight(const RemotePlayer& latest, const RemotePlayer& previous, std::uint32_t now);

// Computes the pose of every counted chip of the slot into `out` and updates the slot's per-draw fields
// (anchor, weights, highest y, counts, jet list, positions, smoothed). A free slot gives no chips.
// Caller holds the session lock.
void ComputeRemotePose(RemotePlayer& latest, const RemotePlayer& previous, std::uint32_t now,
                       const RemoteDrawOptions& options, RemotePose& out);

// The flames of the slot's plain jets, from what the last ComputeRemotePose left in the slot.
void ComputeRemoteJetFlames(const RemotePlayer& latest, const RemotePlayer& previous, RemoteJetFlames& out);

// Where the slot's marker floats: above the anchor by drawnCount^0.333 / 3 + 1.2 m.
Vector3 RemoteMarkerPosition(const RemotePlayer& latest);
