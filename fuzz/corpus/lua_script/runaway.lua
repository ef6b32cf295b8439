function OnFrame() while true do end end
function OnInit() local t = {} while true do t[#t + 1] = string.rep("x", 1000) end end
function OnReset() local s = string.rep("ab", 2^31) end
function OnMode() pcall(function() while true do end end) while true do end end
