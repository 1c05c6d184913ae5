// cpp-httplib reads a response's status line and headers into buffers that grow without limit: a server
// sending one endless header line, or endless headers, took the game past 1 GB before the deadline. The
// clients made here read the header block through a stream of our own that stops at a cap.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace httplib {
class ClientImpl;
}

namespace freeride {

constexpr std::size_t kMaxResponseHeaderBytes = 64 * 1024;  // the status line and every header
constexpr int kMaxResponseHeaders = 100;

// A client for http or https (`scheme`) to `host` (without brackets) and `port`, whose responses'
// header blocks are capped. A response beyond the cap fails as a broken read.
std::unique_ptr<httplib::ClientImpl> MakeCappedClient(const std::string& scheme, const std::string& host,
                                                      int port);
// Whether the last response of a client made above was cut off at the header cap.
bool HeadersTooLarge(const httplib::ClientImpl& client);

}  // namespace freeride
