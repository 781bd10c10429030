# Precompiled headers: the third-party and standard headers nearly every file
# pulls in (JSON, spdlog and fmt, the standard library; GoogleTest for the
# tests) are parsed once per build instead of once per file or unity batch.
# Two shared headers, built once: one for the engine, game, tools and
# benchmarks, one for the tests. GCC only: clang (the fuzz and browser builds)
# rejects a header whose users define other macros.
# A build that checks includes (unity off, or the header check) turns this
# off, since the shared header would hide a missing standard include.

set(_cupdrop_pch_common
  <algorithm> <array> <chrono> <cmath> <cstdint> <cstdio> <cstdlib> <cstring> <deque> <filesystem>
  <fstream> <functional> <limits> <map> <memory> <optional> <set> <sstream> <stdexcept> <string>
  <string_view> <unordered_map> <utility> <vector>
  <nlohmann/json.hpp> <fmt/format.h> <spdlog/spdlog.h>)

include(${CMAKE_CURRENT_LIST_DIR}/TargetsBelow.cmake)

function(cupdrop_use_pch)
  add_library(cupdrop_pch OBJECT ${PROJECT_SOURCE_DIR}/cmake/pch/Empty.cpp)
  target_link_libraries(cupdrop_pch PRIVATE spdlog::spdlog nlohmann_json::nlohmann_json)
  target_precompile_headers(cupdrop_pch PRIVATE ${_cupdrop_pch_common})
  set(test_pch OFF)
  if(TARGET GTest::gtest)
    set(test_pch ON)
    add_library(cupdrop_pch_test OBJECT ${PROJECT_SOURCE_DIR}/cmake/pch/Empty.cpp)
    target_link_libraries(cupdrop_pch_test PRIVATE spdlog::spdlog nlohmann_json::nlohmann_json GTest::gtest GTest::gmock)
    target_precompile_headers(cupdrop_pch_test PRIVATE ${_cupdrop_pch_common} <gtest/gtest.h> <gmock/gmock.h>)
    cupdrop_test_code(cupdrop_pch_test)
  endif()

  set(targets)
  foreach(dir ${ARGN})
    cupdrop_targets_below(${dir} found)
    list(APPEND targets ${found})
  endforeach()
  foreach(tgt ${targets})
    if(tgt MATCHES "^cupdrop_pch")
      continue()
    endif()
    get_target_property(excluded ${tgt} EXCLUDE_FROM_ALL)
    get_target_property(no_pch ${tgt} DISABLE_PRECOMPILE_HEADERS)
    if(excluded OR no_pch)
      continue()  # probes that must see exactly what a file includes; tools without spdlog
    endif()
    # A header is used only with the macros it was made with: targets that take
    # pkg-config's flags (SDL's -D_REENTRANT) parse their headers themselves,
    # and only GoogleTest's users get the tests' header.
    get_target_property(libs ${tgt} LINK_LIBRARIES)
    if(NOT libs)
      set(libs "")
    endif()
    if(libs MATCHES "PkgConfig::")
      continue()
    endif()
    if(test_pch AND libs MATCHES "GTest::")
      target_precompile_headers(${tgt} REUSE_FROM cupdrop_pch_test)
    else()
      target_precompile_headers(${tgt} REUSE_FROM cupdrop_pch)
    endif()
  endforeach()
endfunction()
