# The door library as a kit for doors outside the tree, installed by cmake --install (component
# bixo-dev): the public headers in include/bixo/, every layer in one static libbixo.a, the CMake
# package BIXO (find_package(BIXO) gives BIXO::bixo), the pkg-config file bixo.pc and the guide
# share/doc/bixo/writing-doors.md, all under
# the GNU install directories (lib/ is the multiarch one where the platform has it).
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# The version, read from the header that doors see it in.
file(STRINGS ${PROJECT_SOURCE_DIR}/include/bixo/version.h BIXO_VERSION_LINE
     REGEX "^#define BIXO_VERSION \"[0-9]+\\.[0-9]+\\.[0-9]+\"")
string(REGEX MATCH "[0-9]+\\.[0-9]+\\.[0-9]+" BIXO_VERSION "${BIXO_VERSION_LINE}")

# One archive of the layers' objects, so a door links one library.
set(layer_objects "")
foreach(layer ${BIXO_LAYERS})
  string(REPLACE "/" "_" lib "bixo_${layer}")
  list(APPEND layer_objects $<TARGET_OBJECTS:${lib}>)
endforeach()
add_library(bixo_kit STATIC ${layer_objects})
set_target_properties(bixo_kit PROPERTIES OUTPUT_NAME bixo EXPORT_NAME bixo)
target_include_directories(bixo_kit INTERFACE
                           $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>
                           $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
# The public headers need C++20 (they say so with an #error for an older standard), in the
# clone's target as in the installed one.
target_compile_features(bixo_kit INTERFACE cxx_std_20)
target_compile_features(bixo INTERFACE cxx_std_20)
# A library built with the sanitizers needs their run-time libraries in every door it is
# linked into.
set(BIXO_KIT_LINK_OPTIONS "")
if(BIXO_SANITIZE OR BIXO_FUZZ)
  set(BIXO_KIT_LINK_OPTIONS -fsanitize=address,undefined)
endif()
target_link_options(bixo_kit INTERFACE ${BIXO_KIT_LINK_OPTIONS})
# The InterBBS layer's keyed checksums: a door links OpenSSL's libcrypto with the kit.
target_link_libraries(bixo_kit INTERFACE OpenSSL::Crypto)

install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/bixo DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
        COMPONENT bixo-dev)
# The door author's guide goes with the kit.
install(FILES ${PROJECT_SOURCE_DIR}/doc/writing-doors.md ${PROJECT_SOURCE_DIR}/doc/interbbs.md
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/bixo COMPONENT bixo-dev)
install(TARGETS bixo_kit EXPORT BIXOTargets ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        COMPONENT bixo-dev)
set(cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/BIXO)
install(EXPORT BIXOTargets NAMESPACE BIXO:: DESTINATION ${cmake_dir} COMPONENT bixo-dev)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/BIXOConfigVersion.cmake
                                 VERSION ${BIXO_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_SOURCE_DIR}/cmake/BIXOConfig.cmake
              ${PROJECT_BINARY_DIR}/BIXOConfigVersion.cmake
        DESTINATION ${cmake_dir} COMPONENT bixo-dev)

# bixo.pc names the prefix the kit is installed in, which cmake --install --prefix may change
# after configuring: it is written at install time, straight into its place (two installs of
# one build at once must not share a file in the build tree).
string(REPLACE ";" " " pc_link_options "${BIXO_KIT_LINK_OPTIONS}")
if(pc_link_options)
  string(PREPEND pc_link_options " ")
endif()
install(CODE "
  set(BIXO_PC_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
  set(BIXO_PC_LIBDIR \"${CMAKE_INSTALL_LIBDIR}\")
  set(BIXO_PC_INCLUDEDIR \"${CMAKE_INSTALL_INCLUDEDIR}\")
  set(BIXO_VERSION \"${BIXO_VERSION}\")
  set(BIXO_PC_LINK_OPTIONS \"${pc_link_options}\")
  set(pc \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig/bixo.pc\")
  message(STATUS \"Installing: \${pc}\")
  configure_file(\"${PROJECT_SOURCE_DIR}/cmake/bixo.pc.in\" \"\${pc}\" @ONLY)
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${pc}\")
" COMPONENT bixo-dev)
