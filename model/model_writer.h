// The model file writer: the variables, the key assignments and the chip tree with the chips' current
// values, in the text that the model reader reads back. No script block is written.
#pragma once

#include <string>

#include "model/chip_parameter.h"

// Writes the current model to path; 0 on success, 1 when the file cannot be created or written.
int SaveModelFile(const char* path);

// The text SaveModelFile writes; the date line holds the local time of the call.
std::string WriteModelText();

// The name of the first variable in use bound to the parameter ("-" in front for a negated binding), or
// an empty text when none is bound to it.
std::string GetBoundVariableName(const ParameterRef& parameter);
