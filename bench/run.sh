#!/usr/bin/env bash
# Times the converter on generated interchanges next to a copy baseline measured in the same
# run, and prints the results as Markdown tables.
#
#   bench/run.sh              normal inputs of 10k, 100k and 1M payments in both modes, then
#                             the adversarial inputs at the size of the 1M normal input
#   bench/run.sh --huge       one interchange of 1.5 GiB, converted once in each mode
#   bench/run.sh --instructions
#                             instructions per payment (callgrind) on the normal inputs and
#                             on the adversarial ones at the size of the largest normal one:
#                             counts that do not move with the load of the machine
#
# Settings: RUNS (runs per measurement, median kept; default 5), SIZES (payment counts;
# default "10000 100000 1000000"), TMPDIR (where the scratch folder goes).
#
# Baseline of a conversion: `cat input > /dev/null` plus writing as many bytes as the
# conversion wrote, to a file in the same scratch folder. Peak memory is the maximum
# resident set size that /usr/bin/time -v reports.
set -euo pipefail
cd "$(dirname "$0")/.."

runs="${RUNS:-5}"
sizes="${SIZES:-10000 100000 1000000}"
scratch="$(mktemp -d "${TMPDIR:-/tmp}/remitconv-bench.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT

cmake --preset bench >/dev/null
cmake --build --preset bench >/dev/null
generate=build-bench/bench/generate
converter=build-bench/remitconv

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# Median wall time in nanoseconds of running the arguments $runs times (the clock is read
# from bash itself, so that starting a timer costs nothing).
timed() {
  for _ in $(seq "$runs"); do
    local start="${EPOCHREALTIME/./}"
    "$@" >/dev/null 2>&1 || true
    local end="${EPOCHREALTIME/./}"
    echo $(((end - start) * 1000))
  done | median
}

convert() { "$converter" "$1" "$2" "$scratch/out.afb"; }

copy_baseline() {
  cat "$1" >/dev/null
  head -c "$2" /dev/zero >"$scratch/copy.out"
}

peak_kib() {
  /usr/bin/time -v "$@" 2>&1 >/dev/null | awk -F': ' '/Maximum resident set size/ { print $2 }'
}

seconds() { awk -v ns="$1" 'BEGIN { printf "%.3f", ns / 1e9 }'; }

mode_name() { if [ "$1" = 0 ]; then echo "0 (AFB 320)"; else echo "1 (AFB 160)"; fi; }

# One row: kind, payments, input file, mode.
measure() {
  local kind="$1" payments="$2" input="$3" mode="$4"
  local bytes out_bytes convert_ns copy_ns peak
  bytes="$(stat -c %s "$input")"
  convert "$mode" "$input" >/dev/null
  out_bytes="$(stat -c %s "$scratch/out.afb")"
  convert_ns="$(timed convert "$mode" "$input")"
  copy_ns="$(timed copy_baseline "$input" "$out_bytes")"
  peak="$(peak_kib "$converter" "$mode" "$input" "$scratch/out.afb")"
  awk -v kind="$kind" -v n="$payments" -v mode="$(mode_name "$mode")" -v b="$bytes" -v t="$convert_ns" \
      -v c="$copy_ns" -v peak="$peak" 'BEGIN {
    mb = b / 1e6
    printf "| %s | %s | %d | %.1f | %.3f | %.0f | %.2f | %.3f | %.2f | %.1f | %.1f |\n",
      kind, mode, n, mb, t / 1e9, mb / (t / 1e9),
      t / 1e3 / n, c / 1e9, t / c, peak / 1024, b / 1048576
  }'
  echo "$convert_ns" >"$scratch/last.ns"
}

header() {
  echo "| input | mode | payments | input MB | time s | MB/s | µs/payment | copy s | ratio to copy | peak MiB | input MiB |"
  echo "|---|---|---|---|---|---|---|---|---|---|---|"
}

payments_in() { sed -n 's/^\([0-9]*\) payments$/\1/p' "$1"; }

