#!/usr/bin/env bash
# Times the converter against the I/O floor measured in the same rounds, counts its
# instructions per payment, and prints the results as Markdown tables.
#
#   bench/run.sh            normal interchanges of 100k and 1M payments in both modes, then
#                           the adversarial ones at the size of the largest normal one
#   bench/run.sh --huge     one interchange of 1.5 GiB, converted once in each mode
#   bench/run.sh --check    remitconv-check against the converter on the largest normal input
#   bench/run.sh --pain     remitconv-pain001 (both schemas) on the normal inputs, against the
#                           floor of the bytes it writes
#
# Settings: ROUNDS (timed rounds, at least 7; default 7), SIZES (payment counts of the
# normal inputs; default "100000 400000 1000000"), ADVERSARIAL_SIZE (the normal input whose
# size the adversarial ones take; default 400000), COUNT_SIZE (payments of the input whose
# instructions callgrind counts; default 100000), TMPDIR (where the scratch folder goes).
#
# AFB 320 numbers its records with six digits, so mode 0 converts at most 499,999 payments:
# larger inputs are timed in mode 1 only, and the adversarial inputs are no larger than the
# 400k-payment one, which every kind converts in full in both modes.
#
# The floor (bench/io_floor) reads the whole input into one fresh buffer and writes as many
# bytes as the conversion wrote, 1 MiB at a time; the mapped floor maps the input instead,
# the physical limit. Each round runs every conversion and both floors once, in shuffled
# order, each after an untimed `sync`; a conversion's ratio is the median over the rounds
# of its time over the floor's time in the same round.
set -euo pipefail
cd "$(dirname "$0")/.."

rounds="${ROUNDS:-7}"
sizes="${SIZES:-100000 400000 1000000}"
adversarial_size="${ADVERSARIAL_SIZE:-400000}"
mode0_limit=499999
count_size="${COUNT_SIZE:-100000}"
scratch="$(mktemp -d "${TMPDIR:-/tmp}/remitconv-bench.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT

cmake --preset bench >/dev/null
cmake --build --preset bench >/dev/null
generate=build-bench/bench/generate
floor=build-bench/bench/io_floor
writer_floor=build-bench/bench/xml_writer_floor
converter=build-bench/remitconv
checker=build-bench/remitconv-check
pain=build-bench/remitconv-pain001

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# Wall time in nanoseconds of one run of the arguments, after an untimed sync.
timed_once() {
  sync
  local start="${EPOCHREALTIME/./}"
  "$@" >/dev/null 2>&1 || true
  local end="${EPOCHREALTIME/./}"
  echo $(((end - start) * 1000))
}

peak_kib() {
  /usr/bin/time -v "$@" 2>&1 >/dev/null | awk -F': ' '/Maximum resident set size/ { print $2 }'
}

instructions() {
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
    sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
}

payments_in() { sed -n 's/^\([0-9]*\) payments$/\1/p' "$1"; }

mode_name() {
  case "$1" in
    0) echo "0 (AFB 320)" ;;
    pain09 | pain03) echo "pain.001.001.${1#pain}" ;;
    *) echo "1 (AFB 160)" ;;
  esac
}

# One conversion: MODE (0, 1, pain09 or pain03) INPUT OUTPUT.
convert_one() {
  case "$1" in
    pain09 | pain03) "$pain" --schema "${1#pain}" "$2" "$3" ;;
    *) "$converter" "$1" "$2" "$3" ;;
  esac
}

# Times every (input, mode) of the list in $scratch/cases (lines "NAME INPUT MODE") over the
# rounds; leaves $scratch/NAME-MODE.{convert,ratio,mapratio} with one value per round.
time_cases() {
  local round name input mode bytes job
  while read -r name input mode; do
    convert_one "$mode" "$input" "$scratch/out.afb" >/dev/null 2>&1 || true
    stat -c %s "$scratch/out.afb" >"$scratch/$name-$mode.bytes"
  done <"$scratch/cases"
  for round in $(seq "$rounds"); do
    : >"$scratch/jobs"
    while read -r name input mode; do
      for job in convert floor mapped; do echo "$job $name $input $mode" >>"$scratch/jobs"; done
      case "$mode" in pain*) echo "writer $name $input $mode" >>"$scratch/jobs" ;; esac
    done <"$scratch/cases"
    shuf "$scratch/jobs" | while read -r job name input mode; do
      bytes="$(cat "$scratch/$name-$mode.bytes")"
      case "$job" in
        convert) timed_once convert_one "$mode" "$input" "$scratch/out.afb" ;;
        floor) timed_once "$floor" "$input" "$scratch/out.afb" "$bytes" ;;
        mapped) timed_once "$floor" --map "$input" "$scratch/out.afb" "$bytes" ;;
        writer) timed_once "$writer_floor" "${name#normal-}" "$scratch/out.afb" ;;
      esac >"$scratch/$name-$mode.$job.$round"
    done
    while read -r name input mode; do
      local c f m
      c="$(cat "$scratch/$name-$mode.convert.$round")"
      f="$(cat "$scratch/$name-$mode.floor.$round")"
      m="$(cat "$scratch/$name-$mode.mapped.$round")"
      echo "$c" >>"$scratch/$name-$mode.convert"
      awk -v c="$c" -v f="$f" 'BEGIN { print c / f }' >>"$scratch/$name-$mode.ratio"
      awk -v c="$c" -v m="$m" 'BEGIN { print c / m }' >>"$scratch/$name-$mode.mapratio"
      if [ -f "$scratch/$name-$mode.writer.$round" ]; then
        awk -v c="$c" -v w="$(cat "$scratch/$name-$mode.writer.$round")" 'BEGIN { print c / w }' \
          >>"$scratch/$name-$mode.writerratio"
      fi
    done <"$scratch/cases"
  done
}

