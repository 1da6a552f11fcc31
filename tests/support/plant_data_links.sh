#!/usr/bin/env bash
# Plants folder links in a folder of the sandbox user's TEMP, for the tests that no folder or
# file of the program's data folder is made through a link: "linked" and "root/Quillmark" lead
# to C:\hk-data-victim, "dangling" to a folder missing there. Wine cannot make such a link
# itself; a Unix link is what it shows as one.
set -euo pipefail
. "$(dirname "$0")/sandbox_user.sh"
folder="$user_dir/Temp/hk_data_links"
victim="$drive_c/hk-data-victim"
rm -rf "$victim" "$folder"
mkdir -p "$victim" "$folder/root"
printf 'keep' >"$victim/keep.txt"
# relative, so no link names a place outside the prefix
ln -s "$(realpath --relative-to="$folder" "$victim")" "$folder/linked"
ln -s "$(realpath --relative-to="$folder" "$victim")/missing" "$folder/dangling"
ln -s "$(realpath --relative-to="$folder/root" "$victim")" "$folder/root/Quillmark"
# a History folder whose report name and temporary name are file links to the victim's file
mkdir -p "$folder/History"
rel_file=$(realpath --relative-to="$folder/History" "$victim/keep.txt")
ln -s "$rel_file" "$folder/History/01.01.2030 00-00-00.rhr"
ln -s "$rel_file" "$folder/History/01.01.2030 00-00-01.rhr.new"
# the closing line scripts/ran-to-end asks for
[ -z "${HK_TEST_END:-}" ] || echo "hk-test-end $HK_TEST_END: planted"
