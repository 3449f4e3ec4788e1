# The Debian package (`cpack -G DEB`, or `scripts/package`): the installed tree under /usr. Its
# dependencies come from the shared libraries the program links (dpkg-shlibdeps); only the Qt
# platform plugin, which Qt loads at run time and no link names, is added by hand.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quandrel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Quandrel developers <quandrel@users.noreply.github.com>")
set(CPACK_PACKAGE_HOMEPAGE_URL https://github.com/quandrel/quandrel)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "list the desktop's windows and act on one of them")
set(CPACK_PACKAGE_DESCRIPTION "Quandrel lists every top-level window of the desktop, on X11 or on a\n\
wlroots Wayland compositor such as sway: a mark for a window with or without\n\
a title, the title, the window id and the executable of its owner. The\n\
selected window can be shown, minimized or moved.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS qt6-qpa-plugins)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-liberation)
include(CPack)