if [ "${1:-}" = "--huge" ]; then
  "$generate" normal --bytes $((3 * 512 * 1024 * 1024)) >"$scratch/huge.edi" 2>"$scratch/huge.count"
  echo "Interchange of $(stat -c %s "$scratch/huge.edi") bytes, $(payments_in "$scratch/huge.count") payments; one round."
  echo
  echo "| mode | time s | ratio to floor | peak MiB | input MiB |"
  echo "|---|---|---|---|---|"
  printf 'huge %s 0\nhuge %s 1\n' "$scratch/huge.edi" "$scratch/huge.edi" >"$scratch/cases"
  rounds=1
  time_cases
  for mode in 0 1; do
    awk -v mode="$(mode_name "$mode")" -v t="$(cat "$scratch/huge-$mode.convert")" \
        -v r="$(cat "$scratch/huge-$mode.ratio")" \
        -v peak="$(peak_kib "$converter" "$mode" "$scratch/huge.edi" "$scratch/out.afb")" \
        -v b="$(stat -c %s "$scratch/huge.edi")" 'BEGIN {
      printf "| %s | %.2f | %.2f | %.1f | %.1f |\n", mode, t / 1e9, r, peak / 1024, b / 1048576 }'
  done
  exit 0
fi

largest=0
for n in $sizes; do
  "$generate" normal "$n" >"$scratch/normal-$n.edi" 2>/dev/null
  largest="$n"
done
largest_bytes="$(stat -c %s "$scratch/normal-$largest.edi")"
if [ ! -f "$scratch/normal-$adversarial_size.edi" ]; then
  "$generate" normal "$adversarial_size" >"$scratch/normal-$adversarial_size.edi" 2>/dev/null
fi
adversarial_bytes="$(stat -c %s "$scratch/normal-$adversarial_size.edi")"
modes_for() { if [ "$1" -le "$mode0_limit" ]; then echo "0 1"; else echo 1; fi; }

if [ "${1:-}" = "--check" ]; then
  input="$scratch/normal-$largest.edi"
    echo "remitconv-check against the conversions it explains, $largest payments, $rounds rounds:"
  echo
  echo "| program | median s |"
  echo "|---|---|"
  for round in $(seq "$rounds"); do
        for job in check check-1 0 1; do echo "$job"; done | shuf | while read -r job; do
      case "$job" in
        check) timed_once "$checker" "$input" >>"$scratch/check.times" ;;
        check-1) timed_once "$checker" --mode 1 "$input" >>"$scratch/check-1.times" ;;
        *) timed_once "$converter" "$job" "$input" "$scratch/out.afb" >>"$scratch/convert-$job.times" ;;
      esac
    done
  done
  for what in check check-1 convert-0 convert-1; do
    median <"$scratch/$what.times" | awk -v w="$what" '{ printf "| %s | %.3f |\n", w, $1 / 1e9 }'
  done
  exit 0
fi

