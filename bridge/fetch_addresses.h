#pragma once

#include <string>

namespace quillon {

// SetUrl's addresses as they go on the wire.

// `narrow`'s bytes, percent-encoded (upper-case hex) where an address cannot
// hold them as they are: blanks, controls, bytes outside ASCII and the
// characters no request line may carry. Everything else, escapes and stray
// "%" included, stays as written: signed query strings depend on every byte.
std::string EncodedAddress(const std::string& narrow);

// The address a redirect leads to from `base` (an absolute http or https
// address): `location`, its bytes encoded as EncodedAddress encodes them (a
// GBK "中" goes out as %D6%D0, never read as UTF-8), resolved against `base`
// as libcurl resolves it, with a host name in its ASCII (punycode) form.
// Empty when it is no http or https address.
std::string RedirectAddress(const std::string& base, const std::string& location);

}  // namespace quillon
