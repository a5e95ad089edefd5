#!/usr/bin/env bash
# Start-up and peak memory of the whole program, as a player starts it: each command runs RUNS
# times on a fresh data folder, and the medians of wall time, user CPU and peak resident size
# (GNU time's maximum RSS) are printed in MiB.
#
#   bench/first_frame.sh [build dir, default build/rel] [runs, default 5]
#
# "first frame": start to the first drawn frame, then exit (--frames 1 --screenshot).
# "10 frames": the same with ten frames (a window paces them at 60 a second).
# "autoplay 10": the bot plays ten levels headless (draws nothing).
# Window runs use SDL's off-screen video driver, so they need no display.
set -euo pipefail
build=${1:-build/rel}
runs=${2:-5}
bin="$build/gridlegion"
[ -x "$bin" ] || { echo "first_frame.sh: no $bin (build Release first: scripts/build-release.sh)" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "first_frame.sh: needs GNU time (/usr/bin/time)" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

median() { sort -n | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

measure() {
  local name=$1; shift
  : >"$work/times"
  for ((i = 0; i < runs; ++i)); do
    rm -rf "$work/data"
    env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy /usr/bin/time -f "%e %U %M" -o "$work/t" \
      "$bin" --data-dir "$work/data" "$@" >/dev/null 2>&1 || { echo "$name: the run failed" >&2; exit 1; }
    cat "$work/t" >>"$work/times"
  done
  local wall user rss
  wall=$(awk '{print $1}' "$work/times" | median)
  user=$(awk '{print $2}' "$work/times" | median)
  rss=$(awk '{print $3}' "$work/times" | median)
  printf '%-28s wall %5.2f s  user %5.2f s  peak RSS %6.1f MiB\n' "$name" "$wall" "$user" "$(awk -v r="$rss" 'BEGIN {print r / 1024}')"
}

echo "$(date +%F) nproc $(nproc) load $(cut -d' ' -f1-3 /proc/loadavg) runs $runs"
measure "headless first frame" --headless --frames 1 --screenshot "$work/shot.png"
measure "headless 10 frames" --headless --frames 10 --screenshot "$work/shot.png"
measure "headless autoplay 10" --headless --autoplay --levels 10 --skip-tutorial
measure "window first frame" --frames 1 --screenshot "$work/shot.png"
measure "window 10 frames" --frames 10 --screenshot "$work/shot.png"
