// How the model reader reaches the model's Lua host, which lives above this layer (script/). A build
// is handed one; without one a LUA block is kept as text and no state is made.
#pragma once

#include <string>

class ModelLuaHost {
 public:
  virtual ~ModelLuaHost() = default;

  // A build starts: the model's Lua state, if any, is closed.
  virtual void Close() = 0;
  // The build read a LUA block: the model's state is made from it. False when the source does not run
  // (the host keeps its error for the HUD; the model still loads, without its script).
  virtual bool Create(const std::string& source) = 0;
};

// The host of reads that make no Lua state: nothing is closed, and a LUA block stays as text.
class NoModelLuaHost final : public ModelLuaHost {
 public:
  void Close() override {}
  bool Create(const std::string&) override { return true; }
};
