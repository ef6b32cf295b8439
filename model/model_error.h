// The model reader's error codes and the message the user sees for each.
#pragma once

#include <string>

enum ModelError : int {
  kModelOk = 0,
  kModelCannotOpen = 1,
  kModelBraceOpenMissing = 2,
  kModelTooManyVariables = 3,
  kModelBraceCloseMissing = 4,
  kModelParenMissing = 5,
  kModelUnknownVariableKeyword = 6,
  kModelNoValBlock = 7,
  kModelKeyColonMissing = 8,
  kModelTooManyKeyEntries = 9,
  kModelNoKeyBlock = 10,
  kModelUnknownKeyKeyword = 11,
  kModelNoBodyBlock = 12,
  kModelScriptTooLong = 13,
  kModelFileTooLarge = 14,  // larger than kMaxModelFileBytes
  kModelDirectionColonMissing = 100,
  kModelChipTypeMissing = 102,
  kModelChipParenMissing = 103,
  kModelCowlChild = 104,
  kModelEqualsMissing = 105,
  kModelValueMissing = 106,
  kModelUnknownAttribute = 107,
  kModelAttributeEndMissing = 108,
  kModelNoCore = 109,
  kModelTooManyChips = 110,
};

// "Error at line N.  " when the line is not 0, the code's message, then five blanks.
std::string GetModelErrorText(int code, int line);
