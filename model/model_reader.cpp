// The model file reader. One parser walks the grammar for both passes. What decides an error (the
// counts, each chip's type and whether it got a joint) is tracked the same way in both, so the check
// pass returns exactly the error that the build pass would stop at; only the build touches the world
// and the tables.
#include "model/model_reader.h"

#include "base/bounded_file.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>

#include "model/chip_factory.h"
#include "model/chip_parameter.h"
#include "model/file_numbers.h"
#include "model/model_chips.h"
#include "model/model_variables.h"
#include "base/check.h"
#include "physics/world.h"

namespace {


// Marks a record without a joint. That is a CORE, or a chip whose intended parent already had
// every joint slot taken.
constexpr int kNoParent = -1;

// What the parser remembers of each chip in both passes.
struct ChipRecord {
  ChipType type = ChipType::kCore;
  int parent = kNoParent;  // the chip whose joint slot holds this one; kNoParent without a joint
  // The index of this chip among its parent's joint slots, given in file order (0, 1, 2, ...); -1
  // while parent is kNoParent.
  int slot = -1;
  // How many of this chip's joint slots are taken; AddRecord never lets it pass Chip::kMaxJoints.
  int childCount = 0;
};

enum class Attribute { kAngle, kSpring, kDamper, kBrake, kPower, kName, kColor, kEffect, kOption, kUser1, kUser2, kUnknown };

// Matches the name exactly against the table by a linear search. DUMPER and BREAK are accepted as
// other spellings of DAMPER and BRAKE, and any other name gives kUnknown.
Attribute AttributeOf(std::string_view name) {
  struct Entry {
    const char* name;
    Attribute attribute;
  };
  static constexpr Entry kAttributes[] = {
      {"ANGLE", Attribute::kAngle},   {"SPRING", Attribute::kSpring}, {"DAMPER", Attribute::kDamper},
      {"DUMPER", Attribute::kDamper}, {"BRAKE", Attribute::kBrake},   {"BREAK", Attribute::kBrake},
      {"POWER", Attribute::kPower},   {"NAME", Attribute::kName},     {"COLOR", Attribute::kColor},
      {"EFFECT", Attribute::kEffect}, {"OPTION", Attribute::kOption}, {"USER1", Attribute::kUser1},
      {"USER2", Attribute::kUser2},
  };
  for (const Entry& e : kAttributes)
    if (name == e.name) return e.attribute;
  return Attribute::kUnknown;
}

// A WHEEL or an RLW takes two chip records, a hub and then the wheel itself; MakeChip, BuildChip
// and ApplyAttribute all rely on that pair.
bool IsWheel(ChipType type) { return type == ChipType::kWheel || type == ChipType::kRlw; }

// An attribute's value: a number, or a variable (possibly negated). A name that no variable has is
// the number 0.
struct AttributeValue {
  float number = 0.0f;
  int variable = -1;
  bool negated = false;
};

// One instance runs one pass. build_ decides whether the world and g_ModelTables are written. The
// counters variableCount_, keyEntries_, chipCount_ and chips_ are kept in both passes, so every
// limit and joint test fails at the same token either way.
class ModelParser {
 public:
  ModelParser(ModelTextStream& stream, bool build, ModelLuaHost& lua) : tokenizer_(stream), build_(build), lua_(lua) {}

  int Parse();
  int Line() const { return tokenizer_.Line(); }

 private:
  // Returns the kind of the token read; callers compare it directly with characters such as '{'
  // and ':'.
  int Next() { return tokenizer_.GetToken(token_); }
  void DiscardOldModel();
  int ParseVariables();
  int ParseKeys();
  int ParseBody();
  int ParseChips(int parent, ChipType parentType, bool topLevel);
  int MakeChip(const ChipTypeInfo& info, int direction, int parent, int* current);
  int AddRecord(ChipType type, int parent);
  void BuildChip(const ChipTypeInfo& info, int direction, int index);
  int ParseAttributes(int current);
  int ApplyAttribute(int current, Attribute attribute, const AttributeValue& value);
  int ParseScriptBlocks();
  int ParseScript();
  int ParseLua();

