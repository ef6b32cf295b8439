// Reading a model file's text for the menus.
#pragma once

#include <string>

// The file's bytes, at most the model reader's largest file; empty when it cannot be read.
std::string ReadModelText(const std::string& path);
