// Loaded into every program of a build (through ld.so.preload), this lists
// each folder's entries in the reverse of the order that the file system
// gives, as another file system would list them: a build whose output
// depends on that order then makes other bytes.

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include <dirent.h>
#include <dlfcn.h>

static_assert(sizeof(dirent) == sizeof(dirent64), "a dirent is a dirent64 on this machine");

namespace {

struct Listing {
	std::vector<dirent64> entries;
	std::size_t next = 0;
};

std::mutex guard;

std::map<DIR *, Listing> &listings()
{
	static auto *all = new std::map<DIR *, Listing>;
	return *all;
}

template <class Function> Function underlying(const char *name)
{
	return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// A record's name may end before the structure does: copying the whole
// structure would read past it.
dirent64 copy(const dirent64 &entry)
{
	dirent64 kept{};
	kept.d_ino = entry.d_ino;
	kept.d_off = entry.d_off;
	kept.d_reclen = sizeof kept;
	kept.d_type = entry.d_type;
	std::strcpy(kept.d_name, entry.d_name);
	return kept;
}

dirent64 *backwards(DIR *dir)
{
	static auto read = underlying<dirent64 *(*)(DIR *)>("readdir64");
	std::lock_guard<std::mutex> hold(guard);
	auto [at, fresh] = listings().try_emplace(dir);
	Listing &listing = at->second;
	if (fresh) {
		while (dirent64 *entry = read(dir))
			listing.entries.push_back(copy(*entry));
		std::reverse(listing.entries.begin(), listing.entries.end());
	}
	if (listing.next == listing.entries.size())
		return nullptr;
	return &listing.entries[listing.next++];
}

void forget(DIR *dir)
{
	std::lock_guard<std::mutex> hold(guard);
	listings().erase(dir);
}

} // namespace

extern "C" {

dirent64 *readdir64(DIR *dir)
{
	return backwards(dir);
}

dirent *readdir(DIR *dir)
{
	return reinterpret_cast<dirent *>(backwards(dir));
}

void rewinddir(DIR *dir)
{
	static auto rewind = underlying<void (*)(DIR *)>("rewinddir");
	forget(dir);
	rewind(dir);
}

int closedir(DIR *dir)
{
	static auto close = underlying<int (*)(DIR *)>("closedir");
	forget(dir);
	return close(dir);
}
}