if [ "${1:-}" = "--huge" ]; then
  huge=$((3 * 512 * 1024 * 1024))
  "$generate" normal --bytes "$huge" >"$scratch/huge.edi" 2>"$scratch/huge.count"
  echo "Interchange of $(stat -c %s "$scratch/huge.edi") bytes, $(payments_in "$scratch/huge.count") payments; one run per mode."
  echo
  header
  runs=1
  for mode in 0 1; do
    measure huge "$(payments_in "$scratch/huge.count")" "$scratch/huge.edi" "$mode"
  done
  exit 0
fi

# Instructions the converter executes for one conversion, as callgrind counts them.
instructions() {
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$converter" "$1" "$2" \
    "$scratch/out.afb" 2>&1 >/dev/null | sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
}

# Calls ROW PAYMENTS INPUT MODE for each normal size and mode; leaves the size of the largest
# normal input in $largest_bytes.
each_normal() {
  local row="$1" n mode
  for n in $sizes; do
    "$generate" normal "$n" >"$scratch/normal-$n.edi" 2>/dev/null
    for mode in 0 1; do "$row" "$n" "$scratch/normal-$n.edi" "$mode"; done
    largest="$n"
  done
  largest_bytes="$(stat -c %s "$scratch/normal-$largest.edi")"
}

# Calls ROW KIND PAYMENTS INPUT MODE for each adversarial kind and mode, the inputs of the
# size of the largest normal one; the last column of these rows, MEASURE relative to normal,
# compares with it.
each_adversarial() {
  local row="$1" what="$2" measure="$3" kind mode
  echo
  echo "Adversarial interchanges of the size of the $largest-payment normal one; the last column"
  echo "is the $what relative to that normal input in the same mode:"
  echo
  local columns="| input | mode | payments | $measure | relative to normal |"
  echo "$columns"
  echo "$columns" | sed 's/[^|]\+/---/g'
  for kind in no-dtm noise full-width big-batch; do
    "$generate" "$kind" --bytes "$largest_bytes" >"$scratch/$kind.edi" 2>"$scratch/$kind.count"
    for mode in 0 1; do
      "$row" "$kind" "$(payments_in "$scratch/$kind.count")" "$scratch/$kind.edi" "$mode"
    done
    rm -f "$scratch/$kind.edi"
  done
}

normal_count_row() {
  local count
  count="$(instructions "$3" "$2")"
  echo "$count" >"$scratch/normal-$1-$3.count"
  awk -v n="$1" -v mode="$(mode_name "$3")" -v c="$count" 'BEGIN {
    printf "| normal | %s | %d | %.0f | %.0f |\n", mode, n, c, c / n
  }'
}

adversarial_count_row() {
  awk -v kind="$1" -v n="$2" -v mode="$(mode_name "$4")" -v c="$(instructions "$4" "$3")" \
      -v base="$(cat "$scratch/normal-$largest-$4.count")" 'BEGIN {
    printf "| %s | %s | %d | %.0f | %.2f |\n", kind, mode, n, c, c / base
  }'
}

normal_time_row() {
  measure normal "$1" "$2" "$3"
  cp "$scratch/last.ns" "$scratch/normal-$1-$3.ns"
}

adversarial_time_row() {
  awk -v kind="$1" -v n="$2" -v mode="$(mode_name "$4")" -v b="$(stat -c %s "$3")" \
      -v t="$(timed convert "$4" "$3")" -v base="$(cat "$scratch/normal-$largest-$4.ns")" 'BEGIN {
    printf "| %s | %s | %d | %.1f | %.3f | %.2f |\n", kind, mode, n, b / 1e6, t / 1e9, t / base
  }'
}

if [ "${1:-}" = "--instructions" ]; then
  echo "Instructions per payment (callgrind), normal interchanges:"
  echo
  echo "| input | mode | payments | instructions | per payment |"
  echo "|---|---|---|---|---|"
  each_normal normal_count_row
  each_adversarial adversarial_count_row count instructions
  exit 0
fi

echo "Normal interchanges ($runs runs each, median):"
echo
header
each_normal normal_time_row
each_adversarial adversarial_time_row time "input MB | time s"
