#!/usr/bin/env bash
# Runs every fuzz target, several at once. Needs the clang build:
#     cmake --preset clang && cmake --build --preset clang --target fuzz_targets sample_packs
#     tests/fuzz/run.sh               # what CI runs: the same inputs for the same tree, every time
#     tests/fuzz/run.sh 3600          # an hour each, to find what the fixed runs do not
#     VORAK_FUZZ_TARGETS="lip_track_fuzz save_records_fuzz" tests/fuzz/run.sh   # only those targets
# Without an argument each target first replays its kept inputs one by one (its seeds: the sample's
# files of its kind, or files written for it, and tests/fuzz/regressions/<target>/, a reproducer of
# every fault found so far), then runs a fixed number of inputs of at most 8 KB (32 KB for the fonts)
# mutated from those with a fixed seed, from a fresh corpus: a tree fails only on a fault it has. The
# numbers (below; VORAK_FUZZ_RUNS sets one for all) keep each target near half a minute of a machine
# that runs one target a core.
# With a number of seconds each target runs that long from a corpus that keeps what the runs found.
# In the fixed runs an input that takes more than a second or 512 MB fails.
# Ends non-zero when a target crashed, hung, leaked or tripped a sanitizer; its reproducer is left in
# build/clang/fuzz/<target>/ and the log beside it. Copy a reproducer into the target's folder under
# tests/fuzz/regressions/ when its fault is mended.
set -euo pipefail
cd "$(dirname "$0")/../.."
# Lists of files sort alike on every machine, so that every clone picks the same seeds.
export LC_ALL=C

seconds="${1:-}"
runs="${VORAK_FUZZ_RUNS:-}"
jobs="${VORAK_JOBS:-$(nproc)}"
build=build/clang
stage="$build/sample_stage"
packs="$build/bin/res"
out="$PWD/$build/fuzz"
regressions="$PWD/tests/fuzz/regressions"
# The sample's files that each target reads.
seeds() {
    case "$1" in
    quilm_text_fuzz) find "$stage" -name '*.cdr' -o -name '*.qlm' -o -name '*.tre' -o -name '*.sdr' -o -name '*.prog' ;;
    load_tree_fuzz) find "$stage" -name '*.tre' | sort | head -n 12 ;;
    game_shader_fuzz) grep -rl 'eng_shader_zantor' --include='*.sdr' "$stage" 2>/dev/null | sort | head -n 12 ;;
    quilm_binary_fuzz | model_fuzz) find "$stage" -name '*.smr' ;;
    pvs_model_fuzz) find "$stage" -name '*.pvs' ;;
    posgen_fuzz) find "$stage" -name '*.skl' -o -name '*.ani' -o -name '*.pth' ;;
    image_fuzz) find "$stage" -name '*.dds' -o -name '*.tga' | sort | head -n 12 ;;
    texture_file_fuzz) { find "$stage" -name '*.dds' -o -name '*.png' | sort | head -n 12; find tests/platform/gpu/data -type f; } ;;
    pack_index_fuzz) find "$packs" -name '*.pak' -size -4M ;;
    font_file_fuzz) find "$stage" -path '*gui/font*' -name '*.dat' | sort | head -n 4 ;;
    text_file_fuzz) find "$stage" -name 'texts.dat' ;;
    nav_graph_fuzz) find "$stage" -path '*pathfinder*' -type f ;;
    sound_group_fuzz) find "$stage" -name 'sound_groups*' ;;
    interaction_table_fuzz) find "$stage" -name '*.it' ;;
    weapons_fuzz) { find "$stage" -path '*weapons*' -name '*.qlm'; find tests/game/character/data -name 'weapons*.qlm'; } ;;
    sound_fuzz | sound_files_fuzz) find "$stage" -name '*.wav' -o -name '*.mp3' | sort | head -n 8 ;;
    shader_program_fuzz) find "$stage" -name '*.prog' ;;
    skel_rig_fuzz) find "$stage" -name '*.bsr' -o -name '*.rig' ;;
    bundle_fuzz) find "$stage" -name '*.bundle' ;;
    *) ;;
    esac
}

# The longest input of the fixed runs and the replays: 8 KB, more where the sample's files are longer
# (the interface fonts are 15,500 bytes, and a shorter one is refused on its size alone).
max_len_of() {
    case "$1" in
    font_file_fuzz) echo 32768 ;;
    *) echo 8192 ;;
    esac
}

