function OnFrame(
  x = = 1
