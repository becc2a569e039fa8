#!/usr/bin/env bash
# The idle viewer on a real X screen: showing a picture, no slideshow, it
# should sleep until something happens. Starts Xvfb on a free display, runs
# the viewer there for 10 s after its first picture and prints the CPU time
# it used (utime + stime from /proc/PID/stat) as a share of one core; the
# target is under 1 %.
#
#   bench/sdl_idle_cpu.sh [BUILD_DIR] [SECONDS]
set -euo pipefail
build="${1:-build}"
seconds="${2:-10}"
command -v Xvfb >/dev/null || { echo "Xvfb is not installed" >&2; exit 77; }

work="$(mktemp -d)"
cleanup() {
  [ -n "${viewer:-}" ] && kill "$viewer" 2>/dev/null && wait "$viewer" 2>/dev/null || true
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

cp "$build/src/oculview" "$work/"
"$build/tools/samples/make_samples" "$work" >/dev/null

exec 3<> <(:)
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb=$!
read -r -u 3 display
exec 3<&-

DISPLAY=":$display" SDL_AUDIODRIVER=dummy OCULVIEW_DEVICE=sdl OCULVIEW_TRACE="$work/trace" \
  "$work/oculview" 2>"$work/stderr" &
viewer=$!
for _ in $(seq 100); do
  grep -q '"present"' "$work/trace" 2>/dev/null && break
  sleep 0.1
done
grep -q '"present"' "$work/trace" || { echo "the viewer showed no picture" >&2; cat "$work/stderr" >&2; exit 1; }
sleep 1  # let start-up work settle

ticks() { awk '{print $14 + $15}' "/proc/$viewer/stat"; }
hz="$(getconf CLK_TCK)"
before="$(ticks)"
start="$(date +%s.%N)"
sleep "$seconds"
after="$(ticks)"
end="$(date +%s.%N)"
awk -v t="$((after - before))" -v hz="$hz" -v s="$start" -v e="$end" 'BEGIN {
  wall = e - s; cpu = t / hz;
  printf "idle viewer on 1920x1080 Xvfb: %.3f s CPU in %.2f s wall = %.2f %% of one core (target < 1 %%)\n",
         cpu, wall, 100 * cpu / wall }'
