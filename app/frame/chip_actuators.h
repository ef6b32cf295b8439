// Chip actuators: once per running frame, between the drift of the model variables and the world step,
// each chip's current POWER becomes motion: wheel motor torque, arm shots with their recoil, jet thrust
// and jet smoke; parts that came off the model keep their power for a while. The frame's summed output
// drives the jet note and the jet meter.
#pragma once

#include <span>

#include "app/frame/frame_state.h"

struct Chip;
struct ModelTables;
struct Regulation;
class World;
class BulletList;
class LandRay;
class ParticleList;

// The frame's output of every wheel, jet and arm, summed as absolute values by the last ActuateChips.

// Everything one actuation pass reads and writes besides the chips.
struct ActuatorContext {
  const Regulation& regulation;  // wheel torque (T) and jet (J) settings
  ParticleList& smoke;           // jet smoke
  BulletList& bullets;           // arm shots
  const LandRay& land;           // where an arm's shot bursts
};

// Runs the chips in index order; chips[0] is model 0's core. Returns the frame's jet total. Random
// numbers are drawn in chip order and, within a chip, in particle order; a replay depends on it.
float ActuateChips(std::span<Chip* const> chips, const ActuatorContext& context);

// The frame update's step: the model's chips (tables.chips) with the world's regulation and pools;
// sets frame.jetTotal.
void ActuateChips(World& world, const ModelTables& tables, FrameState& frame, const LandRay& land);
