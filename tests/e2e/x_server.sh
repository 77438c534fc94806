# Sourced by the run scripts that give a test an X server of its own.
# start_x_server ARGS...: starts Xvfb with ARGS on a display number it picks
# (logging to $work/xvfb.log) and exports DISPLAY once the server answers.
# stop_x_server: ends it and waits until it has gone.

x_server=""

stop_x_server() {
  if [ -n "$x_server" ]; then
    kill "$x_server" 2>/dev/null || true
    wait "$x_server" 2>/dev/null || true
    x_server=""
  fi
}

start_x_server() {
  local attempt
  for attempt in 1 2 3 4 5; do
    : >"$work/display"
    Xvfb -displayfd 3 "$@" 3>"$work/display" >"$work/xvfb.log" 2>&1 &
    x_server=$!
    for _ in $(seq 200); do
      [ -s "$work/display" ] && break
      kill -0 "$x_server" 2>/dev/null || break
      sleep 0.05
    done
    if [ -s "$work/display" ]; then
      export DISPLAY=":$(head -n1 "$work/display")"
      # A server that is ending while this one starts can take the socket of
      # the number it had with it: only a server that answers will do.
      for _ in $(seq 40); do
        xdpyinfo >/dev/null 2>&1 && return 0
        sleep 0.05
      done
    fi
    stop_x_server
  done
  echo "no X server would start:" >&2
  cat "$work/xvfb.log" >&2
  return 1
}
