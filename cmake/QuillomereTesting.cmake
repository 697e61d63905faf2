# quillomere_add_test(<name> SOURCES <files...> LIBS <targets...> [ENV <k=v...>] [WRAP <cmd...>] [TIMEOUT <s>])
# One Qt Test executable, run headless under CTest with the network guard preloaded.
function(quillomere_add_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;ENV;WRAP" ${ARGN})
  if(NOT T_SOURCES)
    set(T_SOURCES ${name}.cpp)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  qt_add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE quillomere_testsupport Qt6::Test ${T_LIBS})
  add_test(NAME ${name} COMMAND ${T_WRAP} $<TARGET_FILE:${name}>)
  set_tests_properties(${name} PROPERTIES
    TIMEOUT ${T_TIMEOUT}
    SKIP_RETURN_CODE 77
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;LD_PRELOAD=$<TARGET_FILE:quillomere_netguard>;${T_ENV}")
endfunction()

# The sanitizer build runs every test several times slower (and the screen tests far slower
# still on a machine with few cores): its time limits are the usual ones, scaled, so that a limit
# still catches a test that hangs but not one that is merely slow there.
function(quillomere_scale_test_timeouts dir factor)
  get_property(tests DIRECTORY ${dir} PROPERTY TESTS)
  foreach(test ${tests})
    get_test_property(${test} TIMEOUT timeout)
    if(timeout)
      math(EXPR timeout "${timeout} * ${factor}")
      set_tests_properties(${test} PROPERTIES TIMEOUT ${timeout})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    quillomere_scale_test_timeouts(${sub} ${factor})
  endforeach()
endfunction()
