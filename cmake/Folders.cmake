# Every folder of sources becomes one library; the files are found by glob so that
# adding a class does not touch the build files. The arguments after the folder are the
# libraries it builds on.
function(bildseite_folder_library name folder)
  file(GLOB _sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp")
  if(_sources)
    add_library(${name} STATIC ${_sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARGN} PRIVATE bildseite_warnings)
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARGN})
  endif()
endfunction()

# One test program per folder of tests, registered with CTest test by test.
function(bildseite_folder_tests name folder)
  _bildseite_tests(${name} ${folder} GTest::gtest_main ${ARGN})
endfunction()

# The same for tests of windows: their main makes Qt's application first, and the fake
# desktop services are at hand.
function(bildseite_gui_tests name folder)
  _bildseite_tests(${name} ${folder} gui_test_support ${ARGN})
endfunction()

function(_bildseite_tests name folder)
  file(GLOB _sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp")
  if(NOT _sources)
    return()
  endif()
  add_executable(${name} ${_sources})
  target_link_libraries(${name} PRIVATE ${ARGN} bildseite_warnings)
  # Outside pictures are decoded by the picture helper, which a build of the tests alone
  # makes too.
  add_dependencies(${name} bildseite-picture-helper)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/src)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_PREFIX "${name}."
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# The program runs only the picture helper that lies beside its own executable. A folder of
# test or benchmark programs that have pictures decoded gets a link to the build's helper.
function(bildseite_picture_helper_beside folder)
  file(CREATE_LINK ${BILDSEITE_BUNDLE_DIR}/bin/bildseite-picture-helper ${folder}/bildseite-picture-helper
    SYMBOLIC)
endfunction()
