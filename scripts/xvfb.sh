# Sourced: when no X display is set, starts a virtual one on a free number
# and exports DISPLAY; xvfb_pid names the server for the caller's clean-up.
# The display is taken once the server listens on it; a server that ends
# first lost the number to another one started at the same moment (its lock
# file goes to one of them), and the next number is tried.
if [ -z "${DISPLAY:-}" ]; then
  for n in $(seq 90 120); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    # Far longer than a server takes to start on a loaded machine.
    for _ in $(seq 600); do
      if [ -e "/tmp/.X11-unix/X$n" ] || ! kill -0 "$xvfb_pid" 2>/dev/null; then break; fi
      sleep 0.1
    done
    if kill -0 "$xvfb_pid" 2>/dev/null && [ -e "/tmp/.X11-unix/X$n" ]; then
      export DISPLAY=":$n"
      break
    fi
    kill "$xvfb_pid" 2>/dev/null
    unset xvfb_pid
  done
  [ -n "${DISPLAY:-}" ] || { echo "xvfb: no virtual X display could be started" >&2; exit 1; }
fi
