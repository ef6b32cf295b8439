// What a loaded model consists of, gathered into plain values that tests compare: the chips with their
// links and parameters, the variables with their bindings, the keys and the script.
#pragma once

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "model/model_chips.h"
#include "model/model_reader.h"
#include "model/model_variables.h"
#include "physics/chip.h"

namespace model_test {

// One chip's values in plain form, compared field by field through the defaulted equality, floats
// included. `parent` holds the parent's index in the model table (see IndexOf) rather than an
// address, so two loads of the same model compare equal even though their chips live elsewhere in
// memory.
struct ChipSummary {
  int type, bodyKind, direction, parent, slot, childCount;
  float angle, spring, damper, brake, power, filePower, color, effect, option, user1, user2;
  float density, restitution, friction, friction2, drag;
  Vector3 size;
  int activePoints, variant, ghost;
  std::string name;
  bool operator==(const ChipSummary&) const = default;
};

// `bindings` are sorted, so two variables with the same bindings compare equal whatever order they
// were bound in.
struct VariableSummary {
  std::string name;
  float minimum, maximum, defaultValue, step;
  int display, chipName;
  std::vector<std::tuple<int, int, int, int>> bindings;  // chip, slot, parameter, negated; sorted
  bool operator==(const VariableSummary&) const = default;
};

// The defaulted equality also compares `pointers`, which are addresses and differ between loads,
// so a test that compares two loads has to clear them first.
struct ModelSummary {
  std::vector<const Chip*> pointers;
  std::vector<ChipSummary> chips;
  std::vector<VariableSummary> variables;
  // One list per key, holding its entries as (variable index, step) pairs in the order they are
  // stored.
  std::vector<std::vector<std::pair<int, float>>> keys;
  std::string script;
  int scriptKind;
  bool operator==(const ModelSummary&) const = default;
};

// Finds the chip by a linear scan over the first `chipCount` table entries. It gives -1 for a null
// pointer (no parent) and -2 for a chip that is not in the table, so those two cases stay apart
// from each other and from every real index.
inline int IndexOf(const Chip* chip) {
  if (chip == nullptr) return -1;
  for (int i = 0; i < g_ModelTables.chipCount; ++i)
    if (g_ModelTables.chips[i] == chip) return i;
  return -2;
}

// Reads the global `g_ModelTables`, so the result describes whatever model was loaded last; call
// it right after a load.
inline ModelSummary Summarize() {
  ModelSummary s;
  for (int i = 0; i < g_ModelTables.chipCount; ++i) {
    const Chip& c = *g_ModelTables.chips[i];
    s.pointers.push_back(&c);
    // When the chip has no own slot, the summary takes slot index -1 and zero for angle, spring,
    // damper and brake.
    const JointSlot* own = c.ownSlot;
    // This is aggregate initialisation, so the values must follow ChipSummary's field order;
    // reordering either one silently shifts values into the wrong fields.
    ChipSummary cs{static_cast<int>(c.type), static_cast<int>(c.bodyKind), c.direction, IndexOf(c.parent),
                   own ? own->slotIndex : -1, c.childCount,
                   own ? own->angle : 0, own ? own->spring : 0, own ? own->damper : 0, own ? own->brake : 0,
                   c.power, c.filePower, c.color, c.effect, c.option, c.user1, c.user2,
                   c.density, c.restitution, c.friction, c.friction2, c.drag, c.size,
                   c.pointsActive.count, c.variant, c.ghost, c.name};
    s.chips.push_back(cs);
  }
  for (int i = 0; i < g_ModelTables.variableCount; ++i) {
    const ModelVariable& v = g_ModelTables.variables[i];
    VariableSummary vs{std::string(v.Name()), v.minimum, v.maximum, v.defaultValue, v.step, v.display, v.chipName, {}};
    for (int j = 0; j < v.bindingCount; ++j)
      vs.bindings.emplace_back(v.bindings[j].chip, v.bindings[j].slot, static_cast<int>(v.bindings[j].parameter),
                               v.negated[j]);
    // Tuples sort by chip, then slot, then parameter, then the negated flag.
    std::sort(vs.bindings.begin(), vs.bindings.end());
    s.variables.push_back(vs);
  }
  for (const KeyBinding& key : g_ModelTables.keys) {
    std::vector<std::pair<int, float>> entries;
    for (int e = 0; e < key.entryCount; ++e) entries.emplace_back(key.variableIndex[e], key.step[e]);
    s.keys.push_back(entries);
  }
  s.script = g_ModelTables.scriptText;
  s.scriptKind = g_ModelTables.scriptKind;
  return s;
}

// Binary mode keeps line ends byte for byte, so `\r\n` in a written file survives the comparison.
inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline std::string DataPath(const std::string& name) { return std::string(VANTOR_TEST_DATA_DIR) + "/" + name; }
// The basic model lies two folders above the test data directory, in the assets.
inline std::string BasicModelPath() { return std::string(VANTOR_TEST_DATA_DIR) + "/../../assets/models/Basic.txt"; }

// Paths of every sample model the project ships or tests with.
inline std::vector<std::string> SampleModelPaths() {
  // The writer's round-trip test relies on the size of this list: one index past its end stands
  // for the built-in edge model.
  return {BasicModelPath(), DataPath("models/plane.txt"), DataPath("models/script.txt"), DataPath("models/lua.txt")};
}

}  // namespace model_test
