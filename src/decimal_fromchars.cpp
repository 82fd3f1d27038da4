#include "decimal.h"

#include <algorithm>
#include <charconv>
#include <system_error>

// The library's own conversion rounds correctly; a C runtime's strtod, which
// the standard reading uses, does not always.
bool decimaltodouble(const char *text, const char *end, double &value)
{
	std::from_chars_result r =
	    std::from_chars(text, end, value, std::chars_format::scientific);
	if (r.ec != std::errc::result_out_of_range)
		return true;
	// The number is 0.DDD * 10^(digits + exponent): out of range below 1
	// means it rounds to zero.
	const char *e = std::find(text, end, 'e');
	long long exponent = 0;
	std::from_chars(e + 1, end, exponent);
	if ((e - text) + exponent > 0)
		return false;
	value = 0;
	return true;
}
