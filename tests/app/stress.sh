#!/usr/bin/env bash
# The whole program under 20,000 frames of random input, in the sanitized build: the stress test of
# the suite with its full count of frames. Run from the repository after `./test` has built it.
set -euo pipefail
cd "$(dirname "$0")/../.."
VORAK_STRESS_FRAMES=${VORAK_STRESS_FRAMES:-20000} build/debug/tests/app/app_tests \
    --gtest_filter='SampleStressTest.*'
