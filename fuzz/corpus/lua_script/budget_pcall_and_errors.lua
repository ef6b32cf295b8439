function OnInit() while true do pcall(table.sort, setmetatable({}, {__index = function() return ('a'):rep(1000) end})) end end
function OnReset() local s = ('\0'):rep(2^20) while true do pcall(function() return s < s end) end end
function OnFrame() error(('\255\128\0'):rep(200), 0) end
function OnMode() local co = coroutine.wrap(function() local a = ('a'):rep(2^20) while true do local x = a <= a end end) co() end
