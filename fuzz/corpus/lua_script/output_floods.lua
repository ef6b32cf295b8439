-- print, out and lines in loops.
function OnFrame()
  local s = ('x'):rep(100)
  for i = 1, 100000 do print(s, i, nil, true) end
  print(setmetatable({}, {__tostring = function() return {} end}))
end
function OnMode() while true do _LINE3D(1, 2, 3) _LINE2D(0.5, 0.5) out(1, 'a', 2, nil) end end
function OnInit() while true do _RELOAD() _RESET(0) _SAVE('fuzz.txt') _LOADLAND('none.x') _ADDBALL(1, 0, 0, 0, 1) end end
