#!/usr/bin/env bash
# Kills a process 200 times at random moments while it saves the game, and checks after each kill that
# the save on disk is whole: the earlier one or the new one, never a part. Needs the debug build
# (cmake --preset debug, target game_world_tests). Usage: tools/kill_saves.sh [kills] [build dir]
set -euo pipefail
kills="${1:-200}"
build="${2:-build/debug}"
cd "$build/tests/game/world"
VELMORA_SAVE_KILLS="$kills" ./game_world_tests --gtest_brief=1 \
    --gtest_filter='SaveGameManagerTest.KilledAtAnyMomentOfSavingTheOldSaveOrTheNewOneIsWhole'
