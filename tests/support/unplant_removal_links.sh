#!/usr/bin/env bash
# Removes what plant_removal_links.sh made, links and target alike.
set -euo pipefail
drive_c="$1/wine/prefix/drive_c"
for user_dir in "$drive_c"/users/*/; do
  rm -rf "$user_dir/Temp/hk_removal_links"
done
rm -rf "$drive_c/hk-removal-victim"
# the closing line scripts/ran-to-end asks for
[ -z "${HK_TEST_END:-}" ] || echo "hk-test-end $HK_TEST_END: removed"
