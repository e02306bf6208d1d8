#pragma once
// A response body that gives its memory back while WebKit reads it: WebKit copies a scheme response
// into its own buffers faster than the page takes it, so holding the whole answer until the end would
// keep two copies of a large file at once.
#include <string>

#include <gio/gio.h>

namespace brs::gtk {

// Takes the bytes over; pages already read are returned to the system. Forward reading only.
GInputStream* body_stream_new(std::string bytes);

}  // namespace brs::gtk
