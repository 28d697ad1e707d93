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

int open_unless_unnamed(const char* name, int flags, mode_t mode, const char* next) {
  if ((flags & O_TMPFILE) == O_TMPFILE) {
    errno = EOPNOTSUPP;
    return -1;
  }
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): dlsym gives any symbol as void*
  static const auto c_library_open = reinterpret_cast<Open>(dlsym(RTLD_NEXT, next));
  return c_library_open(name, flags, mode);
}

// The mode that follows the flags, where they make a file.
mode_t mode_of(int flags, va_list more) {
  return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE ? static_cast<mode_t>(va_arg(more, int)) : 0;
}

}  // namespace

// NOLINTBEGIN(cert-dcl50-cpp): the C library's own signature, which is variadic
extern "C" int open(const char* name, int flags, ...) {
  va_list more;
  va_start(more, flags);
  const mode_t mode = mode_of(flags, more);
  va_end(more);
  return open_unless_unnamed(name, flags, mode, "open");
}

extern "C" int open64(const char* name, int flags, ...) {
  va_list more;
  va_start(more, flags);
  const mode_t mode = mode_of(flags, more);
  va_end(more);
  return open_unless_unnamed(name, flags, mode, "open64");
}
// NOLINTEND(cert-dcl50-cpp)