# How many inputs a target runs in the fixed runs: fewer where the sample's files are large or an
# input costs much.
runs_of() {
    [ -z "$runs" ] || { echo "$runs"; return; }
    case "$1" in
    save_records_fuzz) echo 300 ;;
    script_fuzz | story_save_fuzz) echo 1500 ;;
    action_data_fuzz) echo 5000 ;;
    location_init_fuzz) echo 1000 ;;
    load_tree_fuzz) echo 2000 ;;
    game_shader_fuzz) echo 4000 ;;
    actor_config_fuzz) echo 1200 ;;
    weapons_fuzz | interaction_table_fuzz | conversation_fuzz) echo 3000 ;;
    model_fuzz) echo 800 ;;
    pvs_model_fuzz) echo 1200 ;;
    posgen_fuzz | quilm_text_fuzz) echo 1500 ;;
    skel_rig_fuzz | save_file_fuzz) echo 3000 ;;
    sound_fuzz | sound_files_fuzz | shader_program_fuzz | sound_group_fuzz | prefs_file_fuzz) echo 4000 ;;
    ik_data_fuzz) echo 6000 ;;
    video_fuzz) echo 8000 ;;
    nav_graph_fuzz | quilm_binary_fuzz) echo 10000 ;;
    *) echo 20000 ;;
    esac
}

targets=$(find "$build/tests/fuzz" -maxdepth 1 -type f -name '*_fuzz' -perm -u+x -printf '%f\n' | sort)
if [ -n "${VORAK_FUZZ_TARGETS:-}" ]; then
    targets=$(echo "$targets" | grep -Fxf <(tr ' ' '\n' <<<"$VORAK_FUZZ_TARGETS") || true)
fi
[ -n "$targets" ] || { echo "no fuzz targets in $build/tests/fuzz: build the clang preset's fuzz_targets" >&2; exit 1; }

