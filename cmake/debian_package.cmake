# `cpack -G DEB` in the build folder makes vuzuzavarid_<version>_<arch>.deb with both programs,
# the menu entry and the icon. The libraries we link become dependencies through
# dpkg-shlibdeps; the data the engine reads at run time is listed by hand.
set(CPACK_PACKAGE_NAME "vuzuzavarid")
set(CPACK_PACKAGE_VENDOR "VuzuZavarid")
set(CPACK_PACKAGE_CONTACT "VuzuZavarid developers <dev@vuzuzavarid.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "batch converter for CAD drawings (DWG, DXF, DWF)")
set(CPACK_PACKAGE_DESCRIPTION
    "Converts DWG, DXF and DWF drawings, or whole folders of them, to DWG, DXF, DWF, PDF,\n"
    "JPEG, BMP, PNG or TIFF with its own drawing engine: a desktop wizard (vuzuzavarid) and\n"
    "a command line for scripts (vuzuzavarid-cli).")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "graphics")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Hershey fonts stand in for missing shape fonts; Liberation and DejaVu for missing TrueType
# fonts (found through fontconfig).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "hershey-fonts-data, fonts-liberation, fonts-dejavu-core")
# CJK text, "Open Output Folder" (xdg-open) and themed icons in the explorer tree.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk, xdg-utils, adwaita-icon-theme")
include(CPack)
