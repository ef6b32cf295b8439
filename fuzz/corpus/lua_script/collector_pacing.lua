-- The collector's pacing set to its worst, then allocations.
heap = {}
for i = 1, 20000 do heap[i] = {} end
print(collectgarbage('setpause', 0), collectgarbage('setstepmul', 1e9), collectgarbage('setpause', 0 / 0))
print(collectgarbage('count'), collectgarbage('step', 1e9), collectgarbage('stop'), collectgarbage('restart'))
function OnFrame() while true do local t = {} end end
function OnReset() collectgarbage('bogus') end
