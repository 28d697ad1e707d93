// Preloaded into the program under test (LD_PRELOAD), this library puts its
// own open in front of the C library's and refuses a file without a name
// (O_TMPFILE) as a file system that cannot make one does, with EOPNOTSUPP;
// every other open goes on to the C library.

#include <dlfcn.h>
#include <fcntl.h>

#include <cerrno>
#include <cstdarg>

namespace {

using Open = int (*)(const char*, int, ...);

int open_unless_unnamed(const char* next, const char* name, int flags, va_list more) {
  if ((flags & O_TMPFILE) == O_TMPFILE) {
    errno = EOPNOTSUPP;
    return -1;
  }
  // The mode follows the flags where they make a file.
  const auto mode = (flags & O_CREAT) != 0 ? static_cast<mode_t>(va_arg(more, int)) : mode_t{0};
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): dlsym gives any symbol as void*
  const auto c_library_open = reinterpret_cast<Open>(dlsym(RTLD_NEXT, next));
  return c_library_open(name, flags, mode);
}

}  // namespace

// NOLINTBEGIN(cert-dcl50-cpp): the C library's own signature, which is variadic
extern "C" int open(const char* name, int flags, ...) {
  va_list more;
  va_start(more, flags);
  const int opened = open_unless_unnamed("open", name, flags, more);
  va_end(more);
  return opened;
}

extern "C" int open64(const char* name, int flags, ...) {
  va_list more;
  va_start(more, flags);
  const int opened = open_unless_unnamed("open64", name, flags, more);
  va_end(more);
  return opened;
}
// NOLINTEND(cert-dcl50-cpp)
