#!/bin/sh
# scripts/run-tests.sh against a double of ctest that leaves the results of
# a run in which tests skipped in each way they do here: a script's exit 77
# after its "skipped: " line, an exit 77 without a word, GoogleTest's
# GTEST_SKIP; beside a test that passed.
#   run_tests_test.sh <checkout>
# The last line is "N passed, N failed"; the exit code is 0 when none failed.
set -u
script="$1/scripts/run-tests.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/build/release/Testing"

# As CTest 3.25 writes them (--output-junit).
cat >"$work/skips.xml" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<testsuite name="(empty)"
	tests="4"
	failures="0"
	disabled="0"
	skipped="3"
	hostname=""
	time="0"
	timestamp="2026-12-12T17:13:44"
	>
	<testcase name="clients.node" classname="clients.node" time="0.00344723" status="notrun">
		<skipped message="SKIP_RETURN_CODE=77"/>
		<system-out>npm ERR! network
skipped: npm ci could not install the client libraries (offline?)
</system-out>
	</testcase>
	<testcase name="clients.quiet" classname="clients.quiet" time="0.00273706" status="notrun">
		<skipped message="SKIP_RETURN_CODE=77"/>
		<system-out></system-out>
	</testcase>
	<testcase name="Lexer.Numbers" classname="Lexer.Numbers" time="0.00218398" status="run">
		<system-out>[ RUN      ] Lexer.Numbers
skipped: not a skip, the test passed
[       OK ] Lexer.Numbers
</system-out>
	</testcase>
	<testcase name="TextSync.FastRoad" classname="TextSync.FastRoad" time="0.00294429" status="notrun">
		<skipped message="SKIP_REGULAR_EXPRESSION_MATCHED"/>
		<system-out>Running main()
[ RUN      ] TextSync.FastRoad
/src/tests/lsp/text_sync_test.cpp:132: Skipped
no fast road &lt;without&gt; simdjson &amp; co

[  SKIPPED ] TextSync.FastRoad (0 ms)
</system-out>
	</testcase>
</testsuite>
EOF
cat >"$work/passed.xml" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<testsuite name="(empty)" tests="1" failures="0" disabled="0" skipped="0" hostname="" time="0">
	<testcase name="Lexer.Numbers" classname="Lexer.Numbers" time="0.00218398" status="run">
		<system-out>[ RUN      ] Lexer.Numbers
[       OK ] Lexer.Numbers
</system-out>
	</testcase>
</testsuite>
EOF

# ctest --preset <preset> --output-junit <file>: writes RESULTS there, if any.
cat >"$work/bin/ctest" <<'EOF'
#!/bin/sh
[ "$1 $2 $3" = "--preset release --output-junit" ] || { echo "ctest double: unexpected $*"; exit 99; }
[ -n "$RESULTS" ] && cp "$RESULTS" "$4"
echo "(ctest's own report)"
exit "$STATUS"
EOF
chmod +x "$work/bin/ctest"

passed=0
failed=0
# One case: the results ctest leaves (a file, or none), its exit code, CI;
# then the exit code and the whole output expected.
check() {
  name=$1 results=$2 ctest_status=$3 ci=$4 want_status=$5 want=$6
  (cd "$work" && PATH="$work/bin:$PATH" RESULTS="$results" STATUS=$ctest_status CI=$ci sh "$script" release) \
    >"$work/out" 2>&1
  status=$?
  got=$(cat "$work/out")
  if [ "$status" = "$want_status" ] && [ "$got" = "$want" ]; then
    passed=$((passed + 1))
    echo "ok      $name"
  else
    failed=$((failed + 1))
    echo "FAILED  $name: exit code $status (expected $want_status); output:"
    sed 's/^/        | /' "$work/out"
    echo "        expected:"
    echo "$want" | sed 's/^/        | /'
  fi
}

report="(ctest's own report)"
check "a user's run names each skip and its reason, and passes" "$work/skips.xml" 0 "" 0 "$report

Skipped clients.node: npm ci could not install the client libraries (offline?)
Skipped clients.quiet: SKIP_RETURN_CODE=77
Skipped TextSync.FastRoad: no fast road <without> simdjson & co"
check "in CI a skip fails the run, named with its reason" "$work/skips.xml" 0 true 1 "$report

FAILED  clients.node was skipped: npm ci could not install the client libraries (offline?)
FAILED  clients.quiet was skipped: SKIP_RETURN_CODE=77
FAILED  TextSync.FastRoad was skipped: no fast road <without> simdjson & co
With CI=true a skipped test fails the run."
check "in CI a failure's own exit code stays" "$work/skips.xml" 8 true 8 "$report

FAILED  clients.node was skipped: npm ci could not install the client libraries (offline?)
FAILED  clients.quiet was skipped: SKIP_RETURN_CODE=77
FAILED  TextSync.FastRoad was skipped: no fast road <without> simdjson & co
With CI=true a skipped test fails the run."
check "a user's failed run keeps ctest's exit code" "$work/skips.xml" 8 "" 8 "$report

Skipped clients.node: npm ci could not install the client libraries (offline?)
Skipped clients.quiet: SKIP_RETURN_CODE=77
Skipped TextSync.FastRoad: no fast road <without> simdjson & co"
# After a run with skips, so that its results cannot stand in for none.
check "no results written: ctest's exit code alone" "" 8 true 8 "$report"
check "in CI, no skip: ctest's report alone" "$work/passed.xml" 0 true 0 "$report"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
