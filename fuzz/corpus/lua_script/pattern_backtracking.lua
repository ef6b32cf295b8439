function OnFrame()
  string.find(("a"):rep(1000), ".-.-.-b")
end
function OnInit()
  string.find(("a"):rep(28), ("a?"):rep(28) .. ("a"):rep(28))
end
function OnReset()
  local s = ("a"):rep(600)
  while true do s:find(".-.-b") end
end
function OnMode()
  local ok = pcall(string.match, ("a"):rep(1e5), "(a*)%1b")
  FREE = 1
end
