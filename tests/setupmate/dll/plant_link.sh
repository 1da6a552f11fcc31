#!/usr/bin/env bash
# Plants a folder link inside Setupmate's data folder of the sandbox prefix, leading to a
# folder elsewhere in the same prefix, for the test that the uninstall removal leaves what a
# link leads to alone. Wine cannot make such a link itself; a Unix link is what it shows as one.
set -euo pipefail
. "$(dirname "$0")/../../support/sandbox_user.sh"
data="$user_dir/AppData/Roaming/Quillmark/Quillmark Hivekeeper"
rm -rf "$drive_c/hk-link-target"
mkdir -p "$drive_c/hk-link-target" "$data"
echo keep >"$drive_c/hk-link-target/keep.txt"
rm -rf "$data/linked"
# relative, so the link never names a place outside the prefix
rel=$(realpath --relative-to="$data" "$drive_c/hk-link-target")
ln -s "$rel" "$data/linked"
# the closing line scripts/ran-to-end asks for
[ -z "${HK_TEST_END:-}" ] || echo "hk-test-end $HK_TEST_END: planted"
