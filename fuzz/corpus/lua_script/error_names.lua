-- Argument errors of wrapped library functions, each caught.
local calls = {
  function() table.insert(nil, 1) end, function() table.insert({}, 1, 2, 3) end,
  function() table.concat({{}}) end, function() table.sort({3, 2, 1}, function() return true end) end,
  function() table.sort(nil) end, function() ('x'):rep() end, function() string.format('%d', 'x') end,
  function() unpack(nil) end, function() select(0) end, function() collectgarbage('x') end,
  function() coroutine.resume(1) end, function() coroutine.wrap(print) end, function() loadstring() end,
}
function OnFrame() for i, f in ipairs(calls) do out(i, select(2, pcall(f))) end end
