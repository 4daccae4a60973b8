# The page from its template (cmake -P): the list of keys put in, and the canonical link to
# URL when one is given.
#   cmake -DTEMPLATE=index.html -DKEYS=key-list.html -DURL=https://... -DOUT=site/index.html -P make_page.cmake
file(READ ${TEMPLATE} page)
file(READ ${KEYS} keys)
string(STRIP "${keys}" keys)
string(REPLACE "@KEY_LIST@" "${keys}" page "${page}")
if(URL)
  string(REPLACE "@CANONICAL@" "<link rel=\"canonical\" href=\"${URL}\">" page "${page}")
else()
  string(REPLACE "@CANONICAL@\n" "" page "${page}")
endif()
file(WRITE ${OUT}.new "${page}")
file(COPY_FILE ${OUT}.new ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.new)
