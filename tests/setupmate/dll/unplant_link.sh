#!/usr/bin/env bash
# Removes what plant_link.sh made, link and target alike.
set -euo pipefail
drive_c="$1/wine/prefix/drive_c"
find "$drive_c/users" -path '*/AppData/Roaming/Quillmark/Quillmark Hivekeeper/linked' -type l -delete
rm -rf "$drive_c/hk-link-target"
