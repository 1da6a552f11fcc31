#!/usr/bin/env bash
# Removes what plant_link.sh made, link and target alike. Only the data folder is looked at:
# other tests make and remove folders elsewhere in the prefix meanwhile.
set -euo pipefail
drive_c="$1/wine/prefix/drive_c"
for user_dir in "$drive_c"/users/*/; do
  link="$user_dir/AppData/Roaming/Quillmark/Quillmark Hivekeeper/linked"
  if [ -L "$link" ]; then rm -f "$link"; fi
done
rm -rf "$drive_c/hk-link-target"
# the closing line scripts/ran-to-end asks for
[ -z "${HK_TEST_END:-}" ] || echo "hk-test-end $HK_TEST_END: removed"
