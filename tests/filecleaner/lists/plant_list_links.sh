#!/usr/bin/env bash
# Plants file links in a folder of the sandbox user's TEMP, leading to a list file elsewhere
# in the prefix, for the test that the list files are never read or written through a link.
# Wine cannot make such a link itself; a Unix link is what it shows as one.
set -euo pipefail
. "$(dirname "$0")/../../support/sandbox_user.sh"
folder="$user_dir/Temp/hk_list_links"
rm -rf "$drive_c/hk-list-victim" "$folder"
mkdir -p "$drive_c/hk-list-victim" "$folder"
printf '%s\r\n' '<?xml version="1.0" encoding="UTF-8" standalone="yes" ?>' '<!DOCTYPE boost_serialization>' \
  '<boost_serialization signature="serialization::archive" version="18">' \
  '<col0 class_id="0" tracking_level="0" version="0">' '	<count>1</count>' '	<item_version>0</item_version>' \
  '	<item>victim row</item>' '</col0>' '<col1>' '	<count>1</count>' '	<item_version>0</item_version>' \
  '	<item></item>' '</col1>' '</boost_serialization>' >"$drive_c/hk-list-victim/victim.xml"
# relative, so no link names a place outside the prefix
rel=$(realpath --relative-to="$folder" "$drive_c/hk-list-victim/victim.xml")
ln -s "$rel" "$folder/linked.xml"
ln -s "$rel" "$folder/planted.xml.new"
# and a folder link on the way to a list file
rel_folder=$(realpath --relative-to="$folder" "$drive_c/hk-list-victim")
ln -s "$rel_folder" "$folder/linked folder"
# the closing line scripts/ran-to-end asks for
[ -z "${HK_TEST_END:-}" ] || echo "hk-test-end $HK_TEST_END: planted"
