#!/usr/bin/env bash
# Times Corvane's two passes with the built encoder (build/Corvane/asapi.dll),
# run as the program runs them, against a fair single pass: the one ffmpeg run
# that the encoder itself plans for the same join of the original clips, with
# the same filters and encoder settings (recorded once, then timed as plain
# ffmpeg). The two alternate round by round; prints the medians of the wall
# and CPU ratios, the PSNR of the joined picture against the single pass for
# every piece, and the peak of the scratch space the two passes used.
#
# Usage: bench/encoder_bench.sh [long|short8|short2|matching ...]
#   ROUNDS=N (default 3), BUSY=1 (two busy processes beside it),
#   LONG_SECONDS=S (each of the long case's four clips, default 60)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
encoder="${ENCODER:-$here/build/Corvane/asapi.dll}"
[[ -x "$encoder" ]] || { echo "No encoder at $encoder; build first (./scripts/test)" >&2; exit 1; }
rounds=${ROUNDS:-3}
long_seconds=${LONG_SECONDS:-60}
cases=("$@")
[[ ${#cases[@]} -gt 0 ]] || cases=(long short8 short2 matching)

work="$(mktemp -d "${TMPDIR:-/tmp}/corvane-bench-XXXXXX")"
busy_pids=()
cleanup() {
    [[ ${#busy_pids[@]} -eq 0 ]] || kill "${busy_pids[@]}" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# The program's join options for the shipped AVI profile at 1000 kbit/s.
join_options=(-ovc lavc -lavcopts vcodec=mpeg4:vbitrate=1000:mbd=2:autoaspect
    -oac mp3lame -lameopts vbr=2:q=4 -channels 2 -vf scale=640:480 -srate 44100)

make_clip() { # name seconds size rate sample_rate(0: none) channels codec options...
    local name=$1 seconds=$2 size=$3 rate=$4 srate=$5 channels=$6 sound=()
    shift 6
    [[ -f "$work/$name" ]] && return
    [[ $srate == 0 ]] || sound=(-f lavfi -i "sine=frequency=440:sample_rate=$srate:duration=$seconds"
        -ac "$channels")
    ffmpeg -hide_banner -loglevel error -nostdin -y \
        -f lavfi -i "testsrc2=size=$size:rate=$rate:duration=$seconds,noise=alls=6:allf=t" \
        "${sound[@]}" "$@" "$work/$name"
}

# The four kinds people bring, in turn: prefix count seconds.
make_mixed() {
    local prefix=$1 count=$2 seconds=$3 i name
    clips=()
    for ((i = 0; i < count; i++)); do
        case $((i % 4)) in
        0) name="$prefix$i.avi"
           make_clip "$name" "$seconds" 320x240 25 44100 1 -c:v mpeg4 -q:v 4 -c:a libmp3lame ;;
        1) name="$prefix$i.mp4"
           make_clip "$name" "$seconds" 1280x720 30 48000 2 -c:v libx264 -preset veryfast \
               -pix_fmt yuv420p -c:a aac ;;
        2) name="$prefix$i.mpg"
           make_clip "$name" "$seconds" 640x360 25 0 2 -c:v mpeg2video -b:v 3000k -f mpeg ;;
        *) name="$prefix$i.wmv"
           make_clip "$name" "$seconds" 352x288 25 44100 2 -c:v wmv2 -b:v 800k -c:a wmav2 ;;
        esac
        clips+=("$work/$name")
        pieces+=("$seconds")
    done
}

make_case() {
    clips=() pieces=()
    case $1 in
    long) make_mixed long 4 "$long_seconds" ;;
    short8) make_mixed eight 8 15 ;;
    short2) make_mixed two 2 15 ;;
    matching)
        local i
        for i in 1 2; do
            make_clip "match$i.avi" 60 640x480 30 44100 2 -c:v mpeg4 -b:v 1000k -g 250 \
                -c:a libmp3lame -q:a 4
            clips+=("$work/match$i.avi")
            pieces+=(60)
        done ;;
    *) echo "Unknown case $1 (long, short8, short2, matching)" >&2; exit 2 ;;
    esac
}

# Corvane's two passes: one conversion per clip, told the join's options as
# the program tells them, then the join.
pipeline() {
    local intermediates=() i
    mkdir -p "$work/temp"
    for i in "${!clips[@]}"; do
        CORVANE_JOIN_OPTIONS="${join_options[*]}" "$encoder" "${clips[$i]}" \
            -o "$work/temp/$i.avi" -oac mp3lame -ovc lavc -ofps 30 -vf scale=640:480 >/dev/null
        intermediates+=("$work/temp/$i.avi")
    done
    "$encoder" "${intermediates[@]}" -o "$work/joined.avi" "${join_options[@]}" >/dev/null
    rm -rf "$work/temp"
}

