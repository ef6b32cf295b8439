local t = {}
for k, v in string.gmatch("k=v, a=b; x = 1", "(%w+)%s*=%s*(%w+)") do t[k] = v end
out(0, string.gsub("THE (quick) fox", "%f[%a]%a+", {THE = "the", fox = false}))
out(1, string.find("f(a(b)c)d", "%b()"), string.match("hello", "()ll()"))
out(2, pcall(string.find, "abc", "[a"), pcall(string.find, "abc", "%f"), pcall(string.match, "abc", "(()"))
out(3, pcall(string.gsub, "abc", "%w", "%2"), pcall(string.gsub, "abc", "%w", {a = {}}), ("x"):gsub("x", "%"))
out(4, string.find("a.b", ".", 1, true), string.find("hello", "l", -2), string.gsub("abc", "", "-"))
for w in string.gfind("^a^b", "^%a") do out(5, w) end
function OnFrame()
  string.find(("a"):rep(1e6), "[" .. ("b"):rep(4000) .. "a]*c")
end
