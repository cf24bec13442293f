#!/usr/bin/env bash
# The whole program under 100,000 frames of random input, in the sanitized build: the stress test of
# the suite with its full count of frames, then the damage sweep over every file of the sample in every
# way. Run from the repository after `./test` has built it. The sample plays half its frames in the
# courtyard and, after a change of level, half in the gatehouse. For the smallest tree and for each
# of the sample's locations it prints the heap at frame 1,000 and at the end, and the census of the
# blocks taken since frame 1,000 that are still alive: ours and the foreign libraries', by the stretch
# of frames they were taken in and by where (VORAK_STRESS_FRAMES=9000 for a shorter run).
set -euo pipefail
cd "$(dirname "$0")/../.."
VORAK_STRESS_FRAMES=${VORAK_STRESS_FRAMES:-100000} build/debug/tests/app/app_tests \
    --gtest_filter='SampleStressTest.*'
# Then every file of the sample removed and cut in every way, not only the first two of each kind.
VORAK_DAMAGE_EVERY=1 build/debug/tests/app/app_tests --gtest_filter='SampleDamageTest.*'
