-- Number keys whose halves add to the same sum share one hash chain.
local function key(i) return 1 + (i * 2^32 + 2^31 - i) / 2^52 end
keys = {}
for i = 1, 4000 do keys[key(i)] = i end
local missing = key(4001)
function OnFrame()
  local n = 0
  while true do local found = keys[missing] n = n + 1 end
end
function OnInit() for k, v in pairs(keys) do local x = keys[k] end end
