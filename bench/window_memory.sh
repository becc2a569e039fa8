#!/usr/bin/env bash
# Memory of the viewer in a real window (the sdl device on a 1920x1080 Xvfb
# screen, no window manager), read from /proc/PID/status one second after
# the picture is shown:
# - one 7168x2016 JPS: resident and peak size, with feh and nsxiv showing
#   the same file beside it where they are installed (three seconds after
#   they start); target: at or below feh's resident size;
# - a 1280x480 JPS shown after a 10000x5000 one (Page Down), against a fresh
#   viewer showing only the 1280x480 one: target within 16 MiB.
#
#   bench/window_memory.sh [BUILD_DIR]
set -euo pipefail
build="$(cd "${1:-build}" && pwd)"
command -v Xvfb >/dev/null || { echo "Xvfb is not installed" >&2; exit 77; }
command -v xdotool >/dev/null || { echo "xdotool is not installed" >&2; exit 77; }

work="$(mktemp -d)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

exec 3<> <(:)
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset >/dev/null 2>&1 &
pids+=($!)
read -r -u 3 display
exec 3<&-
export DISPLAY=":$display" SDL_AUDIODRIVER=dummy

picture() {  # picture WIDTH HEIGHT PATH: a photo-like JPEG
  "$build/bench/memory_bench" "--write-photo=$1x$2:$3"
}
mkdir -p "$work/one" "$work/big-then-small" "$work/small"
picture 7168 2016 "$work/one/photo.jps"
picture 10000 5000 "$work/big-then-small/a-big.jps"
picture 1280 480 "$work/big-then-small/b-small.jps"
cp "$work/big-then-small/b-small.jps" "$work/small/b-small.jps"

status() {  # status PID FIELD: the field in MiB
  awk -v f="$2:" '$1 == f { printf "%.1f", $2 / 1024 }' "/proc/$1/status"
}

presents() {
  local n
  n="$(grep -c '"present"' "$1" 2>/dev/null || true)"
  echo "${n:-0}"
}

# start FOLDER: the viewer of that folder, running, its first picture shown
start() {
  cp "$build/src/oculview" "$1/"
  OCULVIEW_DEVICE=sdl OCULVIEW_TRACE="$1/trace" "$1/oculview" 2>"$1/stderr" &
  viewer=$!
  pids+=("$viewer")
  wait_presents "$1" 1
}

wait_presents() {  # wait_presents FOLDER COUNT
  for _ in $(seq 300); do
    [ "$(presents "$1/trace")" -ge "$2" ] && return 0
    sleep 0.1
  done
  echo "the viewer in $1 showed no picture" >&2
  cat "$1/stderr" >&2
  exit 1
}

stop() {
  kill "$viewer" 2>/dev/null && wait "$viewer" 2>/dev/null || true
}

start "$work/one"
sleep 1
shown="$(status "$viewer" VmRSS)"
echo "one 7168x2016 JPS in a real window: $shown MiB resident, $(status "$viewer" VmHWM) MiB peak"
stop
feh=""
for other in feh nsxiv; do
  if command -v "$other" >/dev/null; then
    "$other" "$work/one/photo.jps" >/dev/null 2>&1 &
    pid=$!
    pids+=("$pid")
    sleep 3
    resident="$(status "$pid" VmRSS)"
    [ "$other" = feh ] && feh="$resident"
    echo "$other showing it: $resident MiB resident, $(status "$pid" VmHWM) MiB peak"
    kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true
  else
    echo "$other: not installed"
  fi
done
if [ -n "$feh" ]; then
  awk -v v="$shown" -v f="$feh" 'BEGIN {
    printf "the viewer against feh, one 7168x2016 JPS: %.1f against %.1f MiB, %s (target: at or below feh)\n", v, f, v <= f ? "met" : "missed" }'
fi

start "$work/big-then-small"
xdotool key Next
wait_presents "$work/big-then-small" 2
sleep 1
held="$(status "$viewer" VmRSS)"
peak="$(status "$viewer" VmHWM)"
stop
start "$work/small"
sleep 1
fresh="$(status "$viewer" VmRSS)"
stop
awk -v h="$held" -v f="$fresh" -v p="$peak" 'BEGIN {
  printf "a 1280x480 JPS after a 10000x5000 one, real window, 1 s after it is shown: %.1f MiB resident (peak %.1f); a fresh viewer showing it: %.1f MiB; %.1f MiB more (target within 16)\n", h, p, f, h - f }'
