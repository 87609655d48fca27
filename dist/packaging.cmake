# `make package`: a Debian package of the installed files, by CPack. Configure the
# tree with -DCMAKE_INSTALL_PREFIX=/usr so that the program looks for its tables
# where the package puts them.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QUORVANE_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_PACKAGE_DESCRIPTION "quorvane makes lists of random magic items with their values in gold pieces
from 21 item tables, on an 80x25 colour terminal menu or as batch reports
in text or JSON, and sends them to the screen or to a printer file.")
# The library dependencies, as dpkg-shlibdeps finds them (needs dpkg-dev and file).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
