# Who makes Bellwick and where users reach them: shown in the About sheet and the General tab,
# and the Debian package's Homepage. The packager sets them (cmake -DBELLWICK_WEBSITE_URL=...).
# The defaults use the reserved .example domain, so no build ever points at somebody else's
# address; a value set empty hides its link.
set(BELLWICK_AUTHOR_HANDLE "@bellwick" CACHE STRING "Author's handle shown in the About sheet")
set(BELLWICK_AUTHOR_URL "https://bellwick.example/team" CACHE STRING "Author's profile page")
set(BELLWICK_WEBSITE_URL "https://bellwick.example" CACHE STRING "Product website; also the package's Homepage")
set(BELLWICK_SUPPORT_EMAIL "support@bellwick.example" CACHE STRING "Support e-mail address")
set(BELLWICK_FEATURE_REQUESTS_URL "https://bellwick.example/feedback" CACHE STRING "Feature and bug request board")

set(BELLWICK_PRODUCT_DEFINITIONS
  BELLWICK_AUTHOR_HANDLE="${BELLWICK_AUTHOR_HANDLE}"
  BELLWICK_AUTHOR_URL="${BELLWICK_AUTHOR_URL}"
  BELLWICK_WEBSITE_URL="${BELLWICK_WEBSITE_URL}"
  BELLWICK_SUPPORT_EMAIL="${BELLWICK_SUPPORT_EMAIL}"
  BELLWICK_FEATURE_REQUESTS_URL="${BELLWICK_FEATURE_REQUESTS_URL}")
