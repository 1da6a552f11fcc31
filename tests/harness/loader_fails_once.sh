#!/usr/bin/env bash
# Runs a Wine command whose first start, in the state folder the harness's check made
# (HK_PROBE_STATE), has Wine's loader fail before the program runs, as it fails by chance:
# the shared user data's address taken (take_shared_user_data.c, preloaded). Every later
# start runs as it is.
#   loader_fails_once.sh TAKER COMMAND [ARGS...]
set -u
taker=$1
shift
state=${HK_PROBE_STATE:?the state folder of the harness check}
if mkdir "$state/loader_fails_once" 2>/dev/null; then
  export LD_PRELOAD="$taker"
fi
exec "$@"
