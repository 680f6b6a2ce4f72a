# find_package(BIXO): the door library BIXO as the imported target BIXO::bixo, with its include
# directory and what a door must link with it.
# libcrypto (OpenSSL), for the InterBBS layer's keyed checksums.
include(CMakeFindDependencyMacro)
find_dependency(OpenSSL COMPONENTS Crypto)
include(${CMAKE_CURRENT_LIST_DIR}/BIXOTargets.cmake)