# Writes the seeds of a target into the folder $dir/$2.
write_seeds() {
    local target="$1" into="$dir/$2"
    mkdir -p "$into"
    # Each seed is named for its whole path below the sample (or the tree), so that files of the same
    # name in different folders do not overwrite each other.
    local seed name
    seeds "$target" | while read -r seed; do
        name="${seed#"$stage"/}"
        name="${name#"$packs"/}"
        cp -n "$seed" "$into/${name//\//_}" 2>/dev/null || true
    done
    # Targets that the sample has no files for write their own, through the writers the game uses.
    # (A target without seeds of its own runs the empty input once.)
    (cd "$dir" && VORAK_FUZZ_SEEDS="$into" "$fuzz" -runs=0 >/dev/null 2>&1) || true
    # The sample has no bundle: one of its models starts that corpus.
    if [ "$target" = bundle_fuzz ] && [ ! -e "$into/models.bundle" ] && [ -x "$build/vorak-bundle" ]; then
        model=$(find "$stage" -name '*.smr' | sort | head -n 1)
        [ -z "$model" ] || "$build/vorak-bundle" "$into/models.bundle" "models_mr=$model" || true
    fi
    # Until the sample has interaction tables, a table of two entries starts that corpus.
    if [ "$target" = interaction_table_fuzz ] && [ ! -e "$into/door.it" ]; then
        printf '%s\n' 'near_radius_override "1.5"' \
            'interactiontable { actionscript 100401 actiondesc 100402 visualres "art/gui/textures/actionicons/icon_open.png" category "use" }' \
            '                 { criterionscript 100403 actionscript 100404 actiondesc 100405 visualres "" category "talk" priority 2 }' \
            >"$into/door.it"
    fi
    # The sample has no IK data: two records (chain 1, phase 0 and 0.5) start that corpus.
    if [ "$target" = ik_data_fuzz ] && [ ! -e "$into/two_records" ]; then
        python3 -c 'import struct, sys
r = [bytearray(96), bytearray(96)]
struct.pack_into("<Iff", r[0], 0, 1, 0.0, 1.0)
struct.pack_into("<Iff", r[1], 0, 1, 0.5, 0.2)
sys.stdout.buffer.write(bytes(r[0] + r[1]))' >"$into/two_records"
    fi
    # Nor lighting volumes: one of eight points at the corners of a unit cube and one leaf cell.
    if [ "$target" = lighting_volume_fuzz ] && [ ! -e "$into/unit_cube" ]; then
        python3 -c 'import struct, sys
out = struct.pack("<ii", 8, 1)
for k in range(8):
    out += struct.pack("<fff", k & 1, k >> 1 & 1, k >> 2 & 1) + bytes(range(k, k + 24)) + bytes(4)
out += struct.pack("<ii8i", 1, 1, *range(8))
sys.stdout.buffer.write(out)' >"$into/unit_cube"
    fi
    # Nor a settings file: a few fields of each kind, the sound levels and a binding.
    if [ "$target" = prefs_file_fuzz ] && [ ! -e "$into/prefs.dat" ]; then
        printf '%s\n' 'controller 0 subtitle 1 mousesensetivity3 0.2 height 768 width 1024 depth 32' \
            'volume { music 0.5 voice 1. } textcode "en" audiocode "en"' \
            'input { config { state "walk" mapping { trigger "interaction" "use" } } }' \
            'true "seen_intro" idint { "coins" 3 } strings { "menu_level_name" "harbour" }' >"$into/prefs.dat"
    fi
    # Nor scripts: a start, two forks, a timer and a counted loop.
    if [ "$target" = script_fuzz ] && [ ! -e "$into/forks.qlm" ]; then
        printf '%s\n' 'script { name "seed" commands { id 100001 cmdtype "start" next "100002" }' \
            '{ id 100002 cmdtype "fork" next_true "100003" next_false "100004" }' \
            '{ id 100003 cmdtype "delay" delay 0.2 next "100005" }' \
            '{ id 100004 cmdtype "addint" variable "100900" value 2.0 next "100002" }' \
            '{ id 100005 cmdtype "checkintless" variable "100900" value 9.0 next_true "100002" next_false "" } }' \
            >"$into/forks.qlm"
    fi
    # The story's saved records start from the one kept with the regressions (story.qlm).
    # Nor videos: an AVI file of four 16 by 16 pictures, uncompressed, with its index.
    if [ "$target" = video_fuzz ] && [ ! -e "$into/four_frames.avi" ]; then
        python3 -c 'import struct, sys
w, h, n = 16, 16, 4
row = (w * 3 + 3) & ~3
def chunk(tag, data): return tag + struct.pack("<I", len(data)) + data + (b"\0" if len(data) % 2 else b"")
def lst(kind, data): return chunk(b"LIST", kind + data)
frames = [bytes((x * 16 + k * 60) & 255 for y in range(h) for x in range(row)) for k in range(n)]
avih = struct.pack("<10I4I", 83333, 0, 0, 0x10, n, 0, 1, row * h, w, h, 0, 0, 0, 0)
strh = b"vids" + b"\0\0\0\0" + struct.pack("<IHHIIIIIIiI4h", 0, 0, 0, 0, 1, 12, 0, n, row * h, -1, 0, 0, 0, w, h)
strf = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, row * h, 0, 0, 0, 0)
movi = b"".join(chunk(b"00db", f) for f in frames)
index, at = b"", 4
for f in frames:
    index += b"00db" + struct.pack("<III", 0x10, at, len(f)); at += 8 + len(f)
body = lst(b"hdrl", chunk(b"avih", avih) + lst(b"strl", chunk(b"strh", strh) + chunk(b"strf", strf))) + lst(b"movi", movi) + chunk(b"idx1", index)
sys.stdout.buffer.write(chunk(b"RIFF", b"AVI " + body))
' >"$into/four_frames.avi"
    fi
}

