#!/bin/sh
# Runs the tests of one preset (built in build/<preset>), then names each
# test that CTest skipped, with the reason the test gave, which CTest itself
# keeps only in its logs. With CI=true a skip fails the run: CI reaches
# everything the tests need, so a skip there hides a fault.
#   run-tests.sh <preset>
set -u
preset=$1
results="$(pwd)/build/$preset/Testing/results.xml"
rm -f "$results"
ctest --preset "$preset" --output-junit "$results"
status=$?
[ -f "$results" ] || exit "$status"

# "name<TAB>reason" for each skipped test. The reason is what a script
# printed after "skipped: ", or the message of GoogleTest's GTEST_SKIP (the
# line after "...: Skipped"), or else what CTest says of the skip.
skips=$(awk '
  function attribute(line, key) {
    if (!match(line, key "=\"[^\"]*\"")) return ""
    return substr(line, RSTART + length(key) + 2, RLENGTH - length(key) - 3)
  }
  function text(s) {
    gsub(/&lt;/, "<", s); gsub(/&gt;/, ">", s); gsub(/&quot;/, "\"", s); gsub(/&apos;/, "\047", s)
    gsub(/&amp;/, "\\&", s)
    return s
  }
  /<testcase / {
    name = text(attribute($0, "name")); skipped = $0 ~ /status="notrun"/
    reason = ""; message = ""; output = 0; next_line = 0
  }
  skipped && /<skipped / { message = text(attribute($0, "message")) }
  skipped && /<system-out>/ { output = 1; sub(/.*<system-out>/, "") }
  output {
    line = $0
    if (sub(/<\/system-out>.*/, "", line)) output = 0
    line = text(line)
    if (reason != "") next
    if (next_line && line != "") reason = line
    else if (line ~ /^skipped: /) reason = substr(line, 10)
    next_line = line ~ /: Skipped$/
  }
  skipped && /<\/testcase>/ { print name "\t" (reason != "" ? reason : message) }
' "$results")
[ -z "$skips" ] && exit "$status"

echo
if [ "${CI:-}" = true ]; then
  echo "$skips" | while IFS="$(printf '\t')" read -r name reason; do
    echo "FAILED  $name was skipped: $reason"
  done
  echo "With CI=true a skipped test fails the run."
  [ "$status" -ne 0 ] && exit "$status"
  exit 1
fi
echo "$skips" | while IFS="$(printf '\t')" read -r name reason; do
  echo "Skipped $name: $reason"
done
exit "$status"