if [ "${1:-}" = "--pain" ]; then
  : >"$scratch/cases"
  for n in $sizes; do
    for schema in pain09 pain03; do echo "normal-$n $scratch/normal-$n.edi $schema" >>"$scratch/cases"; done
  done
  time_cases
  "$generate" normal "$count_size" >"$scratch/count-normal.edi" 2>"$scratch/count-normal.count"
  count_n="$(payments_in "$scratch/count-normal.count")"
  echo "remitconv-pain001 on normal interchanges ($rounds rounds, medians; the floor writes as many"
  echo "bytes as the pain.001 file; the writer floor is the program's XML writer alone writing as many"
  echo "credit transfers; instructions per payment at $count_size payments):"
  echo
  echo "| input | schema | payments | MB in | MB out | s | ratio to floor | ratio to writer floor | instructions/payment | writer floor instructions/payment | peak MiB | input MiB | output MiB |"
  echo "|---|---|---|---|---|---|---|---|---|---|---|---|---|"
  wi="$(instructions "$writer_floor" "$count_size" "$scratch/out.afb")"
  for schema in pain09 pain03; do
    i="$(instructions "$pain" --schema "${schema#pain}" "$scratch/count-normal.edi" "$scratch/out.afb")"
    for n in $sizes; do
      input="$scratch/normal-$n.edi"
      peak="$(peak_kib "$pain" --schema "${schema#pain}" "$input" "$scratch/out.afb")"
      awk -v schema="$(mode_name "$schema")" -v n="$n" -v b="$(stat -c %s "$input")" \
          -v o="$(cat "$scratch/normal-$n-$schema.bytes")" \
          -v t="$(median <"$scratch/normal-$n-$schema.convert")" \
          -v r="$(median <"$scratch/normal-$n-$schema.ratio")" -v i="$i" -v cn="$count_n" \
          -v w="$(median <"$scratch/normal-$n-$schema.writerratio")" -v wi="$wi" \
          -v peak="$peak" 'BEGIN {
        printf "| normal | %s | %d | %.1f | %.1f | %.3f | %.2f | %.2f | %.0f | %.0f | %.1f | %.1f | %.1f |\n",
          schema, n, b / 1e6, o / 1e6, t / 1e9, r, w, i / cn, wi / cn, peak / 1024, b / 1048576,
          o / 1048576 }'
    done
  done
  exit 0
fi

kinds="iban no-dtm noise full-width big-batch released dense"
: >"$scratch/cases"
for n in $sizes; do
  for mode in $(modes_for "$n"); do echo "normal-$n $scratch/normal-$n.edi $mode" >>"$scratch/cases"; done
done
for kind in $kinds; do
  "$generate" "$kind" --bytes "$adversarial_bytes" >"$scratch/$kind.edi" 2>"$scratch/$kind.count"
  for mode in 0 1; do echo "$kind $scratch/$kind.edi $mode" >>"$scratch/cases"; done
done
time_cases

# Instructions per payment, on inputs of COUNT_SIZE payments (adversarial ones of that size).
"$generate" normal "$count_size" >"$scratch/count-normal.edi" 2>"$scratch/count-normal.count"
count_bytes="$(stat -c %s "$scratch/count-normal.edi")"
for kind in $kinds; do
  "$generate" "$kind" --bytes "$count_bytes" >"$scratch/count-$kind.edi" 2>"$scratch/count-$kind.count"
done
for kind in normal $kinds; do
  for mode in 0 1; do
    instructions "$converter" "$mode" "$scratch/count-$kind.edi" "$scratch/out.afb" \
      >"$scratch/count-$kind-$mode.instructions"
  done
done

row() {  # NAME KIND PAYMENTS INPUT MODE
  local name="$1" kind="$2" n="$3" input="$4" mode="$5"
  local count_n
  count_n="$(payments_in "$scratch/count-$kind.count")"
  awk -v kind="$kind" -v n="$n" -v mode="$(mode_name "$mode")" -v b="$(stat -c %s "$input")" \
      -v t="$(median <"$scratch/$name-$mode.convert")" \
      -v r="$(median <"$scratch/$name-$mode.ratio")" \
      -v m="$(median <"$scratch/$name-$mode.mapratio")" \
      -v i="$(cat "$scratch/count-$kind-$mode.instructions")" -v cn="$count_n" \
      -v peak="$(peak_kib "$converter" "$mode" "$input" "$scratch/out.afb")" \
      -v cb="$(stat -c %s "$scratch/count-$kind.edi")" \
      -v ibase="${7:-0}" -v base="${6:-0}" 'BEGIN {
    mb = b / 1e6
    per_byte = t / b
    per_payment = cn > 0 ? sprintf("%.0f", i / cn) : "-"
    printf "| %s | %s | %d | %.1f | %.3f | %.0f | %.2f | %.2f | %s | %.1f | %.1f |", kind, mode,
      n, mb, t / 1e9, mb / (t / 1e9), r, m, per_payment, peak / 1024, b / 1048576
    if (base > 0) printf " %.2f | %.2f |", per_byte / base, (i / cb) / ibase
    printf "\n"
  }'
}

echo "Normal interchanges ($rounds rounds, medians; instructions per payment at $count_size payments):"
echo
echo "| input | mode | payments | MB | s | MB/s | ratio to floor | ratio to mapped floor | instructions/payment | peak MiB | input MiB |"
echo "|---|---|---|---|---|---|---|---|---|---|---|"
for n in $sizes; do
  for mode in $(modes_for "$n"); do row "normal-$n" normal "$n" "$scratch/normal-$n.edi" "$mode"; done
done
echo
echo "Adversarial interchanges of the size of the $adversarial_size-payment one; the last columns"
echo "are the time per input byte and the instructions per input byte (at the counted size)"
echo "relative to the normal input in the same mode:"
echo
echo "| input | mode | payments | MB | s | MB/s | ratio to floor | ratio to mapped floor | instructions/payment | peak MiB | input MiB | time per byte vs normal | instructions per byte vs normal |"
echo "|---|---|---|---|---|---|---|---|---|---|---|---|---|"
for kind in $kinds; do
  for mode in 0 1; do
        base="$(awk -v t="$(median <"$scratch/normal-$adversarial_size-$mode.convert")" \
      -v b="$adversarial_bytes" 'BEGIN { print t / b }')"
    ibase="$(awk -v i="$(cat "$scratch/count-normal-$mode.instructions")" -v b="$count_bytes" \
      'BEGIN { print i / b }')"
    row "$kind" "$kind" "$(payments_in "$scratch/$kind.count")" "$scratch/$kind.edi" "$mode" \
      "$base" "$ibase"
  done
done
