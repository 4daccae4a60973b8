# A script of an npm package for the site (cmake -P), as its package built it, with the
# package's name, version and licence in a comment at its head.
#   cmake -DPACKAGE=node_modules/webm-muxer -DFILE=build/webm-muxer.js -DOUT=site/webm-muxer.js -P vendor_script.cmake
file(READ ${PACKAGE}/package.json manifest)
string(JSON name GET "${manifest}" name)
string(JSON version GET "${manifest}" version)
file(READ ${PACKAGE}/LICENSE licence)
string(STRIP "${licence}" licence)
string(REPLACE "*/" "* /" licence "${licence}")
file(READ ${PACKAGE}/${FILE} script)
file(WRITE ${OUT}.new "/* ${name} ${version}, from npm (${FILE}):\n\n${licence}\n*/\n${script}")
file(COPY_FILE ${OUT}.new ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.new)
