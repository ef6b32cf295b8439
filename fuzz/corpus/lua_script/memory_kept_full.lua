hog = {}
pcall(function() local i = 0 while true do i = i + 1 hog[i] = string.rep("x", 1000) .. i end end)
setmetatable(_G, {__index = function(t, k) return k end})
function OnInit() SPEED = #hog end
function OnFrame() local t = {} for i = 1, 100 do t[i] = {} end out(0, SPEED) SPEED = nil end
function OnReset() hog = nil collectgarbage() end
