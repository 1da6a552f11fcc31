#!/usr/bin/env bash
# Plants links in a folder of the sandbox user's TEMP, for the tests of what a checked removal,
# the protected trees and the private temp folder's removal do with a link: "through" leads
# to C:\hk-removal-victim, "file_link.txt" to its keep.txt, "windows" to the Windows folder,
# "plain" is a plain folder, and "holder", which the private temp folder's test removes, holds
# a folder link and a file link beside plain entries. Wine cannot make such a link itself; a Unix link is what
# it shows as one. Planted anew for every run, as a test removes some.
set -euo pipefail
. "$(dirname "$0")/sandbox_user.sh"
folder="$user_dir/Temp/hk_removal_links"
victim="$drive_c/hk-removal-victim"
rm -rf "$victim" "$folder"
mkdir -p "$victim/inner" "$folder/plain" "$folder/holder/plain"
printf 'keep' >"$victim/keep.txt"
printf 'keep' >"$victim/inner/keep.txt"
# relative, so no link names a place outside the prefix
to_victim=$(realpath --relative-to="$folder" "$victim")
ln -s "$to_victim" "$folder/through"
ln -s "$to_victim/keep.txt" "$folder/file_link.txt"
ln -s "$(realpath --relative-to="$folder" "$drive_c/windows")" "$folder/windows"
ln -s "../$to_victim" "$folder/holder/through"
ln -s "../$to_victim/keep.txt" "$folder/holder/file_link.txt"
printf 'x' >"$folder/holder/plain.txt"
printf 'x' >"$folder/holder/plain/inner.txt"
# the closing line scripts/ran-to-end asks for
[ -z "${HK_TEST_END:-}" ] || echo "hk-test-end $HK_TEST_END: planted"