  ModelTokenizer tokenizer_;
  ModelToken token_;
  bool build_;
  ModelLuaHost& lua_;
  int variableCount_ = 0;
  std::array<int, kMaxKeys> keyEntries_{};
  int chipCount_ = 0;
  std::array<ChipRecord, kChipTableSize> chips_{};
  std::string script_;
  int scriptKind_ = -1;  // -1: no script block read
};

// The old model is discarded only in the build pass. The build runs only after a clean check, so a
// file with an error never reaches this point.
int ModelParser::Parse() {
  // model := VAL-block KEY-block BODY-block [SCRIPT-block] [LUA-block]
  Next();
  if (!token_.IsWord("VAL") && !token_.IsWord("VAR")) return kModelNoValBlock;
  if (build_) DiscardOldModel();
  if (const int code = ParseVariables()) return code;
  if (const int code = ParseKeys()) return code;
  if (const int code = ParseBody()) return code;
  return ParseScriptBlocks();
}

// Frees the world's chips before clearing the table pointers to them. Only counts are reset, since
// the build pass overwrites each entry it uses.
void ModelParser::DiscardOldModel() {
  g_World.FreeChips();
  g_ModelTables.chips = {};
  for (KeyBinding& key : g_ModelTables.keys) key.entryCount = 0;
  for (ModelVariable& variable : g_ModelTables.variables) variable.bindingCount = 0;
  lua_.Close();
  g_ModelTables.chipCount = 0;
  g_ModelTables.variableCount = 0;
}

// VAL-block := ("VAL" | "VAR") "{" { NAME "(" [ setting { [","] setting } ] ")" } "}"
// setting := KEYWORD any-token VALUE-TOKEN, KEYWORD one of DEFAULT MIN MAX STEP DISP
int ModelParser::ParseVariables() {
  if (Next() != '{') return kModelBraceOpenMissing;
  for (;;) {
    Next();
    if (token_.IsChar('}')) return kModelOk;
    // The limit is tested before the name is, so a file with kMaxVariables variables followed by
    // anything other than '}' reports too many variables.
    if (variableCount_ >= kMaxVariables) return kModelTooManyVariables;
    if (token_.kind != kTokenIdentifier) return kModelBraceCloseMissing;
    // Stays null in the check pass: the settings are still read token by token, but nothing is
    // stored.
    ModelVariable* variable = nullptr;
    if (build_) {
      variable = &g_ModelTables.variables[variableCount_];
      variable->SetName(token_.Text());
      variable->minimum = 0.0f;
      variable->maximum = kNoMaximum;
      variable->defaultValue = 0.0f;
      variable->value = 0.0f;
      variable->step = 0.0f;
      variable->display = 1;
      variable->chipName = 0;
      variable->bindingCount = 0;
    }
    if (Next() != '(') return kModelParenMissing;
    for (;;) {
      Next();
      // A comma before a setting is skipped, so commas between settings are optional and one just
      // before ')' is accepted.
      if (token_.IsChar(',')) Next();
      if (token_.IsChar(')')) break;
      // The order of the first four keywords matches the targets array below: kDefault 0 to
      // defaultValue, kMin 1 to minimum, kMax 2 to maximum, kStep 3 to step. DISP is handled apart
      // because it is an integer.
      enum { kDefault, kMin, kMax, kStep, kDisp, kNone } keyword = kNone;
      if (token_.IsWord("DEFAULT")) keyword = kDefault;
      if (token_.IsWord("MIN")) keyword = kMin;
      if (token_.IsWord("MAX")) keyword = kMax;
      if (token_.IsWord("STEP")) keyword = kStep;
      if (token_.IsWord("DISP")) keyword = kDisp;
      if (keyword == kNone) return kModelUnknownVariableKeyword;
      Next();  // stands where "=" belongs; not tested
      Next();
      if (!variable) continue;
      // A value that does not convert leaves the setting as it was.
      if (keyword == kDisp) {
        if (const auto n = ParseLeadingInt(token_.Text())) variable->display = *n;
      } else if (const auto v = ParseLeadingFloat(token_.Text())) {
        float* targets[] = {&variable->defaultValue, &variable->minimum, &variable->maximum, &variable->step};
        *targets[keyword] = *v;
      }
    }
    if (variable) {
      // Clamps the default into the range; for example MIN=0 MAX=10 DEFAULT=15 gives 10. When MIN
      // exceeds MAX the minimum test runs last and wins: DEFAULT=5 MIN=8 MAX=3 gives 3, then 8.
      if (variable->defaultValue >= variable->maximum) variable->defaultValue = variable->maximum;
      if (variable->defaultValue <= variable->minimum) variable->defaultValue = variable->minimum;
    }
    // Counted in both passes so that the limit test above stops both at the same variable.
    ++variableCount_;
    if (build_) g_ModelTables.variableCount = variableCount_;
  }
}

// KEY-block := "KEY" "{" { ( NUMBER ":" | "," ) NAME "(" [ key-setting { [","] key-setting } ] ")" } "}"
// key-setting := (STEP | VALUE) any-token VALUE-TOKEN
int ModelParser::ParseKeys() {
  Next();
  if (!token_.IsWord("KEY")) return kModelNoKeyBlock;
  if (Next() != '{') return kModelBraceOpenMissing;
  int key = -1;  // no key before the first number: an entry that needs one has none
  for (;;) {
    Next();
    if (token_.IsChar('}')) return kModelOk;
    if (!token_.IsChar(',')) {
      // A token without a leading integer keeps the key of the previous entry.
      if (const auto n = ParseLeadingInt(token_.Text())) key = *n;
      // A number outside 0 to kMaxKeys-1, or a first entry without any number, reports the same
      // missing ':' error.
      if (key < 0 || key >= kMaxKeys) return kModelKeyColonMissing;
      if (Next() != ':') return kModelKeyColonMissing;
    } else if (key < 0) {
      return kModelKeyColonMissing;
    }
    Next();
    // Each key holds at most kMaxKeyEntries entries; entry is the index the new one takes.
    if (keyEntries_[key] >= kMaxKeyEntries) return kModelTooManyKeyEntries;
    const int entry = keyEntries_[key];
    KeyBinding* binding = build_ ? &g_ModelTables.keys[key] : nullptr;
    if (binding) {
      // The name is looked up among the variables this same build pass has just read.
      binding->variableIndex[entry] = FindVariable(g_ModelTables, token_.Text());
      binding->step[entry] = 0.0f;
    }
    if (Next() != '(') return kModelParenMissing;
    for (;;) {
      Next();
      if (token_.IsChar(',')) Next();
      if (token_.IsChar(')')) break;
      // Only STEP is stored. VALUE is accepted and its value token is read and dropped.
      const bool step = token_.IsWord("STEP");
      if (!step && !token_.IsWord("VALUE")) return kModelUnknownKeyKeyword;
      Next();  // stands where "=" belongs; not tested
      Next();
      if (binding && step) {
        if (const auto v = ParseLeadingFloat(token_.Text())) binding->step[entry] = *v;
      }
    }
    ++keyEntries_[key];
    if (binding) binding->entryCount = keyEntries_[key];
  }
}

// BODY-block := "BODY" ( "{" chip-list | any other single token )
int ModelParser::ParseBody() {
  // A BODY not followed by '{' reads no chips and so ends with the no-CORE error.
  Next();
  if (!token_.IsWord("BODY")) return kModelNoBodyBlock;
  Next();
  if (token_.IsChar('{')) {
    if (const int code = ParseChips(0, ChipType::kCore, true)) return code;
  }
  // A model without chips would leave every later user of chip 0 without a chip.
  if (chipCount_ == 0) return kModelNoCore;
  if (build_) {
    // Runs only after every joint is made: COREs are reset first, then each chip without a parent
    // (a CORE, or a chip a full parent refused) starts the tree walk from itself.
    for (int i = 0; i < g_ModelTables.chipCount; ++i)
      if (g_ModelTables.chips[i]->type == ChipType::kCore) g_ModelTables.chips[i]->Reset();
    for (int i = 0; i < g_ModelTables.chipCount; ++i)
      if (g_ModelTables.chips[i]->parent == nullptr) g_World.InitChipTree(g_ModelTables.chips[i], g_ModelTables.chips[i]);
  }
  return kModelOk;
}

// chip-list := { [ DIRECTION ":" ] TYPE "(" [ attribute { "," attribute } ] ")" ( "{" chip-list | token ) } "}"
int ModelParser::ParseChips(int parent, ChipType parentType, bool topLevel) {
  for (;;) {
    Next();
    if (token_.IsChar('}')) return kModelOk;
    // Only the token's first character is tested. A non-negative result means a direction prefix,
    // which must be followed by ':' and then the type name.
    int direction = DirectionFromLetter(token_.First());
    if (direction >= 0) {
      if (Next() != ':') return kModelDirectionColonMissing;
      Next();
    }
    const ChipTypeInfo* info = FindChipType(token_.Text());
    if (info == nullptr) return kModelChipTypeMissing;
    if (Next() != '(') return kModelChipParenMissing;
    const ChipType type = info->type;
    // A COWL's children may only be a COWL, a CORE or a wheel. This is tested in both passes
    // before any record is made.
    if (!topLevel && parentType == ChipType::kCowl && type != ChipType::kCowl && type != ChipType::kCore &&
        !IsWheel(type))
      return kModelCowlChild;
    int current = 0;
    if (const int code = MakeChip(*info, direction < 0 ? kDirectionNone : direction, parent, &current)) return code;
    if (const int code = ParseAttributes(current)) return code;
    // The token after ')' is consumed whether or not it opens a child list.
    Next();
    if (token_.IsChar('{')) {
      if (const int code = ParseChips(current, type, false)) return code;
    }
  }
}

int ModelParser::AddRecord(ChipType type, int parent) {
  const int index = chipCount_++;
  chips_[index] = ChipRecord{type, kNoParent, -1, 0};
  // A parent with 12 children refuses the 13th, which then stays a tree of its own.
  if (parent != kNoParent && chips_[parent].childCount < Chip::kMaxJoints) {
    chips_[index].parent = parent;
    // slot takes childCount before the increment, so children fill slots 0, 1, 2 in file order.
    chips_[index].slot = chips_[parent].childCount++;
  }
  return index;
}

// A CORE always gets kNoParent whatever parent is passed, so a CORE nested in a list starts a tree
// of its own. A wheel takes two indices, the hub at n and the wheel at n+1 joined to it. For
// example, with 510 chips a wheel needs 512 > 511 and is refused, while a plain chip still fits.
int ModelParser::MakeChip(const ChipTypeInfo& info, int direction, int parent, int* current) {
  // The body's top-level chips hang on chip 0, so the first chip must be a CORE.
  if (chipCount_ == 0 && info.type != ChipType::kCore) return kModelNoCore;
  const int needed = IsWheel(info.type) ? 2 : 1;
  if (chipCount_ + needed > kMaxModelChips) return kModelTooManyChips;
  if (info.type == ChipType::kCore) {
    *current = AddRecord(info.type, kNoParent);
  } else if (IsWheel(info.type)) {
    const int hub = AddRecord(ChipType::kHub, parent);
    *current = AddRecord(info.type, hub);
  } else {
    *current = AddRecord(info.type, parent);
  }
  if (build_) BuildChip(info, direction, *current);
  return kModelOk;
}

// Makes the chip (for a wheel, its hub first) and joins it as its record says.
void ModelParser::BuildChip(const ChipTypeInfo& info, int direction, int index) {
  const DirectionInfo& side = DirectionOf(direction);
  auto make = [&](int kind, int at) {
    // The table count must equal the record index, which keeps g_ModelTables.chips[i] and
    // chips_[i] the same chip.
    VANTOR_CHECK(g_ModelTables.chipCount == at);
    Chip* chip = CreateChip(kind, direction);
    VANTOR_CHECK(chip != nullptr);  // the chip count was checked against the table
    SetupContactPoints(*chip, direction);
    ++g_ModelTables.chipCount;
    return chip;
  };
  // Checks that the world made a joint exactly when the record has a parent, so the record's
  // parent and slot match the world's joints.
  auto joined = [&](JointSlot* slot, int at) { VANTOR_CHECK((slot != nullptr) == (chips_[at].parent != kNoParent)); };
  if (info.type == ChipType::kCore) {
    make(info.kind, index);
    return;
  }
  if (IsWheel(info.type)) {
    // MakeChip placed the hub just before the wheel.
    const int hubIndex = index - 1;
    Chip* hub = make(kKindHub, hubIndex);
    if (chips_[hubIndex].parent != kNoParent) {
      Chip* parent = g_ModelTables.chips[chips_[hubIndex].parent];
      joined(g_World.ConnectHinge(parent, side.anchorParent, hub, side.anchorChild, side.plainAxis, 0.0f, 1.0f, 0.5f),
             hubIndex);
    }
    Chip* wheel = make(info.kind, index);
    // The wheel always joins its hub by an axle, so its record always has a parent.
    joined(g_World.ConnectAxle(hub, Vector3(), wheel, Vector3(), kAxleAxis, 0.0f), index);
    return;
  }
  Chip* chip = make(info.kind, index);
  if (chips_[index].parent == kNoParent) return;
  Chip* parent = g_ModelTables.chips[chips_[index].parent];
  if (info.type == ChipType::kCowl) {
    joined(g_World.ConnectFixed(parent, side.anchorParent, chip, side.anchorChild, side.plainAxis, 0.0f), index);
    return;
  }
  Vector3 axis = side.plainAxis;
  // Rudders use kRudderAxis whatever their direction; trims use the direction's trimAxis; all
  // others use its plainAxis.
  if (info.type == ChipType::kRudder || info.type == ChipType::kRudderF) axis = kRudderAxis;
  if (info.type == ChipType::kTrim || info.type == ChipType::kTrimF) axis = side.trimAxis;
  joined(g_World.ConnectHinge(parent, side.anchorParent, chip, side.anchorChild, axis, 0.0f, 1.0f, 0.5f), index);
}

// attribute := ATTRIBUTE-NAME "=" ( NUMBER | NAME | "-" NAME )
int ModelParser::ParseAttributes(int current) {
  for (;;) {
    Next();
    if (token_.IsChar(')')) return kModelOk;
    const Attribute attribute = AttributeOf(token_.Text());
    if (Next() != '=') return kModelEqualsMissing;
    Next();
    AttributeValue value;
    bool negated = false;
    // A lone "-" is read as a number token and must be followed by a name: "-x" negates variable
    // x.
    if (token_.kind == kTokenNumber && token_.Text() == "-") {
      if (Next() != kTokenIdentifier) return kModelValueMissing;
      negated = true;
    }
    if (token_.kind == kTokenIdentifier) {
      // In the check pass no variable is looked up, so nothing is bound. A name no variable has
      // leaves the number 0, and negation is kept only for a found variable.
      value.variable = build_ ? FindVariable(g_ModelTables, token_.Text()) : -1;
      value.negated = value.variable >= 0 && negated;
    } else if (token_.kind == kTokenNumber) {
      value.number = ParseLeadingFloat(token_.Text()).value_or(0.0f);
    } else {
      return kModelValueMissing;
    }
    if (const int code = ApplyAttribute(current, attribute, value)) return code;
    Next();
    if (token_.IsChar(')')) return kModelOk;
    if (!token_.IsChar(',')) return kModelAttributeEndMissing;
  }
}

// Every error is decided from the records alone, before the build test, so both passes agree. For
// example, for a wheel at 7 with its hub at 6, ANGLE goes to the hinge holding chip 6 and BRAKE to
// the axle holding chip 7.
int ModelParser::ApplyAttribute(int current, Attribute attribute, const AttributeValue& value) {
  const ChipRecord& record = chips_[current];
  const bool wheel = IsWheel(record.type);
  // ANGLE, SPRING and DAMPER of a wheel belong to its hub's hinge; BRAKE to the wheel's own axle.
  const int jointOwner = wheel && attribute != Attribute::kBrake ? current - 1 : current;
  // NAME, OPTION, USER2 and POWER keep this default: the first three return before it is used, and
  // POWER writes the Power parameter.
  ChipParameter parameter = ChipParameter::Power;
  switch (attribute) {
    case Attribute::kUnknown: return kModelUnknownAttribute;
    case Attribute::kAngle: parameter = ChipParameter::Angle; break;
    case Attribute::kSpring: parameter = ChipParameter::Spring; break;
    case Attribute::kDamper: parameter = ChipParameter::Damper; break;
    case Attribute::kBrake:
      if (!wheel) return kModelUnknownAttribute;
      parameter = ChipParameter::Brake;
      break;
    case Attribute::kColor: parameter = ChipParameter::Color; break;
    case Attribute::kEffect: parameter = ChipParameter::Effect; break;
    case Attribute::kUser1: parameter = ChipParameter::User1; break;
    default: break;
  }
  // A joint parameter on a chip (for a wheel, on its hub) that has no joint is refused, for
  // example ANGLE on a CORE.
  if (IsJointParameter(parameter) && chips_[jointOwner].parent == kNoParent) return kModelUnknownAttribute;
  if (!build_) return kModelOk;

  Chip& chip = *g_ModelTables.chips[current];
  const bool bound = value.variable >= 0;
  // A bound attribute takes the variable's current value; ParseVariables sets each variable's
  // value to 0.
  const float number = bound ? g_ModelTables.variables[value.variable].value : value.number;
  switch (attribute) {
    case Attribute::kName: {
      const std::string_view text = token_.Text();
      // The name is cut to kNameLength-1 bytes so the terminator always fits.
      const std::size_t n = std::min<std::size_t>(text.size(), Chip::kNameLength - 1);
      std::memcpy(chip.name, text.data(), n);
      chip.name[n] = '\0';
      // Also adds a variable named after the chip, whose default is the chip index. Once the table
      // is full, the name stays on the chip without a variable. The check pass does not count
      // these, which is harmless since no error depends on them.
      if (g_ModelTables.variableCount < kMaxVariables) {
        ModelVariable& variable = g_ModelTables.variables[g_ModelTables.variableCount++];
        variable.SetName(text);
        variable.defaultValue = static_cast<float>(current);
        variable.minimum = 0.0f;
        variable.maximum = kNoMaximum;
        variable.value = 0.0f;
        variable.step = 0.0f;
        variable.display = 0;
        variable.chipName = 1;
        variable.bindingCount = 0;
      }
      return kModelOk;
    }
    case Attribute::kOption:
      // OPTION and USER2 take only numbers; a variable leaves them as they were.
      if (!bound) SetChipOption(chip, number);
      return kModelOk;
    case Attribute::kUser2:
      if (!bound) chip.user2 = number;
      return kModelOk;
    case Attribute::kPower:
      // Besides filePower, POWER goes on below to write and bind the Power parameter like the
      // others.
      if (!bound) chip.filePower = number;
      break;
    default:
      break;
  }
  // A joint parameter is addressed through the joint's parent record and slot; the others through
  // the chip itself.
  const ParameterRef ref = IsJointParameter(parameter)
                               ? JointParameterRef(chips_[jointOwner].parent, chips_[jointOwner].slot, parameter)
                               : ChipParameterRef(current, parameter);
  float* target = ResolveParameter(g_ModelTables, ref);
  VANTOR_CHECK(target != nullptr);
  *target = number;
  if (bound) BindVariable(g_ModelTables, value.variable, ref, value.negated);
  return kModelOk;
}

// SCRIPT and LUA may both appear, in that order, and a LUA block replaces the script text. Both
// passes read them, so the check also tests the length.
int ModelParser::ParseScriptBlocks() {
  Next();
  if (token_.IsWord("SCRIPT")) {
    if (const int code = ParseScript()) return code;
  }
  if (token_.IsWord("LUA")) {
    if (const int code = ParseLua()) return code;
  }
  if (!build_) return kModelOk;
  // Written even when empty, so a model without a script clears the previous text; scriptKind
  // changes only when a block was read.
  g_ModelTables.scriptText = script_;
  if (scriptKind_ >= 0) g_ModelTables.scriptKind = scriptKind_;
  // The Lua state is made only in the build. A source that fails leaves the model loaded with no
  // script text.
  if (scriptKind_ == kModelScriptKindLua && !lua_.Create(g_ModelTables.scriptText))
    g_ModelTables.scriptText.clear();  // the host keeps its error for the HUD; the model still loads
  return kModelOk;
}

// SCRIPT-block := "SCRIPT" text "{" script-tokens "}": the block's own braces are counted, inner ones kept.
int ModelParser::ParseScript() {
  scriptKind_ = kModelScriptKindScript;
  // Anything between SCRIPT and its '{' is skipped.
  if (tokenizer_.TakeLookahead() != '{') tokenizer_.SkipToChar('{');
  int depth = 1;
  for (;;) {
    if (tokenizer_.GetScriptBlockToken(token_) == kTokenEnd) return kModelOk;
    if (token_.First() == '{') {
      ++depth;
    } else if (token_.First() == '}') {
      // Only the block's own closing brace ends it. Inner braces raise and lower the depth and are
      // kept in the text.
      if (--depth == 0) break;
    } else if (token_.IsWord("MODELEND")) {
      break;
    }
    script_ += token_.Text();
    // Tested after each token, so the error comes as soon as the text passes 65535 bytes.
    if (script_.size() > kMaxModelScriptLength) return kModelScriptTooLong;
  }
  // Reads the token after the block, which ParseScriptBlocks then tests for LUA.
  Next();
  return kModelOk;
}

// LUA-block := "LUA" text "{" Lua lines, to the end of the file or a line MODELEND; the last "}" closes it.
int ModelParser::ParseLua() {
  scriptKind_ = kModelScriptKindLua;
  script_.clear();  // a LUA block replaces a SCRIPT block before it
  if (tokenizer_.TakeLookahead() != '{') tokenizer_.SkipToChar('{');
  // Lua lines are read as raw characters from the stream, past the tokenizer.
  ModelTextStream& stream = tokenizer_.Stream();
  std::string line;
  for (;;) {
    line.clear();
    int c = stream.Get();
    for (; c != -1; c = stream.Get()) {
      line.push_back(static_cast<char>(c));
      if (c == '\n') break;
    }
    // The newline is dropped only for the comparison; a stored line keeps it.
    const std::string_view body = std::string_view(line).substr(0, line.size() - (c == '\n' ? 1 : 0));
    if (body == "MODELEND") break;
    script_ += line;
    if (c == -1) break;
  }
  const auto close = script_.rfind('}');
  // Cuts the last '}' and everything after it; for example "print(1)\n}\n" becomes "print(1)\n".
  if (close != std::string::npos) script_.resize(close);
  // The length is tested after the cut.
  if (script_.size() > kMaxModelScriptLength) return kModelScriptTooLong;
  return kModelOk;
}


}  // namespace