# The encoder's own single-run plan for the original clips, written down by a
# stand-in ffmpeg first in PATH.
record_single() {
    mkdir -p "$work/recorder"
    cat >"$work/recorder/ffmpeg" <<EOF
#!/bin/sh
printf '%s\0' "\$@" > '$work/single.args'
exec /usr/bin/ffmpeg "\$@"
EOF
    chmod +x "$work/recorder/ffmpeg"
    PATH="$work/recorder:$PATH" CORVANE_ENCODER_PARTS=1 "$encoder" "${clips[@]}" \
        -o "$work/single.avi" "${join_options[@]}" -ofps 30 >/dev/null
    mapfile -d '' single_args <"$work/single.args"
}

single() { ffmpeg "${single_args[@]}" </dev/null >/dev/null; }

# Prints "wall cpu" in seconds for one run of a function; cpu counts the children.
measure() {
    local TIMEFORMAT='%R %U %S'
    { time "$1" 2>/dev/null; } 2>&1 | awk '{printf "%.2f %.2f\n", $1, $2 + $3}'
}

# The largest scratch space seen while a file exists: the temp folder's files
# and the unnamed scratch files that processes hold open in the work folder.
watch_scratch() {
    local peak=0 now
    while [[ -e "$work/watching" ]]; do
        # Files come and go while they are counted; what vanished counts nothing.
        # A scratch file open in several processes counts once.
        now=$({ du -sb "$work/temp" 2>/dev/null | awk '{print "folder", $1}' || true
                find /proc/[0-9]*/fd -lname "$work/*(deleted)" -exec stat -L -c '%d:%i %s' {} + \
                    2>/dev/null || true; } | awk '!seen[$1]++ {s += $2} END {print s + 0}')
        ((now > peak)) && peak=$now
        echo "$peak" >"$work/scratch.peak"
        sleep 0.1
    done
}

median() { printf '%s\n' "$@" | sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

# PSNR of the joined picture against the single pass, one figure per piece.
piece_psnr() {
    ffmpeg -hide_banner -loglevel error -i "$work/joined.avi" -i "$work/single.avi" \
        -lavfi "[0:v][1:v]psnr=stats_file='$work/psnr.log'" -f null - </dev/null
    awk -v lengths="${pieces[*]}" 'BEGIN { n = split(lengths, l, " "); end = 0
            for (i = 1; i <= n; i++) { end += int(l[i] * 30 + 0.5); last[i] = end } piece = 1 }
        { match($0, /mse_avg:[0-9.]+/); mse = substr($0, RSTART + 8, RLENGTH - 8)
          while (piece < n && NR > last[piece]) piece++
          sum[piece] += mse; count[piece]++ }
        END { for (i = 1; i <= n; i++) {
                m = count[i] ? sum[i] / count[i] : -1
                if (m < 0) value = "none"
                else if (m == 0) value = "100.0"
                else value = sprintf("%.1f", 10 * log(255 * 255 / m) / log(10))
                printf "%s%s", (i > 1 ? ", " : ""), value }
              printf " dB\n" }' "$work/psnr.log"
}

if [[ ${BUSY:-0} == 1 ]]; then
    yes >/dev/null & busy_pids+=($!)
    yes >/dev/null & busy_pids+=($!)
    echo "Two busy processes run beside the benchmark."
fi

for name in "${cases[@]}"; do
    make_case "$name"
    echo "== $name: ${#clips[@]} clips, $rounds alternated rounds"
    record_single
    wall_ratios=() cpu_ratios=() job_walls=() single_walls=()
    touch "$work/watching"
    watch_scratch &
    watcher=$!
    for ((round = 1; round <= rounds; round++)); do
        # Alternate which runs first, so neither always meets a warm machine.
        if ((round % 2)); then
            job=$(measure pipeline)
            one=$(measure single)
        else
            one=$(measure single)
            job=$(measure pipeline)
        fi
        read -r job_wall job_cpu <<<"$job"
        read -r one_wall one_cpu <<<"$one"
        echo "  round $round: two passes $job_wall s (CPU $job_cpu s), single pass $one_wall s (CPU $one_cpu s)"
        job_walls+=("$job_wall") single_walls+=("$one_wall")
        wall_ratios+=("$(awk "BEGIN{print $job_wall / $one_wall}")")
        cpu_ratios+=("$(awk "BEGIN{print $job_cpu / $one_cpu}")")
    done
    rm -f "$work/watching"
    wait "$watcher" || true
    printf '  medians: two passes %.2f s, single pass %.2f s\n' "$(median "${job_walls[@]}")" \
        "$(median "${single_walls[@]}")"
    printf '  ratio two passes / single pass: wall %.2f, CPU %.2f\n' \
        "$(median "${wall_ratios[@]}")" "$(median "${cpu_ratios[@]}")"
    echo "  PSNR against the single pass, piece by piece: $(piece_psnr)"
    printf '  scratch peak %.1f MB (output %.1f MB)\n' \
        "$(awk "BEGIN{print $(cat "$work/scratch.peak") / 1e6}")" \
        "$(awk "BEGIN{print $(stat -c %s "$work/joined.avi") / 1e6}")"
done
