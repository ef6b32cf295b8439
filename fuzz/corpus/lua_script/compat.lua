local t = {}
table.setn(t, 4)
table.insert(t, 1)
collectgarbage(10)
for w in string.gfind("a b", "%a") do out(0, w) end
math.randomseed(3)
SPEED = math.mod(math.random(1, 9), 4) + table.getn(t)
function OnFrame() out(2, string.format("%5.1f", SPEED), tostring(nil)) end
