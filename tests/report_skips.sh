#!/usr/bin/env bash
# Prints every "skipped: ..." line that the tests of a ctest run wrote, once each, so that
# what a run did not try is plain at its end. With STRICT=1 (CI, where everything the tests
# need is installed first) any skip fails the run.
set -euo pipefail
log=${1:?usage: report_skips.sh BUILD_DIR/Testing/Temporary/LastTest.log}
skips=$(grep -oh 'skipped: .*' "$log" | sort -u || true)
if [ -z "$skips" ]; then
  echo "nothing skipped"
  exit 0
fi
echo "$skips"
echo "(./test-everything installs what the skipped tests need, then runs them all)"
if [ "${STRICT:-0}" = 1 ]; then
  echo "tests were skipped where nothing may be" >&2
  exit 1
fi
