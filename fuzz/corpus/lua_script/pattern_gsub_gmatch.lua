local s = ("a"):rep(1e5)
function OnFrame()
  s:gsub("a*a*a*a*a*b", "")
end
function OnInit()
  for w in s:gmatch("a*b") do out(0, w) end
end
function OnReset()
  string.gsub(s, "x*", ("%0"):rep(1e4))
end
function OnMode()
  for m in ("("):rep(1e4):gmatch("%b()") do end
  string.gsub(s, ".", function(c) return c:match(".-.-b") end)
end
