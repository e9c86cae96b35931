# cmake --install and cpack -G DEB: the program, its manual page, the
# operator's guide and an example node directory (configuration, cycle
# script, crontab line, systemd service and timer) where Debian keeps them.
include(GNUInstallDirs)

# Debian keeps manual pages and changelogs compressed, without a time stamp.
find_program(GZIP_PROGRAM gzip REQUIRED)
set(VASK_PACKED ${CMAKE_BINARY_DIR}/packed)
add_custom_command(
  OUTPUT ${VASK_PACKED}/vask.1.gz ${VASK_PACKED}/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VASK_PACKED}
  COMMAND ${GZIP_PROGRAM} -9nc ${CMAKE_SOURCE_DIR}/vask.1 > ${VASK_PACKED}/vask.1.gz
  COMMAND ${GZIP_PROGRAM} -9nc ${CMAKE_SOURCE_DIR}/packaging/changelog > ${VASK_PACKED}/changelog.gz
  DEPENDS ${CMAKE_SOURCE_DIR}/vask.1 ${CMAKE_SOURCE_DIR}/packaging/changelog
  VERBATIM)
add_custom_target(vask_packed_docs ALL
  DEPENDS ${VASK_PACKED}/vask.1.gz ${VASK_PACKED}/changelog.gz)

install(TARGETS vask RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${VASK_PACKED}/vask.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/docs/operator.md ${CMAKE_SOURCE_DIR}/packaging/copyright
              ${VASK_PACKED}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/example/node/
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples/node
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

set(CPACK_PACKAGE_NAME vask)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "vask maintainers <vask@ftn.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "automatic routing agent for an FTN node")
set(CPACK_PACKAGE_DESCRIPTION "vask is the routing agent of a node of an FTN (FidoNet technology)
network. Nodes running it exchange routing information packets with their
links, keep a route base and write a route file that the node's tosser
(such as crashmail) includes to route netmail. The same routes carry routed
files and netmail from node to node. It runs from cron or a systemd timer
beside the mailer (such as binkd), one pass of work per start.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "binkd, crashmail")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "")
set(CPACK_GENERATOR DEB)
include(CPack)
