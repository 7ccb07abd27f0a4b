// The system's word for an error, in English whatever the user's language: the library's messages
// are one text that scripts and saved reports compare, and a program that follows the user's
// language (cfop sets LC_MESSAGES) would otherwise have the C library translate this part alone.
#pragma once

#include <string>
#include <system_error>

namespace cfop::nfe {

std::string SystemErrorText(const std::error_code& error);

} // namespace cfop::nfe
