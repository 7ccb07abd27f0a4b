// The C library's message under the "C" locale, whatever LC_MESSAGES says.
#include "nfe/system_error.h"

#include <cstring>

#ifndef _WIN32
#include <locale.h>
#endif

namespace cfop::nfe {

std::string SystemErrorText(const std::error_code& error)
{
#ifdef _WIN32
    // Windows words its errors in its display language whatever the C run-time's locale says.
    return error.message();
#else
    // Both categories of the C library's errors are errno values on POSIX.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t{});
    if (!c ||
        (error.category() != std::generic_category() && error.category() != std::system_category()))
        return error.message();
    return strerror_l(error.value(), c);
#endif
}

} // namespace cfop::nfe
