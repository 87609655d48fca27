# `make package`: a Debian package of the installed files, by CPack. The tree is
# configured by tests/install/build_package.sh: -DCMAKE_INSTALL_PREFIX=/usr so that
# the program looks for its tables where the package puts them, and the build
# flags of dpkg-buildflags.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${QUORVANE_DEBIAN_REVISION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QUORVANE_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${QUORVANE_HOMEPAGE}")
# A game's program, so in /usr/games (the package tree is configured with
# CMAKE_INSTALL_BINDIR=games and QUORVANE_DEBIAN_LAYOUT=ON).
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_PACKAGE_DESCRIPTION "quorvane makes lists of random magic items with their values in gold pieces
from 21 item tables for the referee of a tabletop fantasy role-playing game.
It shows them on an 80x25 colour terminal menu, or sends them to a printer
file, or writes batch reports in text, JSON, CSV or Markdown; it also checks
a data file of one's own and works out the exact odds of every item.")
# The library dependencies, as dpkg-shlibdeps finds them (needs dpkg-dev and file).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
