#!/usr/bin/env bash
# Where the frame's time goes, from a sampling profile of the frame benchmark (release build): the
# samples of the engine's own code (the benchmark program, which links the engine statically) per
# frame, against the frame's wall time. Everything in the OpenGL driver, the C library, the kernel and
# the other libraries counts as outside. Usage: bench/app/profile_frame.sh [0 for the sample | 1 for
# the smallest tree | 2 for the sample with the screen effect's glow on] [seconds].
set -euo pipefail
cd "$(dirname "$0")/../.."
subject=${1:-0}
seconds=${2:-5}
bench=build/release/bench/app/app_frame_bench
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
frequency=2000
perf record -q -F "$frequency" -o "$data/perf.data" "$bench" --benchmark_filter="BM_Frame/$subject/" \
    --benchmark_min_time="$seconds" >"$data/out" 2>"$data/err"
frames=$(sed -n 's/^frames run: //p' "$data/err")
frame_ms=$(awk '/BM_Frame/ { print $2 }' "$data/out")
perf report -q -i "$data/perf.data" --no-children --sort dso -n --stdio -g none 2>/dev/null >"$data/dso"
own=$(awk '$3 == "app_frame_bench" { print $2 }' "$data/dso")
cat "$data/out" | grep BM_Frame
echo "samples by library (all threads, $frequency a second):"
head -8 "$data/dso"
awk -v own="${own:-0}" -v f="$frequency" -v n="$frames" -v ms="$frame_ms" 'BEGIN {
    per = own / f / n * 1000
    printf "engine code: %.4f ms of a %.3f ms frame (%.1f %%), over %d frames\n", per, ms, 100 * per / ms, n }'
