#pragma once

#include <curl/curl.h>

namespace quillon {

// The certificate authorities SetUrl's TLS servers must be vouched for by:
// the system's (libcurl's own bundle) and any that the process added to Qt's
// default TLS configuration, as a test adds its own. Null when libcurl's own
// bundle is all. Fetch thread only; the option copies it.
const curl_blob* AddedAuthorities(CURL* handle);

}  // namespace quillon
