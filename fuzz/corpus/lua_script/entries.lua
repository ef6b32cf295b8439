n = 0
function OnInit() n = 0; SPEED = 1 end
function OnReset() SPEED = 0 end
function OnFrame() n = n + 1; SPEED = SPEED + n; FREE = "12"; out(0, "n=", n, nil, true, {}) end
function OnMode() out(1, "mode") end
