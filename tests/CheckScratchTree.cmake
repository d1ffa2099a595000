# The build checks' tests write their small trees here: a fresh folder of a random name under
# the temporary folder ($TMPDIR, else /tmp), named into `out`; the caller removes it.
function(vantrel_scratch_tree out name)
  set(tmp "$ENV{TMPDIR}")
  if(NOT tmp)
    set(tmp "/tmp")
  endif()
  string(RANDOM LENGTH 10 suffix)
  set(root "${tmp}/vantrel-${name}-${suffix}")
  file(REMOVE_RECURSE "${root}")
  set(${out} "${root}" PARENT_SCOPE)
endfunction()
