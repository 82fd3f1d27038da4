// Runs a command line as Windows runs a program of an administrator who has
// not confirmed elevation: with the administrators' group only good for
// denying access.  Wine runs every program elevated otherwise.  The exit
// status is the command's, or 125 when it could not be run.
// Usage: unelevated.exe COMMAND LINE...

#include <windows.h>

#include <cwchar>
#include <cstdio>

namespace {

// The command line after this program's own name, as Windows quotes it.
wchar_t *arguments()
{
	wchar_t *line = GetCommandLineW();
	if (*line == L'"') {
		line = std::wcschr(line + 1, L'"');
		line = line ? line + 1 : GetCommandLineW() + std::wcslen(GetCommandLineW());
	} else {
		while (*line && *line != L' ' && *line != L'\t')
			++line;
	}
	while (*line == L' ' || *line == L'\t')
		++line;
	return line;
}

HANDLE withoutadministrators()
{
	HANDLE token = nullptr;
	HANDLE restricted = nullptr;
	SID_IDENTIFIER_AUTHORITY authority = SECURITY_NT_AUTHORITY;
	PSID administrators = nullptr;
	if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ALL_ACCESS, &token) ||
	    !AllocateAndInitializeSid(&authority, 2, SECURITY_BUILTIN_DOMAIN_RID,
	                              DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0, &administrators))
		return nullptr;
	SID_AND_ATTRIBUTES denyonly = {administrators, 0};
	if (!CreateRestrictedToken(token, 0, 1, &denyonly, 0, nullptr, 0, nullptr, &restricted))
		restricted = nullptr;
	FreeSid(administrators);
	CloseHandle(token);
	return restricted;
}

}

int main()
{
	HANDLE token = withoutadministrators();
	STARTUPINFOW startup = {};
	startup.cb = sizeof startup;
	PROCESS_INFORMATION process = {};
	if (!token || !CreateProcessAsUserW(token, nullptr, arguments(), nullptr, nullptr, FALSE, 0,
	                                    nullptr, nullptr, &startup, &process)) {
		std::fprintf(stderr, "unelevated: cannot run %ls: error %lu\n", arguments(), GetLastError());
		return 125;
	}
	WaitForSingleObject(process.hProcess, INFINITE);
	DWORD status = 125;
	GetExitCodeProcess(process.hProcess, &status);
	return static_cast<int>(status);
}
