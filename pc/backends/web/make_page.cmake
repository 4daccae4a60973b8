# The page from its template (cmake -P): the list of keys put in, and when URL (the site's
# address) is given, the canonical link to it and the preview picture that shared links show,
# which need an absolute address.
#   cmake -DTEMPLATE=index.html -DKEYS=key-list.html -DURL=https://... -DOUT=site/index.html -P make_page.cmake
file(READ ${TEMPLATE} page)
file(READ ${KEYS} keys)
string(STRIP "${keys}" keys)
string(REPLACE "@KEY_LIST@" "${keys}" page "${page}")
if(URL)
  string(REGEX REPLACE "/+$" "" folder "${URL}")
  string(REPLACE "@CANONICAL@" "<link rel=\"canonical\" href=\"${URL}\">" page "${page}")
  string(CONCAT preview
    "<meta property=\"og:image\" content=\"${folder}/preview.png\">\n"
    "<meta property=\"og:image:type\" content=\"image/png\">\n"
    "<meta property=\"og:image:width\" content=\"1200\">\n"
    "<meta property=\"og:image:height\" content=\"630\">\n"
    "<meta property=\"og:image:alt\" content=\"Zapnik in play: bugs around the glowing bug zapper over a house at night\">")
  string(REPLACE "@PREVIEW@" "${preview}" page "${page}")
else()
  string(REPLACE "@CANONICAL@\n" "" page "${page}")
  string(REPLACE "@PREVIEW@\n" "" page "${page}")
endif()
file(WRITE ${OUT}.new "${page}")
file(COPY_FILE ${OUT}.new ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.new)
