function OnInit() local t = {} for i = 1, 200000 do t[i] = (i * 7919) % 200000 end while true do table.sort(t) end end
function OnReset() local t = {} while true do table.insert(t, 1, 1) end end
function OnFrame() local t = {} for i = 1, 100000 do t[i] = i end while true do table.remove(t, 1) t[#t + 1] = table.concat(t, ",", 1, 10) end end
function OnMode() local t = {1, 2, 3} table.foreach(t, print) table.foreachi(t, type) return table.maxn(t) end
