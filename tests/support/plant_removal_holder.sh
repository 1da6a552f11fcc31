#!/usr/bin/env bash
# Plants "holder" beside the links of plant_removal_links.sh: a folder link and a file link to
# the victim beside plain entries, which the private temp folder's test removes. The runner
# calls it just before that test's program (hk_add_test BEFORE), so every run of the entry, a
# repeated one too, meets a whole holder.
set -euo pipefail
. "$(dirname "$0")/sandbox_user.sh"
folder="$user_dir/Temp/hk_removal_links"
victim="$drive_c/hk-removal-victim"
[ -d "$folder" ] && [ -d "$victim" ] || { echo "plant_removal_holder: the removal links are not planted" >&2; exit 1; }
rm -rf "$folder/holder"
mkdir -p "$folder/holder/plain"
to_victim=$(realpath --relative-to="$folder/holder" "$victim")
ln -s "$to_victim" "$folder/holder/through"
ln -s "$to_victim/keep.txt" "$folder/holder/file_link.txt"
printf 'x' >"$folder/holder/plain.txt"
printf 'x' >"$folder/holder/plain/inner.txt"
