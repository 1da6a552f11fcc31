#!/usr/bin/env bash
# A probe that ends the wrong way at its first start and passes at every later one, for the
# rules of the runners that give a second start or a second run. The first start of NAME in
# the state folder the harness's check made (HK_PROBE_STATE) ends HOW: silent (exit 3, having
# written nothing), fails (exit 1, said), hangs (sleeps past any time-out), loader-then-fails
# (the words of Wine's loader failing, as a child's would be, then a failure of its own, exit
# 1), loader-exit-2 (those words alone, but exit 2); always-hangs does so at every start, and
# passes never fails.
#   fails_first_start.sh NAME silent|fails|hangs|loader-then-fails|loader-exit-2|always-hangs|passes
set -u
name=$1
how=$2
state=${HK_PROBE_STATE:?the state folder of the harness check}
loader="err:virtual:virtual_alloc_first_teb wine: failed to map the shared user data: c0000018"
if [ "$how" = always-hangs ] || mkdir "$state/$name" 2>/dev/null; then
  case "$how" in
    silent) exit 3 ;;
    fails) echo "fails_first_start: $name fails at its first start"; exit 1 ;;
    hangs | always-hangs) exec sleep 600 ;;
    loader-then-fails)
      echo "$loader" >&2
      echo "fails_first_start: $name fails after a child's start failed"
      exit 1
      ;;
    loader-exit-2) echo "$loader" >&2; exit 2 ;;
    passes) ;;
    *) echo "fails_first_start: no such ending: $how"; exit 2 ;;
  esac
fi
echo "hk-test-end ${HK_TEST_END:-}: $name passed at a later start"
