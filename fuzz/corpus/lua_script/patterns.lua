local s = string.rep("a", 100)
string.find(s, string.rep("a?", 5000))
string.gsub(s, "(a)(a)", "%2%1")
for k, v in string.gmatch("x=1, y=2", "(%w+)=(%w+)") do out(0, k, v) end
string.match("[[x]]", "%b[]")
function OnFrame() error({}) end
function OnInit() error(nil) end
function OnReset() error(42, 0) end
