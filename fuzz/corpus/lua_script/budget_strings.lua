function OnInit() local s = ('a'):rep(2^20) while true do s:upper() s:lower() s:reverse() string.format('%s%d', s, 1) s:sub(2) end end
function OnReset() local t = {} for i = 1, 7000 do t[i] = 65 end while true do select('#', unpack(t)) string.char(unpack(t)) (''):rep(10):byte(1, -1) end end
function OnFrame() local a = ('a'):rep(2^20) local b = ('a'):rep(2^20 - 1) .. 'b' while true do local x = a < b local y = a .. a tonumber(a) end end
function OnMode() local t = {} for i = 1, 20000 do t[i] = {} end while true do collectgarbage() collectgarbage('step') loadstring(('x = 1 '):rep(1000)) end end
