# cupdrop_targets_below(DIR OUT): the targets defined in DIR and every folder
# below it (for the checks and settings that apply to the whole tree).
include_guard(GLOBAL)

function(cupdrop_targets_below dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    cupdrop_targets_below(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()
