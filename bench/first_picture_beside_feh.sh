#!/usr/bin/env bash
# The viewer beside feh on the same Xvfb screen (1920x1080, no window
# manager): time from start until a tiny picture (64x32, white) is on
# screen, and how often the program wakes while it then sits idle for 10 s.
# The turns alternate, RUNS of each (default 7); the medians are printed.
# The viewer starts as a returning user's would: a configuration folder
# that already holds its settings, so that no first-run step comes first.
#
#   bench/first_picture_beside_feh.sh [BUILD_DIR] [RUNS]
set -euo pipefail
build="$(cd "${1:-build}" && pwd)"
runs="${2:-7}"
command -v Xvfb >/dev/null || { echo "Xvfb is not installed" >&2; exit 77; }
command -v feh >/dev/null || { echo "feh is not installed" >&2; exit 77; }
command -v convert >/dev/null || { echo "ImageMagick is not installed" >&2; exit 77; }
[ -x "$build/bench/screen_watch" ] || { echo "$build/bench/screen_watch was not built" >&2; exit 77; }

work="$(mktemp -d)"
cleanup() {
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

exec 3<> <(:)
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb=$!
read -r -u 3 display
exec 3<&-
export DISPLAY=":$display" SDL_AUDIODRIVER=dummy

mkdir -p "$work/viewer" "$work/feh" "$work/config"
cp "$build/src/oculview" "$work/viewer/"
# One JPEG for both: the viewer reads it as a side-by-side pair.
convert -size 64x32 xc:white "$work/feh/tiny.jpg"
[ -s "$work/feh/tiny.jpg" ] || { echo "could not make the tiny picture" >&2; exit 1; }
cp "$work/feh/tiny.jpg" "$work/viewer/tiny.jps"

# The first run's set-up, once, outside the timed turns.
(cd "$work/viewer" && XDG_CONFIG_HOME="$work/config" OCULVIEW_DEVICE=sdl \
  "$build/bench/screen_watch" 900 500 120 80 0 ./oculview >/dev/null 2>&1) || true

# feh puts its window at the top left at the picture's size; the viewer
# shows the picture full screen, its middle at the screen's middle.
turn() {  # turn viewer|feh
  if [ "$1" = viewer ]; then
    (cd "$work/viewer" && XDG_CONFIG_HOME="$work/config" OCULVIEW_DEVICE=sdl \
      "$build/bench/screen_watch" 952 532 16 16 10 ./oculview 2>/dev/null)
  else
    (cd "$work/feh" && "$build/bench/screen_watch" 24 8 16 16 10 feh tiny.jpg 2>/dev/null)
  fi
}

: >"$work/viewer.txt"
: >"$work/feh.txt"
for i in $(seq "$runs"); do
  if [ $((i % 2)) = 1 ]; then order="viewer feh"; else order="feh viewer"; fi
  for who in $order; do turn "$who" >>"$work/$who.txt"; done
done

median() {  # median FILE COLUMN
  awk -v c="$2" '{print $c}' "$1" | sort -n | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'
}
for who in viewer feh; do
  printf '%-6s tiny picture on screen after %s ms (median of %s; %s), idle wake-ups over 10 s: %s (median; %s)\n' \
    "$who" "$(median "$work/$who.txt" 2)" "$runs" "$(awk '{printf "%s ", $2}' "$work/$who.txt")" \
    "$(median "$work/$who.txt" 4)" "$(awk '{printf "%s ", $4}' "$work/$who.txt")"
done
