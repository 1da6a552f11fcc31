#!/usr/bin/env bash
# Runs the probes (Probes.cpp and the scripts beside it, entries in PROBES/CTestTestfile.cmake)
# through CTest and the test runner as the real run does, in one side sandbox, and checks that
# CTest failed each program that did not run to its end, passed those the runner's rules pass
# and said why, and that a test after a failed one found a clean sandbox: later in the same
# run, and in the next run. Then the time-out's second run (scripts/ctest-with-rerun) on the
# entries of RERUN/CTestTestfile.cmake, and that every entry of the real run is judged so.
#   judge_probes.sh BUILD PROBES CTEST RERUN
set -uo pipefail
build=$1
probes=$2
ctest=$3
rerun_probes=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "judge_probes: $*"; failures=$((failures + 1)); }
# what tells a probe's first start from its later ones
export HK_PROBE_STATE="$work/state"
mkdir "$HK_PROBE_STATE"
# a process that runs, not one ended and waiting for its parent to take its end
alive() { kill -0 "$1" 2>/dev/null && [ "$(awk '/^State:/ { print $2 }' "/proc/$1/status" 2>/dev/null)" != Z ]; }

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

# the probes passed with a word of why run apart below, their output shown
noted='^(probe_loader_once|probe_half_ended_at_end)$'
run first -j 1 -E "$noted"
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
# ended the wrong way once, but not as Wine's loader fails: never started again
expect first probe_once_silent Failed "before writing anything, and not as Wine's loader fails: not started again"
expect first probe_once_loader_then_fails Failed "fails after a child's start failed"
expect first probe_once_loader_exit_2 Failed "ended with 2 without its closing line"
if grep -q "probe_once_.*started once more" "$work/first.log"; then fail "first: a probe_once_ entry was started again"; fi
# the ending of each failed one is named
# (its output follows its line, up to the next entry's)
for entry in probe_overflow probe_early_exit probe_child_line; do
  awk -v entry="$entry" '$0 ~ /Test +#[0-9]+: / { mine = ($0 ~ ("Test +#[0-9]+: " entry " ")) } mine' \
    "$work/first.log" | grep -q "without its closing line" || fail "first: $entry's end is not named"
done

# Wine's loader failed once, then the program passed; left half-ended after its closing line
# (a passed entry's output shows only with -V)
run noted -V -R "$noted"
expect noted probe_loader_once Passed "Wine's loader failed before the program ran"
grep -q "failed to map the shared user data: " "$work/noted.log" || fail "noted: no message of Wine's loader"
expect noted probe_half_ended_at_end Passed "was left half-ended after its closing line: taken as ended with 0"

# the child it left is named and ended, and gone by its pid
run linger -V -R '^probe_leaves_child$'
expect linger probe_leaves_child Passed "left running after the program ended, ended now"
grep -q "ended now: [0-9]* .*Probe.DISABLED_Lingers" "$work/linger.log" || fail "linger: the child left is not named"
for pid in $(sed -nE 's/.*left running after the program ended, ended now: ([0-9]+).*/\1/p' "$work/linger.log"); do
  if alive "$pid"; then
    fail "linger: $pid, told ended, still runs: $(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null)"
    kill -KILL "$pid" 2>/dev/null
  fi
done

# the key left by a failed test, then the same test unchanged in the next run
run leave -R '^probe_leaves_key$'
expect leave probe_leaves_key Failed
run again -R '^probe_finds_no_key$'
expect again probe_finds_no_key Passed

# rerun NAME [CTEST_OPTIONS...]: the time-out's second run over the entries of RERUN
rerun() {
  local name=$1
  shift
  "$(dirname "$0")/../../scripts/ctest-with-rerun" "$rerun_probes" "$@" >"$work/$name.log" 2>&1
  echo $? >"$work/$name.rc"
  sed 's/^/  | /' "$work/$name.log"
}
# rerun_expect RUN passed|failed LAST_LINE [TEXT...]: how that run ended, its last line and
# what it said
rerun_expect() {
  local name=$1 how=$2 last=$3 rc text
  shift 3
  rc=$(cat "$work/$name.rc")
  case "$how" in
    passed) [ "$rc" -eq 0 ] || fail "$name: the run failed ($rc)" ;;
    failed) [ "$rc" -ne 0 ] || fail "$name: the run passed" ;;
  esac
  [ "$(tail -n 1 "$work/$name.log")" = "$last" ] || fail "$name: its last line is not \"$last\""
  for text in "$@"; do grep -qF -- "$text" "$work/$name.log" || fail "$name: no \"$text\""; done
}
rerun rerun_pass -R '^rerun_passes$'
rerun_expect rerun_pass passed "100% tests passed, 0 tests failed out of 1" \
  "ctest-with-rerun: passed only on a second run: none"
# a time-out once: passed, and named
rerun rerun_hang -R '^(rerun_passes|rerun_hangs_once)$'
rerun_expect rerun_hang passed "100% tests passed, 0 tests failed out of 2" \
  "ended by their time-out, run once more: rerun_hangs_once" \
  "ctest-with-rerun: passed only on a second run: rerun_hangs_once"
# any other failure once: failed, with no second run
rerun rerun_fail -R '^rerun_fails_once$'
rerun_expect rerun_fail failed "0% tests passed, 1 tests failed out of 1" \
  "failed, not by a time-out (no second run)" "ctest-with-rerun: passed only on a second run: none"
grep -q "run once more" "$work/rerun_fail.log" && fail "rerun_fail: an ordinary failure was run once more"
# a time-out at both runs: failed
rerun rerun_hang_again -R '^rerun_hangs_always$'
rerun_expect rerun_hang_again failed "0% tests passed, 1 tests failed out of 1" \
  "failed on their second run too" "ctest-with-rerun: passed only on a second run: none"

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
