# cupdrop_targets_below(DIR OUT): the targets defined in DIR and every folder
# below it that compile sources (libraries and executables, not custom or
# interface targets), for the checks and settings that apply to the whole tree.
include_guard(GLOBAL)

function(cupdrop_targets_below dir out)
  get_property(all DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  set(targets)
  foreach(tgt ${all})
    get_target_property(type ${tgt} TYPE)
    if(type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      list(APPEND targets ${tgt})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    cupdrop_targets_below(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()
