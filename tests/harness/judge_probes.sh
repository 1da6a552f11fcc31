#!/usr/bin/env bash
# Runs the probes (Probes.cpp, entries in PROBES/CTestTestfile.cmake) through CTest and the
# test runner as the real run does, in one side sandbox, and checks that CTest failed each
# program that did not run to its end, and that a test after a failed one found a clean
# sandbox: later in the same run, and in the next run. Then checks that every entry of the
# real run is judged so.
#   judge_probes.sh BUILD PROBES CTEST
set -uo pipefail
build=$1
probes=$2
ctest=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "judge_probes: $*"; failures=$((failures + 1)); }

# the side sandbox this run handed us, or one of our own (wine-0, stopped with the others)
id=0
if [ -n "${CTEST_RESOURCE_GROUP_0_SANDBOX:-}" ]; then
  id=${CTEST_RESOURCE_GROUP_0_SANDBOX#id:}
  id=${id%%,*}
fi
printf '{"version": {"major": 1, "minor": 0}, "local": [{"sandbox": [{"id": "%s", "slots": 1}]}]}\n' "$id" \
  >"$work/sandbox.json"

# run NAME [CTEST_OPTIONS...]: the probes' run; its output in $work/NAME.log
run() {
  local name=$1
  shift
  (cd "$probes" && "$ctest" --resource-spec-file "$work/sandbox.json" --output-on-failure "$@") \
    >"$work/$name.log" 2>&1
  sed 's/^/  | /' "$work/$name.log"
}

# expect RUN ENTRY Passed|Failed [TEXT]: how the entry ended in that run, and what its
# output said
expect() {
  local log="$work/$1.log" entry=$2 how=$3 text=${4:-}
  local line
  line=$(grep -E "Test +#[0-9]+: $entry \.+" "$log")
  case "$how" in
    Passed) [[ "$line" == *" Passed "* ]] || fail "$1: $entry did not pass: $line" ;;
    Failed) [[ "$line" == *"***Failed"* ]] || fail "$1: $entry was not failed: $line" ;;
  esac
  if [ -n "$text" ] && ! grep -qF "$text" "$log"; then fail "$1: no \"$text\" for $entry"; fi
}

run first -j 1
expect first probe_passes Passed
expect first probe_leaves_key Failed "failed on purpose, the key left behind"
expect first probe_finds_no_key Passed
expect first probe_overflow Failed
expect first probe_early_exit Failed "without its closing line"
expect first probe_exit_after_line Failed "printed its closing line, then ended with 3"
expect first probe_child_line Failed
expect first probe_child_judged Passed
expect first probe_leaves_child Passed
expect first probe_killed_at_end Passed
expect first probe_half_ended Failed "its main thread ended while other threads of it went on waiting"
# the ending of each failed one is named
# (its output follows its line, up to the next entry's)
for entry in probe_overflow probe_early_exit probe_child_line; do
  awk -v entry="$entry" '$0 ~ /Test +#[0-9]+: / { mine = ($0 ~ ("Test +#[0-9]+: " entry " ")) } mine' \
    "$work/first.log" | grep -q "without its closing line" || fail "first: $entry's end is not named"
done

# the child it left is named and ended (a passed entry's output shows only with -V)
run linger -V -R '^probe_leaves_child$'
expect linger probe_leaves_child Passed "left running after the program ended, ended now"

# the key left by a failed test, then the same test unchanged in the next run
run leave -R '^probe_leaves_key$'
expect leave probe_leaves_key Failed
run again -R '^probe_finds_no_key$'
expect again probe_finds_no_key Passed

# every entry of the real run goes through the runner, but the compiler's refusal, whose pass
# is the very error it must print
(cd "$build" && "$ctest" --show-only=json-v1) >"$work/entries.json" 2>/dev/null
python3 - "$work/entries.json" <<'PY' || failures=$((failures + 1))
import json, sys
tests = json.load(open(sys.argv[1]))['tests']
refusal = {'platform_cstring_varargs_refused'}
bad = []
for test in tests:
    command = test.get('command') or []
    judged = bool(command) and (command[0].endswith('/scripts/ran-to-end') or
                                (command[0].endswith('/scripts/wine-sandbox') and command[1:2] == ['test']))
    if not judged and test['name'] not in refusal:
        bad.append(test['name'])
for name in bad:
    print('judge_probes: %s is not judged by its end: %s' % (name, ' '.join(
        next(t for t in tests if t['name'] == name).get('command') or [])))
if len(tests) < 10:
    print('judge_probes: only %d entries listed' % len(tests))
    sys.exit(1)
sys.exit(1 if bad else 0)
PY

[ "$failures" -eq 0 ] || { echo "judge_probes: $failures check(s) failed"; exit 1; }
echo "hk-test-end ${HK_TEST_END:-}: the probes were judged as they ended"
