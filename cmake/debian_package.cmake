# `cpack -G DEB` in the build folder makes two packages: vuzuzavarid-cli (the command line, no
# window system needed) and vuzuzavarid (the desktop wizard with its menu entry and icon). The
# libraries each program links become its dependencies through dpkg-shlibdeps; the data the
# engine reads at run time is listed by hand.
set(CPACK_PACKAGE_NAME "vuzuzavarid")
set(CPACK_PACKAGE_VENDOR "VuzuZavarid")
set(CPACK_PACKAGE_CONTACT "VuzuZavarid developers <dev@vuzuzavarid.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "batch converter for CAD drawings (DWG, DXF, DWF)")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL cli desktop)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "graphics")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

# Hershey fonts stand in for missing shape fonts; Liberation and DejaVu for missing TrueType
# fonts (found through fontconfig). CJK text needs Noto CJK.
set(engine_data "hershey-fonts-data, fonts-liberation, fonts-dejavu-core")
set(CPACK_DEBIAN_CLI_PACKAGE_NAME "vuzuzavarid-cli")
set(CPACK_DEBIAN_CLI_PACKAGE_DEPENDS "${engine_data}")
set(CPACK_DEBIAN_CLI_PACKAGE_RECOMMENDS "fonts-noto-cjk")
set(CPACK_DEBIAN_CLI_DESCRIPTION "The command line: converts DWG, DXF and DWF drawings, or whole folders of them, to DWG, DXF, DWF, PDF,
JPEG, BMP, PNG or TIFF with its own drawing engine, from scripts and shells.")
set(CPACK_DEBIAN_DESKTOP_PACKAGE_NAME "vuzuzavarid")
set(CPACK_DEBIAN_DESKTOP_PACKAGE_DEPENDS "${engine_data}")
# "Open Output Folder" goes through xdg-open; the explorer tree shows the icon theme's icons.
set(CPACK_DEBIAN_DESKTOP_PACKAGE_RECOMMENDS "fonts-noto-cjk, xdg-utils, adwaita-icon-theme")
set(CPACK_DEBIAN_DESKTOP_PACKAGE_SUGGESTS "vuzuzavarid-cli")
set(CPACK_DEBIAN_DESKTOP_DESCRIPTION "The desktop wizard: converts DWG, DXF and DWF drawings, or whole folders of them, to DWG, DXF, DWF, PDF,
JPEG, BMP, PNG or TIFF with its own drawing engine, in a five-page wizard.")
include(CPack)
