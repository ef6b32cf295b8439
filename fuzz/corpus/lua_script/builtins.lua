function OnFrame()
  for i = -1, 3 do out(i, _X(i), _Y(i), _BYE(i), _SPLIT(i), _ANGLE(i), _EX(i), _RX(i, 0), _I(i, 1, 2)) end
  _MOVE3D(1, 2, 3) _LINE3D(4, 5, 6) _MOVE2D(0, 0) _LINE2D(1, 1) _SETCOLOR(0/0)
  SPEED = _KEY(0) + _ANALOG(2) + _HAT(0) + _RND() + _TICKS() + _SETTICKS(1e300) + _ZOOM(50)
  FREE = _OX(0) + _MOBJ(-1) + _IOBJ(0, 0, 0) + _CCD(63, 64) + _RED(1, 1) + _H(0) + _WEIGHT()
end
