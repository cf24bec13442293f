#!/usr/bin/env bash
# Kills the real program 1,000 times at random moments while it saves the game, and checks after each
# kill that the first slot on disk is whole: the earlier save or the new one, never a part. The program
# is the optimised build with the sample's packs, in a window of an Xvfb of its own, driven through
# its menus by injected keys as .ci/play_sample drives it. Builds what it needs first. Prints the kills
# made, how many fell inside a write, which save each left and the time a kill takes.
# Usage: tools/kill_saves.sh [kills]
set -euo pipefail
cd "$(dirname "$0")/.."
kills="${1:-1000}"

cmake --preset release >/dev/null
cmake --build --preset release -j "${VORAK_JOBS:-4}" --target velmora sample_packs app_tests >/dev/null

VELMORA_SAVE_KILLS="$kills" build/release/tests/app/app_tests --gtest_brief=1 \
    --gtest_filter='SampleKillTest.*'
