// GoogleTest can stream its results to a host named on its command line,
// which these tests never ask of it.  In a static program the C library's
// resolver would need the C library's shared objects at run time, and the
// linker warns of that in every test program, so the test programs get
// this resolver instead, which finds no host.
#include <netdb.h>

extern "C" int __wrap_getaddrinfo(const char *, const char *, const addrinfo *, addrinfo **);
extern "C" void __wrap_freeaddrinfo(addrinfo *);

extern "C" int __wrap_getaddrinfo(const char *, const char *, const addrinfo *, addrinfo **result)
{
	*result = nullptr;
	return EAI_FAIL;
}

extern "C" void __wrap_freeaddrinfo(addrinfo *)
{
}
