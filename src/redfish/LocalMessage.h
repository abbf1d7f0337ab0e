// Requests and responses as the blob store carries them: each is one whole HTTP/1.1 text.
#pragma once

#include <redozuzo/redfish/HttpMessage.hpp>

#include <cstddef>
#include <string_view>

namespace redfish {

/// The request line, the headers as they are, an empty line and the body. The caller wipes the text.
vqstl::CStrA CreateHttpRequest(const Request& request);

/// Replaces the response; its `result` says whether the text was well-formed, and after a fault it holds what came
/// before. The body is all that follows the headers, whatever they announce.
void ParseHttpResponse(std::string_view bytes, Response& response);

/// Takes the text up to the next CR, LF or CR LF, and moves the position behind that.
std::string_view ExtractLineFromResponse(std::string_view bytes, std::size_t& position);

/// Takes `count` bytes, or as many as are left, and moves the position behind them.
std::string_view ExtractStringFromResponse(std::string_view bytes, std::size_t& position, std::size_t count);

} // namespace redfish
