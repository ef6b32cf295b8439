# Sourced by the scripts that run test programs (test.sh, tools/tsan.sh): a home of the tests' own and,
# when asked, a virtual display. Both go when the sourcing script exits.
#   vantor_test_home            HOME, the XDG folders and TMPDIR in a fresh folder ($test_home)
#   vantor_start_display        Xvfb on a display it finds free, exported as DISPLAY; returns 1 with the
#                               server's messages when it does not come up

# The tests run in a home of their own (HOME, the XDG folders and the temporary folder), removed at the
# end: no test reads or writes the user's files, and nothing a test leaves behind (a program that a
# sanitizer ended skips its clean-up) outlives the run.
test_home=""
xvfb_pid=""
vantor_test_env_cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  [ -n "$test_home" ] && rm -rf "$test_home"
  return 0
}
trap vantor_test_env_cleanup EXIT

vantor_test_home() {
  test_home=$(mktemp -d "${TMPDIR:-/tmp}/vantor_test_home.XXXXXX")
  for folder in home config data cache state runtime tmp; do mkdir -p "$test_home/$folder"; done
  # Laid out as the system's folders are: other users may pass through to the temporary folder (tests
  # that act as another user reach files there), the runtime folder is the owner's alone.
  chmod 711 "$test_home"
  chmod 1777 "$test_home/tmp"
  chmod 700 "$test_home/runtime"
  export HOME="$test_home/home" XDG_CONFIG_HOME="$test_home/config" XDG_DATA_HOME="$test_home/data" \
    XDG_CACHE_HOME="$test_home/cache" XDG_STATE_HOME="$test_home/state" XDG_RUNTIME_DIR="$test_home/runtime" \
    TMPDIR="$test_home/tmp"
}

# Xvfb picks a free display itself and names it once it takes connections. Call after vantor_test_home.
# -noreset: by default the server resets when its last client leaves and, in doing so, drops every
# connection that is not yet set up; a program that connects just as a test's last xdotool call ends is
# then refused ("could not connect to display"), the more often the busier the machine.
vantor_start_display() {
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$test_home/display" 2>"$test_home/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 600); do
    grep -q '^[0-9][0-9]*$' "$test_home/display" 2>/dev/null && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  if ! grep -q '^[0-9][0-9]*$' "$test_home/display" || ! kill -0 "$xvfb_pid" 2>/dev/null; then
    echo "$(basename "$0"): the virtual display (Xvfb) did not start:" >&2
    tail -n 20 "$test_home/xvfb.log" >&2
    return 1
  fi
  export DISPLAY=":$(cat "$test_home/display")"
}
