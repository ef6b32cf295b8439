// Messages of the model reader.
#include "model/model_error.h"

namespace {

// Maps a ModelError code to its text. Any code not listed, kModelOk included, falls to "Syntax
// error." Several codes share one text: the three unknown keyword codes, and the two "'(' is
// necessary." codes.
const char* Message(int code) {
  switch (code) {
    case kModelCannotOpen: return "The file doesn't open it.";
    case kModelBraceOpenMissing: return "'{' is necessary.";
    case kModelTooManyVariables: return "There are a lot of variables.";
    case kModelBraceCloseMissing: return "'}' is necessary.";
    case kModelParenMissing: return "'(' is necessary.";
    case kModelUnknownVariableKeyword: return "It is a key-word doesn't know.";
    case kModelNoValBlock: return "There is no 'VAL' block.";
    case kModelKeyColonMissing: return "':' is necessary";  // without a full stop, as it always was
    case kModelTooManyKeyEntries: return "The variable doesn't exist.";
    case kModelNoKeyBlock: return "There is no 'KEY' block.";
    case kModelUnknownKeyKeyword: return "It is a key-word doesn't know.";
    case kModelNoBodyBlock: return "There is no 'BODY' block.";
    case kModelScriptTooLong: return "The script is too long.";
    case kModelFileTooLarge: return "The file is too large.";
    case kModelDirectionColonMissing: return "':' is necessary.";
    case kModelChipTypeMissing: return "The chip-type is necessary.";
    case kModelChipParenMissing: return "'(' is necessary.";
    case kModelCowlChild: return "The caul cannot be connected with the caul.";
    case kModelEqualsMissing: return "'=' is necessary.";
    case kModelValueMissing: return "The numerical value or the variable is necessary.";
    case kModelUnknownAttribute: return "It is a key-word doesn't know.";
    case kModelAttributeEndMissing: return "')' is necessary.";
    case kModelNoCore: return "There is no 'CORE' chip.";
    case kModelTooManyChips: return "There are a lot of chips.";
    default: return "Syntax error.";
  }
}

}  // namespace

std::string GetModelErrorText(int code, int line) {
  std::string text;
  if (line != 0) text = "Error at line " + std::to_string(line) + ".  ";
  text += Message(code);
  text += "     ";
  return text;
}
