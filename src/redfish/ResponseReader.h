#pragma once

#include <redozuzo/redfish/HttpMessage.hpp>
#include <redozuzo/redfish/NetSocket.hpp>

namespace http {

/// Reads one response from the socket into an empty `response`, which after a failure holds what had arrived. Gives
/// VQSRV_RC_InvalidDataFormat for a malformed one and VQSRV_RC_IOError for one that breaks off. The answer to a HEAD
/// request announces a body that does not follow.
VQSRV_RC ReadResponse(vqsrv::NetSocket& socket, bool answersHead, vqsrv::HttpResponse& response);

} // namespace http