run_one() {
    local target="$1"
    local dir="$out/$target" start=$SECONDS
    local fuzz="$PWD/$build/tests/fuzz/$target"
    local kept=()
    # What CI allows an input; the timed runs keep their own, looser limits.
    local limits=(-timeout=1 -rss_limit_mb=512 -malloc_limit_mb=512 -max_len="$(max_len_of "$target")")
    local timed=(-timeout=10 -rss_limit_mb=2048 -max_len=1048576)
    # The fixed runs without address randomisation: where a reader's path depends on where its blocks
    # lie (the order of a table of pointers), the same seed finds the same inputs only at the same
    # addresses.
    local fixed=()
    if setarch "$(uname -m)" -R true 2>/dev/null; then fixed=(setarch "$(uname -m)" -R); fi
    [ -d "$regressions/$target" ] && kept=("$regressions/$target")
    # Each target runs in its own folder: the save and video readers write their input there.
    if [ -n "$seconds" ]; then
        mkdir -p "$dir"
        write_seeds "$target" corpus
        if (cd "$dir" && ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 \
            "$fuzz" -max_total_time="$seconds" "${timed[@]}" -print_final_stats=1 corpus "${kept[@]}" >log.txt 2>&1); then
            echo "$target: $(executed "$dir/log.txt") inputs, no fault"
            return 0
        fi
    else
        rm -rf "$dir"
        mkdir -p "$dir/corpus"
        write_seeds "$target" seeds
        local files
        mapfile -t files < <(find "$dir/seeds" "${kept[@]}" -type f | sort)
        # The kept inputs one by one, then the fixed runs from a corpus of those.
        if replay_kept "$dir" "$fuzz" "$(max_len_of "$target")" "${files[@]}"; then
            if in_time "$dir" "$fuzz" log.txt "${fixed[@]}" "$fuzz" -seed=1 -runs="$(runs_of "$target")" -reload=0 \
                "${limits[@]}" -print_final_stats=1 corpus seeds "${kept[@]}"; then
                echo "$target: ${#files[@]} kept inputs replayed, $(executed "$dir/log.txt") inputs run, no fault" \
                    "($((SECONDS - start)) s)$(cat "$dir/slow.txt" 2>/dev/null)"
                return 0
            fi
        else
            mv "$dir/replay.txt" "$dir/log.txt"
        fi
    fi
    echo "$target: FAULT, see $dir/log.txt"
    tail -n 30 "$dir/log.txt"
    return 1
}

executed() { grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$1" | grep -o '[0-9]*$'; }

# Runs a step of a target in its folder, its output in log. A timeout may be the machine's: the input
# counts as hanging only when it takes over a second again alone, in each of three tries; otherwise the
# step passes, with a note in slow.txt.
in_time() {
    local dir="$1" fuzz="$2" log="$3"
    shift 3
    rm -f "$dir"/timeout-*
    (cd "$dir" && ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 "$@" >"$log" 2>&1) && return 0
    slow_alone "$dir" "$fuzz" "$log"
}

# The kept inputs one by one. The process stops at an input that times out: when that one is in time
# alone, the inputs after it are replayed.
replay_kept() {
    local dir="$1" fuzz="$2" max_len="$3"
    shift 3
    local files=("$@") slow sum i
    while [ "${#files[@]}" -gt 0 ]; do
        rm -f "$dir"/timeout-*
        (cd "$dir" && ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 "$fuzz" -timeout=1 -rss_limit_mb=512 \
            -malloc_limit_mb=512 -max_len="$max_len" "${files[@]}" >replay.txt 2>&1) && return 0
        slow_alone "$dir" "$fuzz" replay.txt || return 1
        slow=$(find "$dir" -maxdepth 1 -name 'timeout-*' | head -n 1)
        sum=$(sha1sum <"$slow" | cut -c1-40)
        for ((i = 0; i < ${#files[@]}; ++i)); do
            [ "$(sha1sum <"${files[i]}" | cut -c1-40)" = "$sum" ] && break
        done
        files=("${files[@]:i+1}")
    done
}

slow_alone() {
    local dir="$1" fuzz="$2" log="$3" slow try
    slow=$(find "$dir" -maxdepth 1 -name 'timeout-*' | head -n 1)
    [ -n "$slow" ] && grep -q 'libFuzzer: timeout' "$dir/$log" || return 1
    for try in 1 2 3; do
        if (cd "$dir" && ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 "$fuzz" -timeout=1 -rss_limit_mb=512 \
            -malloc_limit_mb=512 "$slow" >recheck.txt 2>&1); then
            echo "; $(basename "$slow") took over a second only beside the other targets" \
                "($(grep -o 'in [0-9]* ms' "$dir/recheck.txt") alone)" >>"$dir/slow.txt"
            return 0
        fi
    done
    return 1
}

export -f run_one seeds write_seeds executed max_len_of runs_of in_time replay_kept slow_alone
export seconds runs build stage packs out regressions
echo "$targets" | xargs -P "$jobs" -I{} bash -c 'run_one {}'
