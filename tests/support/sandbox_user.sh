# Sourced by the scripts that plant links in a build's sandbox prefix: drive_c, the prefix's
# C: drive, and user_dir, the sandbox user's profile folder (the first that is not Public).
# $1 is the build folder.
drive_c="$1/wine/prefix/drive_c"
user_dir=
for dir in "$drive_c"/users/*/; do
  case "$(basename "$dir")" in Public) ;; *) user_dir=${dir%/}; break ;; esac
done
[ -n "$user_dir" ]
