local probes = {dofile, loadfile, require, module, newproxy, io, os, debug, package, string.dump}
for i = 1, 10 do if probes[i] ~= nil then error("reachable " .. i) end end
local f = loadstring("\27Lua\81\0\1\4\8\4\8\0")
local g = load(function() return nil end)
setmetatable(_G, {__index = function() error("index") end, __newindex = function() error("newindex") end})
function OnFrame() SPEED = 3 end
