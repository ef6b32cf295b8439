-- Thousands of values passed on in every call.
local t = {}
for i = 1, 7990 do t[i] = i end
local function h(...) local first = ... end
local function pass(...) while true do h(...) end end
function OnFrame() pass(unpack(t)) end
function OnMode() local function count(...) return select('#', ...) end while true do count(unpack(t)) end end