// The check runs first from the stream's start position. Only if it passes, and a build was asked
// for, does the stream seek back for the build. g_ModelTables.line holds the line where the last
// pass stopped, so an error is reported with its line.
int ParseModel(ModelTextStream& stream, bool checkOnly, ModelLuaHost& lua) {
  const std::size_t start = stream.Position();
  {
    ModelParser check(stream, false, lua);
    const int code = check.Parse();
    g_ModelTables.line = check.Line();
    if (code != kModelOk || checkOnly) return code;
  }
  stream.Seek(start);
  ModelParser build(stream, true, lua);
  const int code = build.Parse();
  g_ModelTables.line = build.Line();
  VANTOR_CHECK(code == kModelOk);  // the check met every error the build can meet
  return code;
}

// Without a host, Create always succeeds, so a LUA block is kept as text.
int ParseModel(ModelTextStream& stream, bool checkOnly) {
  NoModelLuaHost none;
  return ParseModel(stream, checkOnly, none);
}

int LoadModelText(std::string_view text, bool checkOnly, ModelLuaHost& lua) {
  ModelTextStream stream(text);
  return ParseModel(stream, checkOnly, lua);
}

int LoadModelText(std::string_view text, bool checkOnly) {
  NoModelLuaHost none;
  return LoadModelText(text, checkOnly, none);
}

int LoadModelFile(const char* path, bool checkOnly, ModelLuaHost& lua) {
  g_ModelTables.line = 0;
  std::string bytes;
  if (path == nullptr) return kModelCannotOpen;
  switch (ReadFileBounded(path, kMaxModelFileBytes, bytes)) {
    case FileRead::kOk: break;
    case FileRead::kTooLarge: return kModelFileTooLarge;
    case FileRead::kCannotOpen: return kModelCannotOpen;
  }
  return LoadModelText(bytes, checkOnly, lua);
}

int LoadModelFile(const char* path, bool checkOnly) {
  NoModelLuaHost none;
  return LoadModelFile(path, checkOnly, none);
}
