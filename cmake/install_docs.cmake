# The man pages and the launch examples as cmake --install puts them: written in the tree for a
# build installed by hand under /opt/raptoets, they are installed with the paths of this install
# instead (the program, the word lists, the score directory, the examples' own directory), and
# each man page's footer names the library's version, so that a sysop can run an installed
# example as written and every page carries the one version of include/bixo/version.h.
# install(CODE) in CMakeLists.txt sets, before it includes this file at install time:
#   RAPTOETS_DOCS_SOURCE   the source tree
#   RAPTOETS_DOCS_BINDIR   where the doors go, under the prefix (bin, or games for Debian)
#   RAPTOETS_DOCS_DATADIR  where the word lists go, under the prefix
#   RAPTOETS_DOCS_VERSION  BIXO_VERSION
# The prefix is the install's own (cmake --install --prefix wins over the configured one).

set(prefix "${CMAKE_INSTALL_PREFIX}")
string(REGEX REPLACE "/+$" "" prefix "${prefix}")
# Where the installed doors look for their score directory (door/console/door_files.cpp): a
# game in PREFIX/games/ under /usr keeps it in /var/games/raptoets.
if(RAPTOETS_DOCS_BINDIR STREQUAL "games" AND prefix STREQUAL "/usr")
  set(state "/var/games/raptoets")
else()
  set(state "${prefix}/var/games/raptoets")
endif()
set(docdir "${prefix}/share/doc/raptoets")

# One file of the tree, its paths and footer replaced, written into dir (under DESTDIR); a file
# with nothing to replace (the DOOR32.SYS, with its CR LF) is copied byte for byte.
function(raptoets_install_doc source dir)
  file(READ "${source}" text)
  if(NOT text MATCHES "/opt/raptoets|PREFIX/share/doc/raptoets/launch/|^\\.TH ")
    file(INSTALL DESTINATION "${dir}" TYPE FILE FILES "${source}")
    return()
  endif()
  string(REPLACE "/opt/raptoets/bin/" "${prefix}/${RAPTOETS_DOCS_BINDIR}/" text "${text}")
  string(REPLACE "/opt/raptoets/share/raptoets" "${prefix}/${RAPTOETS_DOCS_DATADIR}" text "${text}")
  string(REPLACE "/opt/raptoets/var/games/raptoets" "${state}" text "${text}")
  string(REPLACE "PREFIX/share/doc/raptoets/launch/" "${docdir}/launch/" text "${text}")
  # .TH NAME SECTION "date" "footer" "manual": the footer is the version.
  string(REGEX REPLACE "^(\\.TH [^\n\"]*\"[^\"\n]*\" )\"[^\"\n]*\""
         "\\1\"RapToets ${RAPTOETS_DOCS_VERSION}\"" text "${text}")
  get_filename_component(name "${source}" NAME)
  set(target "$ENV{DESTDIR}${dir}/${name}")
  message(STATUS "Installing: ${target}")
  file(MAKE_DIRECTORY "$ENV{DESTDIR}${dir}")
  file(WRITE "${target}" "${text}")
endfunction()

foreach(page raptoets.6 oneliners.6)
  raptoets_install_doc("${RAPTOETS_DOCS_SOURCE}/doc/${page}" "${prefix}/share/man/man6")
endforeach()
file(GLOB launch_files "${RAPTOETS_DOCS_SOURCE}/doc/launch/*")
foreach(f ${launch_files})
  raptoets_install_doc("${f}" "${docdir}/launch")
endforeach()
