# Writes a file made at configure time only when its text changes: a new date at every
# configure would build what depends on it again at every run.
function(hk_write_if_changed path text)
  file(WRITE ${path}.new "${text}")
  file(COPY_FILE ${path}.new ${path} ONLY_IF_DIFFERENT)
  file(REMOVE ${path}.new)
endfunction()
