local co = coroutine.create(function(a) while true do a = coroutine.yield(a + 1) end end)
function OnFrame()
  local ok, v = coroutine.resume(co, SPEED)
  SPEED = v
  local w = coroutine.wrap(function() while true do end end)
  pcall(w)
end
