# The interface pictures travel with the executable. The program looks for them in the
# folder "Resources" beside the folder that holds it (as in an application bundle), so
# both trees keep that shape:
#   build tree:   ${BILDSEITE_BUNDLE_DIR}/bin/bildseite and ${BILDSEITE_BUNDLE_DIR}/Resources/
#   installation: lib/bildseite/bin/bildseite and lib/bildseite/Resources/, with
#                 bin/bildseite a relative link to the executable (the program resolves
#                 its own path, so it finds the pictures through the link too).

file(GLOB _interface_pictures LIST_DIRECTORIES false CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/resources/*)

# One copy step per file, so a changed picture is copied again on the next build and an
# unchanged one is left alone.
set(_bundled_pictures)
foreach(_picture IN LISTS _interface_pictures)
  get_filename_component(_name ${_picture} NAME)
  set(_copy ${BILDSEITE_BUNDLE_DIR}/Resources/${_name})
  add_custom_command(OUTPUT ${_copy}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${BILDSEITE_BUNDLE_DIR}/Resources
    COMMAND ${CMAKE_COMMAND} -E copy ${_picture} ${_copy}
    DEPENDS ${_picture}
    COMMENT "Bundling resources/${_name}"
    VERBATIM)
  list(APPEND _bundled_pictures ${_copy})
endforeach()

add_custom_target(interface_pictures_bundle ALL DEPENDS ${_bundled_pictures})
add_dependencies(bildseite interface_pictures_bundle)

install(TARGETS bildseite RUNTIME DESTINATION lib/bildseite/bin COMPONENT program)
# The link is made in the build tree and installed as it is, so that the install manifest
# lists it with the other files.
set(_command_link ${CMAKE_BINARY_DIR}/command/bildseite)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/command)
file(CREATE_LINK ../lib/bildseite/bin/bildseite ${_command_link} SYMBOLIC)
install(FILES ${_command_link} DESTINATION bin COMPONENT program)
install(FILES ${_interface_pictures} DESTINATION lib/bildseite/Resources COMPONENT interface_pictures)
