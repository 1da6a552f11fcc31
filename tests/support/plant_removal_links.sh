#!/usr/bin/env bash
# Plants links in a folder of the sandbox user's TEMP, for the tests of what a checked removal,
# the protected trees and the private temp folder's removal do with a link: "through" leads
# to C:\hk-removal-victim, "file_link.txt" to its keep.txt, "windows" to the Windows folder,
# "plain" is a plain folder ("holder", which a test removes, is planted by that test's own
# entry: plant_removal_holder.sh). Wine cannot make such a link itself; a Unix link is what it
# shows as one. Planted anew for every run.
set -euo pipefail
. "$(dirname "$0")/sandbox_user.sh"
folder="$user_dir/Temp/hk_removal_links"
victim="$drive_c/hk-removal-victim"
rm -rf "$victim" "$folder"
mkdir -p "$victim/inner" "$folder/plain"
printf 'keep' >"$victim/keep.txt"
printf 'keep' >"$victim/inner/keep.txt"
# relative, so no link names a place outside the prefix
to_victim=$(realpath --relative-to="$folder" "$victim")
ln -s "$to_victim" "$folder/through"
ln -s "$to_victim/keep.txt" "$folder/file_link.txt"
ln -s "$(realpath --relative-to="$folder" "$drive_c/windows")" "$folder/windows"
# the closing line scripts/ran-to-end asks for
[ -z "${HK_TEST_END:-}" ] || echo "hk-test-end $HK_TEST_END: planted"
